#include "countfile.h"
#include "fakemessageboxes.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "messageboxes.h"
#include "picturebox.h"
#include "windowfit.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <functional>
#include <memory>

using ui::HelpWindow;
using ui::MainWindow;

namespace {

// The main window and the help window as laid out, in device-independent pixels.
const QSize mainLaidOut(544, 557);
const QSize helpLaidOut(642, 486);

// What a control is as laid out: its inside in the window, its font.
struct Shape {
    QRect inside;
    qreal points;
};

QMap<QString, Shape> shapesOf(const QWidget* window) {
    QMap<QString, Shape> shapes;
    const auto controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* c : controls)
        if (!c->objectName().isEmpty() && !c->isWindow())
            shapes.insert(c->objectName(),
                          {c->contentsRect().translated(c->pos()), c->font().pointSizeF()});
    return shapes;
}

// A rectangle of device pixels in device-independent ones at a ratio: the
// part of the screen a window may use.
QRect logicalArea(const QRect& device, qreal ratio) {
    const int left = int(std::ceil(device.left() / ratio));
    const int top = int(std::ceil(device.top() / ratio));
    const int right = int(std::floor((device.x() + device.width()) / ratio));
    const int bottom = int(std::floor((device.y() + device.height()) / ratio));
    return {left, top, right - left, bottom - top};
}

QMargins logicalFrame(const QMargins& device, qreal ratio) {
    const auto up = [ratio](int v) { return int(std::ceil(v / ratio)); };
    return {up(device.left()), up(device.top()), up(device.right()), up(device.bottom())};
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1x%2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void window_fitsAvailableArea_data();
    void window_fitsAvailableArea();
    void windowsAndBoxes_openWithinScreen_data();
    void windowsAndBoxes_openWithinScreen();

  private:
    // The main window on the count file holding count; beforeShow, when
    // given, runs once it is made, before it shows.
    MainWindow* openMain(std::shared_ptr<ui::MessageBoxes> boxes,
                         const QByteArray& count = "4444\r\n",
                         const std::function<void(MainWindow*)>& beforeShow = {});
    QWidget* openWindow(const QString& name, const QByteArray& count);

    testsupport::MainWindowFixture m_main;
    std::unique_ptr<testsupport::TemporaryHome> m_dir;
    QPointer<MainWindow> m_form;
};

void TestWindowFit::init() {
    m_dir = std::make_unique<testsupport::TemporaryHome>();
    QVERIFY(m_dir->isValid());
}

void TestWindowFit::cleanup() {
    QVERIFY(m_main.closeAll());
}

MainWindow* TestWindowFit::openMain(std::shared_ptr<ui::MessageBoxes> boxes,
                                    const QByteArray& count,
                                    const std::function<void(MainWindow*)>& beforeShow) {
    m_form =
        m_main.open(m_dir->countFilePath(), count,
                    {.boxes = std::move(boxes), .waitActive = false, .beforeShow = beforeShow});
    return m_form;
}

QWidget* TestWindowFit::openWindow(const QString& name, const QByteArray& count) {
    MainWindow* form = openMain(std::make_shared<FakeMessageBoxes>(), count);
    if (!form || name == QLatin1String("MainWindow"))
        return form;
    form->findChild<QPushButton*>(QStringLiteral("helpButton"))->click();
    HelpWindow* help = form->helpWindow();
    if (!help || !QTest::qWaitForWindowExposed(help))
        return nullptr;
    return help;
}

void TestWindowFit::window_fitsAvailableArea_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QByteArray>("count"); // the count file's content
    QTest::addColumn<bool>("whole");       // the area holds the window at some scale it is drawn at
    QTest::addColumn<QSize>("screen");     // device pixels
    QTest::addColumn<qreal>("ratio");      // the screen's scale
    QTest::addColumn<QMargins>("panel");   // device pixels taken by panels, at each edge
    QTest::addColumn<QMargins>("frame");   // the window's frame, device pixels

    // Frames as drawn: openbox's (its title bar does not grow with the
    // scale), Windows 10's visible frame at 125 % and 150 %, a GNOME title
    // bar at 2x.
    const QMargins openbox(1, 24, 1, 1);
    const QMargins windows125(1, 39, 1, 1);
    const QMargins windows150(1, 46, 1, 1);
    const QMargins gnome2x(0, 74, 0, 0);
    // Panels: the Windows taskbar (48 pixels at 100 %), a top bar, a dock.
    const auto taskbar = [](qreal ratio) { return QMargins(0, 0, 0, qRound(48 * ratio)); };
    const QMargins topBar(0, 27, 0, 0);
    const QMargins dockLeft(64, 0, 0, 0);

    for (const char* window : {"MainWindow", "HelpWindow"}) {
        const auto row = [window](const char* name, bool whole = true) -> QTestData& {
            return QTest::addRow("%s %s", window, name)
                   << QString::fromLatin1(window) << QByteArray("4444\r\n") << whole;
        };
        // Fitting as laid out: nothing changes.
        row("1920x1080 x1 taskbar")
            << QSize(1920, 1080) << 1.0 << taskbar(1) << QMargins(1, 31, 1, 1);
        row("1366x768 x1 taskbar")
            << QSize(1366, 768) << 1.0 << taskbar(1) << QMargins(1, 31, 1, 1);
        row("1024x768 x1 top bar") << QSize(1024, 768) << 1.0 << topBar << openbox;
        row("3840x2160 x2 taskbar") << QSize(3840, 2160) << 2.0 << taskbar(2) << gnome2x;
        row("1366x768 x1.25 openbox") << QSize(1366, 768) << 1.25 << QMargins() << openbox;
        // Too small as laid out: drawn smaller.
        row("1366x768 x1.25 taskbar") << QSize(1366, 768) << 1.25 << taskbar(1.25) << windows125;
        row("1366x768 x1.5 openbox") << QSize(1366, 768) << 1.5 << QMargins() << openbox;
        row("1366x768 x1.5 taskbar") << QSize(1366, 768) << 1.5 << taskbar(1.5) << windows150;
        row("1024x768 x1.5 dock") << QSize(1024, 768) << 1.5 << dockLeft << openbox;
        row("1024x768 x2 openbox") << QSize(1024, 768) << 2.0 << QMargins() << openbox;
        row("1024x768 x2 top bar") << QSize(1024, 768) << 2.0 << topBar << gnome2x;
        row("1280x800 x2 top bar") << QSize(1280, 800) << 2.0 << topBar << gnome2x;
        row("1024x600 x1 taskbar")
            << QSize(1024, 600) << 1.0 << taskbar(1) << QMargins(1, 31, 1, 1);
        row("1024x768 x3 openbox") << QSize(1024, 768) << 3.0 << QMargins() << openbox;
        // Too small at any scale: the title bar stays on the screen.
        row("480x320 x4 openbox", false) << QSize(480, 320) << 4.0 << QMargins() << openbox;
    }

    // A long count, edited by hand into the file, read after the window was
    // laid out: cut off in its box, it makes no font smaller.
    const QByteArray longCount = QByteArray(60, '7') + "\r\n";
    QTest::newRow("MainWindow 1366x768 x1.5 taskbar, a 60-character count")
        << QStringLiteral("MainWindow") << longCount << true << QSize(1366, 768) << 1.5
        << taskbar(1.5) << windows150;
    QTest::newRow("MainWindow 1024x768 x2 openbox, a 60-character count")
        << QStringLiteral("MainWindow") << longCount << true << QSize(1024, 768) << 2.0
        << QMargins() << openbox;
}

// The layout against a virtual screen: the window fitted to the area a
// screen of that size, scale and panels leaves, with that frame. Its frame
// lies within the area; as laid out where that fits, else at the largest
// scale that fits, every control's inside, font and picture at that scale.
void TestWindowFit::window_fitsAvailableArea() {
    QFETCH(QString, window);
    QFETCH(QByteArray, count);
    QFETCH(bool, whole);
    QFETCH(QSize, screen);
    QFETCH(qreal, ratio);
    QFETCH(QMargins, panel);
    QFETCH(QMargins, frame);
    const QRect available = logicalArea(QRect(QPoint(), screen).marginsRemoved(panel), ratio);
    const QMargins border = logicalFrame(frame, ratio);

    QWidget* top = openWindow(window, count);
    QVERIFY(top);
    auto* fit = top->findChild<ui::WindowFit*>();
    QVERIFY(fit);
    const QSize laidOut = window == QLatin1String("MainWindow") ? mainLaidOut : helpLaidOut;
    QCOMPARE(top->size(), laidOut); // the run's own screen holds it
    const QMap<QString, Shape> before = shapesOf(top);
    // The fitting to the run's own screen, once the window showed, is done.
    QCoreApplication::sendPostedEvents();

    fit->fitInto(available, border);
    const QRect framed = top->geometry().marginsAdded(border);
    if (!whole) {
        // Drawn smaller, at its smallest, and larger than the area all the
        // same: its frame's top left corner, and with it the title bar, on
        // the screen, the rest running past the right and bottom edges.
        QVERIFY(fit->scale() < 1);
        QVERIFY2(framed.width() > available.width() || framed.height() > available.height(),
                 qPrintable(rectText(framed)));
        QVERIFY2(framed.left() >= available.left() && framed.top() >= available.top() &&
                     framed.left() <= available.right() && framed.top() <= available.bottom(),
                 qPrintable(rectText(framed) + QStringLiteral(" in ") + rectText(available)));
        QCOMPARE(top->size(), QSize(int(laidOut.width() * fit->scale() + 1e-9),
                                    int(laidOut.height() * fit->scale() + 1e-9)));
        return;
    }
    QVERIFY2(available.contains(framed),
             qPrintable(rectText(framed) + QStringLiteral(" outside ") + rectText(available)));

    const bool fitsAsLaidOut = laidOut.grownBy(border).width() <= available.width() &&
                               laidOut.grownBy(border).height() <= available.height();
    if (fitsAsLaidOut) {
        QCOMPARE(fit->scale(), 1.0);
        QCOMPARE(top->size(), laidOut);
        const QMap<QString, Shape> after = shapesOf(top);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QCOMPARE(after[it.key()].inside, it->inside);
            QCOMPARE(after[it.key()].points, it->points);
        }
        return;
    }

    // The largest scale: the frame takes the whole width or height.
    const qreal scale = fit->scale();
    qInfo("drawn at %.3f, its fonts at %.3f: %s", scale, fit->fontScale(),
          qPrintable(rectText(framed)));
    QVERIFY(scale < 1);
    QVERIFY2(framed.width() >= available.width() - 1 || framed.height() >= available.height() - 1,
             qPrintable(rectText(framed) + QStringLiteral(" in ") + rectText(available)));
    // Centred: the main window always, the help window once it is scaled.
    const QPoint offset = framed.center() - available.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1, qPrintable(rectText(framed)));

    // Every control keeps its place and proportions; the fonts take the
    // scale, or a little less where a text would not show whole at it.
    QVERIFY(fit->fontScale() <= scale && fit->fontScale() > scale * 0.85);
    if (window == QLatin1String("MainWindow"))
        QCOMPARE(fit->fontScale(), scale);
    const QMap<QString, Shape> after = shapesOf(top);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QRect was = it->inside;
        const QRect is = after[it.key()].inside;
        const auto near = [scale](int now, int laid) { return std::abs(now - laid * scale) <= 1; };
        QVERIFY2(near(is.left(), was.left()) && near(is.top(), was.top()) &&
                     near(is.x() + is.width(), was.x() + was.width()) &&
                     near(is.y() + is.height(), was.y() + was.height()),
                 qPrintable(it.key() + QStringLiteral(": ") + rectText(is) +
                            QStringLiteral(" from ") + rectText(was)));
        QVERIFY2(std::abs(after[it.key()].points - it->points * fit->fontScale()) < 0.01,
                 qPrintable(it.key()));
    }
    QCOMPARE(top->size(),
             QSize(int(laidOut.width() * scale + 1e-9), int(laidOut.height() * scale + 1e-9)));

    if (window == QLatin1String("MainWindow")) {
        // The count's digits stay the largest text in the window.
        const int digits =
            top->findChild<QWidget*>(QStringLiteral("countBox"))->fontInfo().pixelSize();
        const auto controls = top->findChildren<QWidget*>();
        for (const QWidget* c : controls)
            QVERIFY2(c->fontInfo().pixelSize() <= digits, qPrintable(c->objectName()));

        // The pictures at the scale, from their 2x files, one image pixel on
        // one device pixel.
        const qreal deviceRatio = top->devicePixelRatioF();
        const struct {
            const char* box;
            const char* file;
        } pictures[] = {{"arabicPicture", "arabic"},
                        {"readingPicture", "transliteration"},
                        {"basmalaPicture", "basmala"}};
        for (const auto& p : pictures) {
            auto* box = top->findChild<ui::PictureBox*>(QLatin1String(p.box));
            QCOMPARE(box->pictureScale(), scale);
            const QImage shown = box->pictureForRatio(deviceRatio);
            const QSize device(qRound(box->picture().width() * scale * deviceRatio),
                               qRound(box->picture().height() * scale * deviceRatio));
            QCOMPARE(shown.size(), device);
            QCOMPARE(shown.devicePixelRatio(), deviceRatio);
            QImage expected = QImage(QStringLiteral(":/%1@2x.jpg").arg(p.file))
                                  .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            expected.setDevicePixelRatio(deviceRatio);
            QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                     expected.convertToFormat(QImage::Format_RGB32));
            // arabicPicture still shows its whole picture.
            if (QByteArray(p.box) == "arabicPicture")
                QVERIFY(box->contentsRect().width() >= shown.deviceIndependentSize().width() - 1 &&
                        box->contentsRect().height() >= shown.deviceIndependentSize().height() - 1);
        }
    }

    // The user's resizing moves nothing, as at any scale.
    top->resize(top->size() * 2);
    QCOMPARE(shapesOf(top).keys(), after.keys());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QCOMPARE(shapesOf(top)[it.key()].inside, it->inside);
}

void TestWindowFit::windowsAndBoxes_openWithinScreen_data() {
    QTest::addColumn<bool>("framedLate");
    QTest::newRow("framed as it shows") << false;
    // X11 window managers that frame a window only after its first
    // exposure; the offscreen platform can stand in for them.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QTest::newRow("framed after its first exposure") << true;
}

// The real opening on the screen this run has (ctest gives screens of
// several sizes and scales): the main window, the help window and each
// message box open with their frames within the screen's available area;
// where the main window fits as laid out, it is as laid out.
void TestWindowFit::windowsAndBoxes_openWithinScreen() {
    QFETCH(bool, framedLate);
    const auto frameless = [](MainWindow* form) {
        // Shown with no frame: a window gets its frame's margins again
        // when it is next placed.
        QWindow* handle = form->windowHandle();
        handle->setFlags(handle->flags() | Qt::FramelessWindowHint);
        handle->setPosition(handle->position() + QPoint(1, 0));
    };
    MainWindow* form = openMain(std::make_shared<ui::QtMessageBoxes>(), "4444\r\n",
                                framedLate ? std::function<void(MainWindow*)>(frameless) : nullptr);
    QVERIFY(form);
    const QRect available = form->screen()->availableGeometry();
    qInfo("screen %s at a ratio of %g", qPrintable(rectText(available)), form->devicePixelRatioF());
    // A window with its frame as the system has it now (the widget's own
    // record of its frame is updated only as it shows).
    const auto withFrame = [](const QWidget* w) {
        return w->geometry().marginsAdded(w->windowHandle()->frameMargins());
    };
    const auto verifyWithin = [&available, &withFrame](const QWidget* w) {
        const QRect framed = withFrame(w);
        qInfo("%s: %s", qPrintable(w->windowTitle()), qPrintable(rectText(framed)));
        return available.contains(framed);
    };
    if (framedLate) {
        // Whatever its first exposure started is done; then the window
        // manager frames the window, its inside moved by the frame.
        QCoreApplication::sendPostedEvents();
        QWindow* handle = form->windowHandle();
        QCOMPARE(handle->frameMargins(), QMargins());
        handle->setFlags(handle->flags() & ~Qt::FramelessWindowHint);
        form->move(form->pos() + QPoint(2, 2));
        QVERIFY(!handle->frameMargins().isNull());
        // Refitted with that frame.
        QTRY_VERIFY_WITH_TIMEOUT(verifyWithin(form), 30000);
    }
    QVERIFY(verifyWithin(form));
    const QMargins frame = form->windowHandle()->frameMargins();
    if (mainLaidOut.grownBy(frame).width() <= available.width() &&
        mainLaidOut.grownBy(frame).height() <= available.height()) {
        QCOMPARE(form->size(), mainLaidOut);
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("countBox"))->font().pointSizeF(),
                 24.0);
    } else {
        QVERIFY(form->width() < mainLaidOut.width());
        // At the largest scale that fits with its frame: a pixel of room on
        // each side at ratios such as 1.5, and one rounded off the size.
        const QRect framed = withFrame(form);
        QVERIFY2(framed.width() >= available.width() - 3 ||
                     framed.height() >= available.height() - 3,
                 qPrintable(rectText(framed) + QStringLiteral(" in ") + rectText(available)));
    }
    // The help window and the boxes open as in the first row.
    if (framedLate)
        return;

    form->findChild<QPushButton*>(QStringLiteral("helpButton"))->click();
    QPointer<HelpWindow> help = form->helpWindow();
    QVERIFY(help && QTest::qWaitForWindowExposed(help));
    QTRY_VERIFY(verifyWithin(help));
    help->close();

    // Each box is looked at while it is open, then answered.
    QStringList outside;
    const auto inspectNextBox = [&] {
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                outside << QStringLiteral("no box");
                return;
            }
            QTest::qWaitForWindowExposed(box);
            if (!verifyWithin(box))
                outside << box->text().left(30);
            box->reject();
            box->close();
        });
    };
    // The reset question, the completion message, an error report naming a
    // long path, and the second start's message.
    inspectNextBox();
    form->findChild<QPushButton*>(QStringLiteral("resetButton"))->click();
    inspectNextBox();
    form->findChild<QPushButton*>(QStringLiteral("sayButton"))->click();
    const QString longPath = QStringLiteral("/home/kullanici/Belgeler/Dualar/Eski sayaçlar/"
                                            "2024 yazından kalanlar/yedek kopyalar/dorvenya.txt");
    inspectNextBox();
    ui::QtMessageBoxes().showMessage(
        form, QStringLiteral("Hata"),
        QStringLiteral("Sayı kaydedilemedi: %1 dosyasına yazılamıyor (Erişim engellendi).")
            .arg(longPath));
    inspectNextBox();
    ui::QtMessageBoxes().showMessage(nullptr, QStringLiteral("Dikkat!"),
                                     ui::alreadyRunningText(longPath));
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
