// Every way out of every box the program shows, and Enter after a click:
// through the real windows and message boxes, with keys given to a window as
// the window system gives them and clicks of the real mouse events.

#include "countfile.h"
#include "countfiles.h"
#include "entries.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "messageboxes.h"
#include "waysout.h"
#include "windowkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

QMessageBox* shownBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// The box's button with this caption, as shown ("&Evet" shows "Evet").
QAbstractButton* buttonOf(QMessageBox* box, const QString& caption) {
    const auto buttons = box->buttons();
    for (QAbstractButton* button : buttons)
        if (QString(button->text()).remove(QLatin1Char('&')) == caption)
            return button;
    return nullptr;
}

// Runs act on the next box once it shows and has the keyboard, inside the
// box's own loop. Deleting what it returns, or scope, calls it off.
QPointer<QTimer> whenBoxShows(QObject* scope, std::function<void(QMessageBox*)> act) {
    auto* poll = new QTimer(scope);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        QMessageBox* box = shownBox();
        if (!box || QGuiApplication::focusWindow() != box->windowHandle())
            return;
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start(10);
    return poll;
}

struct Outcome {
    QString count; // the count box's text, or "<closed>"
    QByteArray saved;
    bool mainOpen = false;
    bool helpOpen = false;
    QString box; // the title of a box still up, if any

    bool operator==(const Outcome&) const = default;
};

char* toString(const Outcome& o) {
    return QTest::toString(QStringLiteral("count %1, saved %2, main %3, help %4, box \"%5\"")
                               .arg(o.count, QString::fromLatin1(o.saved.toPercentEncoding()),
                                    o.mainOpen ? "open" : "closed", o.helpOpen ? "open" : "closed",
                                    o.box));
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestWaysOut : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void everyWayOut_losesNothing_data();
    void everyWayOut_losesNothing();
    void clickThenEnter_countsOn_data();
    void clickThenEnter_countsOn();

  private:
    ui::MainWindow* openMain(const QByteArray& content, bool readOnly = false);
    QPushButton* mainButton(const char* name) const;
    Outcome outcome() const;
    // A key down and up again, given to the window that has the keyboard.
    void typeKey(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Enter in the main window, as a window manager gives it the keyboard
    // back once a box or the help window has closed (the offscreen platform
    // gives it to no window).
    void enterInMain();
    // One way out of the box: a key, the box's close, Alt+F4 or a click.
    void leave(QMessageBox* box, const QString& way);

    testsupport::MainWindowFixture m_main;
    std::unique_ptr<testsupport::TemporaryHome> m_dir;
    // Owns what waits for a box in this test.
    std::unique_ptr<QObject> m_scope;
    QString m_path;
    QPointer<ui::MainWindow> m_form;
    KeyClock m_clock;
    // Boxes that showed where none should have, answered to go on.
    QStringList m_unexpected;
};

void TestWaysOut::init() {
    m_dir = std::make_unique<testsupport::TemporaryHome>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->countFilePath();
    m_scope = std::make_unique<QObject>();
    m_unexpected.clear();
}

void TestWaysOut::cleanup() {
    m_scope.reset();
    entries::release(m_path);
    QVERIFY(m_main.closeAll());
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

ui::MainWindow* TestWaysOut::openMain(const QByteArray& content, bool readOnly) {
    m_form = m_main.open(m_path, content, {.readOnly = readOnly});
    return m_form;
}

QPushButton* TestWaysOut::mainButton(const char* name) const {
    return m_form ? m_form->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

Outcome TestWaysOut::outcome() const {
    Outcome o;
    o.mainOpen = m_form && m_form->isVisible();
    o.count = m_form ? m_form->findChild<QLineEdit*>(QStringLiteral("countBox"))->text()
                     : QStringLiteral("<closed>");
    o.saved = readBytes(m_path);
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        o.helpOpen |= w->objectName() == QLatin1String("HelpWindow") && w->isVisible();
    if (QMessageBox* box = shownBox())
        o.box = box->windowTitle();
    return o;
}

void TestWaysOut::typeKey(QWindow* window, int key, Qt::KeyboardModifiers modifiers) {
    // A finger comes down again no sooner than this after the last key.
    m_clock.advance(200);
    const quint64 down = m_clock.now();
    sendWindowKey(window, QEvent::KeyPress, key, false, down, modifiers);
    // A finger lets go a moment later; the window may have closed meanwhile.
    sendWindowKey(window, QEvent::KeyRelease, key, false, down + 80, modifiers);
    m_clock.advance(80);
}

void TestWaysOut::enterInMain() {
    if (!m_form)
        return;
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    // A box that Enter opens is noted, and answered so that the test goes on.
    const QPointer<QTimer> watch = whenBoxShows(m_scope.get(), [this](QMessageBox* box) {
        m_unexpected << box->windowTitle() + QLatin1Char('|') + box->text().left(40);
        QAbstractButton* no = buttonOf(box, QStringLiteral("Hayır"));
        (no ? no : box->buttons().constFirst())->click();
    });
    typeKey(m_form->windowHandle(), Qt::Key_Return);
    delete watch;
}

void TestWaysOut::leave(QMessageBox* box, const QString& way) {
    QWindow* window = box->windowHandle();
    if (way == QLatin1String("Enter")) {
        typeKey(window, Qt::Key_Return);
    } else if (way == QLatin1String("Space")) {
        typeKey(window, Qt::Key_Space);
    } else if (way == QLatin1String("E")) {
        typeKey(window, Qt::Key_E);
    } else if (way == QLatin1String("H")) {
        typeKey(window, Qt::Key_H);
    } else if (way == QLatin1String("Escape")) {
        typeKey(window, Qt::Key_Escape);
    } else if (way == QLatin1String("the box's close")) {
        // As the window manager sends it for the title bar's close button.
        closeFromWindowSystem(window);
    } else if (way == QLatin1String("Alt+F4")) {
        altF4(window, m_clock);
    } else if (way.startsWith(QLatin1String("click "))) {
        QAbstractButton* button = buttonOf(box, way.mid(6));
        QVERIFY2(button, qPrintable(way));
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        QFAIL(qPrintable(QStringLiteral("no way out named ") + way));
    }
}

void TestWaysOut::everyWayOut_losesNothing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("way");
    QTest::addColumn<Outcome>("expected"); // once the box is gone
    // For the close question, once the cause is mended and the window
    // closed again: what the file keeps.
    QTest::addColumn<QByteArray>("finallySaved");

    const QString closed = QStringLiteral("<closed>");
    // Each box, the outcome of each of its answers. The count starts at 500
    // (at 4444 for the completion, 101 in a read-only file for the error
    // report, 41 with 42 shown and unsaved for the close question).
    struct Box {
        const char* name;
        QStringList buttons;
        Outcome yes; // "Evet", or the one button
        Outcome no;  // "Hayır"
        QByteArray finallyYes;
        QByteArray finallyNo;
    };
    const QByteArray s500 = "500\r\n";
    const Box boxes[] = {
        {"the reset question",
         {"Evet", "Hayır"},
         {"0", s500, true, false, ""},
         {"500", s500, true, false, ""}},
        // "Evet" keeps the window open with the count it could not save.
        {"the close question",
         {"Evet", "Hayır"},
         {"42", "41\r\n", true, false, ""},
         {closed, "41\r\n", false, false, ""},
         "42\r\n",
         "41\r\n"},
        {"the error report", {"Tamam"}, {"101", "101\r\n", true, false, ""}, {}},
        {"the completion message", {"Tamam"}, {"0", "0\r\n", true, false, ""}, {}},
        {"the notice of no lock", {"Tamam"}, {"500", s500, true, false, ""}, {}},
        // Shown by a second start before it ends, without a window of its own.
        {"the notice of a program already running",
         {"Tamam"},
         {closed, s500, false, false, ""},
         {}},
    };
    for (const Box& b : boxes) {
        const bool question = b.buttons.size() == 2;
        // Which answer each way gives: the default for Enter and Space (the
        // focused button), the letters their buttons, and every way that is
        // no button the one that loses nothing.
        const bool keepIsYes = QByteArrayView(b.name) != "the reset question";
        QList<QPair<QString, bool>> ways = {
            {QStringLiteral("Enter"), true},       {QStringLiteral("Space"), true},
            {QStringLiteral("Escape"), keepIsYes}, {QStringLiteral("the box's close"), keepIsYes},
            {QStringLiteral("Alt+F4"), keepIsYes},
        };
        if (question)
            ways << QPair<QString, bool>{QStringLiteral("E"), true}
                 << QPair<QString, bool>{QStringLiteral("H"), false}
                 << QPair<QString, bool>{QStringLiteral("click Evet"), true}
                 << QPair<QString, bool>{QStringLiteral("click Hayır"), false};
        else
            ways << QPair<QString, bool>{QStringLiteral("click Tamam"), true};
        for (const auto& [way, yes] : ways)
            QTest::addRow("%s, %s", b.name, qPrintable(way))
                << QString::fromLatin1(b.name) << way << (yes ? b.yes : b.no)
                << (yes ? b.finallyYes : b.finallyNo);
    }
}

void TestWaysOut::everyWayOut_losesNothing() {
    QFETCH(QString, box);
    QFETCH(QString, way);
    QFETCH(Outcome, expected);
    QFETCH(QByteArray, finallySaved);

    const bool closeQuestion = box == QLatin1String("the close question");
    const bool errorReport = box == QLatin1String("the error report");
    const bool alreadyRunning = box.contains(QLatin1String("already running"));
    QByteArray content = "500\r\n";
    if (closeQuestion)
        content = "41\r\n";
    else if (errorReport)
        content = "101\r\n";
    else if (box == QLatin1String("the completion message"))
        content = "4444\r\n";

    if (alreadyRunning) {
        QVERIFY(writeBytes(m_path, content));
    } else {
        QVERIFY(openMain(content, errorReport));
    }
    if (closeQuestion) {
        // The press shows 42, its save fails; the error box is answered.
        QVERIFY(entries::failSaves(m_path));
        whenBoxShows(m_scope.get(),
                     [](QMessageBox* b) { buttonOf(b, QStringLiteral("Tamam"))->click(); });
        QTest::mouseClick(mainButton("sayButton"), Qt::LeftButton);
        QCOMPARE(m_form->findChild<QLineEdit*>(QStringLiteral("countBox"))->text(),
                 QStringLiteral("42"));
    }

    QString title;
    bool left = false;
    whenBoxShows(m_scope.get(), [&](QMessageBox* b) {
        title = b->windowTitle();
        leave(b, way);
        left = QTest::qWaitFor([b] { return !b->isVisible(); });
        // Never left open, so that a failure does not wait forever.
        if (!left)
            b->buttons().constFirst()->click();
    });
    // What opens the box, as the program does.
    if (box == QLatin1String("the reset question"))
        QTest::mouseClick(mainButton("resetButton"), Qt::LeftButton);
    else if (closeQuestion)
        QTest::mouseClick(mainButton("closeButton"), Qt::LeftButton);
    else if (box == QLatin1String("the notice of no lock"))
        ui::QtMessageBoxes().showMessage(m_form, QStringLiteral("Dikkat!"),
                                         ui::unguardedText(m_dir->path()));
    else if (alreadyRunning)
        ui::QtMessageBoxes().showMessage(nullptr, QStringLiteral("Dikkat!"),
                                         ui::alreadyRunningText(m_path));
    else
        QTest::mouseClick(mainButton("sayButton"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY2(left, qPrintable(way + QStringLiteral(" left the box open")));
    QCOMPARE(title, errorReport ? QStringLiteral("Hata") : QStringLiteral("Dikkat!"));
    // The cause mended: nothing saves until the window closes again. (Read
    // once the holder has let go: on Windows it shares nothing.)
    if (closeQuestion)
        entries::release(m_path);
    QTRY_COMPARE(outcome(), expected);

    if (closeQuestion) {
        // Closed again: the count it kept is saved.
        if (m_form)
            QTest::mouseClick(mainButton("closeButton"), Qt::LeftButton);
        QTRY_VERIFY(m_form.isNull());
        QCOMPARE(readBytes(m_path), finallySaved);
    }
}

void TestWaysOut::clickThenEnter_countsOn_data() {
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("tabbedFirst");       // Tab left the focus on the button first
    QTest::addColumn<QString>("thenClicked");    // in what it opened
    QTest::addColumn<QByteArray>("savedBefore"); // before the two presses of Enter
    QTest::addColumn<QString>("countAfter");
    QTest::addColumn<QByteArray>("savedAfter");

    // The count starts at 500.
    QTest::newRow("Say") << "Say" << false << "" << QByteArray("501\r\n") << "503"
                         << QByteArray("503\r\n");
    QTest::newRow("Sil, then Hayır")
        << "Sil" << false << "Hayır" << QByteArray("500\r\n") << "502" << QByteArray("502\r\n");
    QTest::newRow("Sil, then Evet")
        << "Sil" << false << "Evet" << QByteArray("500\r\n") << "2" << QByteArray("2\r\n");
    QTest::newRow("Sil reached with Tab, then Hayır")
        << "Sil" << true << "Hayır" << QByteArray("500\r\n") << "502" << QByteArray("502\r\n");
    QTest::newRow("Yardım, then the help window's Kapat")
        << "Yardım" << false << "Kapat" << QByteArray("500\r\n") << "502" << QByteArray("502\r\n");
    QTest::newRow("Yardım, then the help window's close box")
        << "Yardım" << false << "close box" << QByteArray("500\r\n") << "502"
        << QByteArray("502\r\n");
    // A save failed (42 shown, 41 saved): "Kapat" asks; "Evet" keeps the
    // window; the cause mended, Enter counts on from 42.
    QTest::newRow("Kapat, then Evet")
        << "Kapat" << false << "Evet" << QByteArray("41\r\n") << "44" << QByteArray("44\r\n");
}

// Once what a click opened is answered or closed with the mouse, Enter counts
// again, twice, in the box and in the file.
void TestWaysOut::clickThenEnter_countsOn() {
    QFETCH(QString, clicked);
    QFETCH(bool, tabbedFirst);
    QFETCH(QString, thenClicked);
    QFETCH(QByteArray, savedBefore);
    QFETCH(QString, countAfter);
    QFETCH(QByteArray, savedAfter);

    const bool kapat = clicked == QLatin1String("Kapat");
    QVERIFY(openMain(kapat ? "41\r\n" : "500\r\n"));
    if (kapat) {
        QVERIFY(entries::failSaves(m_path));
        whenBoxShows(m_scope.get(),
                     [](QMessageBox* b) { buttonOf(b, QStringLiteral("Tamam"))->click(); });
        QTest::mouseClick(mainButton("sayButton"), Qt::LeftButton);
        QCOMPARE(m_form->findChild<QLineEdit*>(QStringLiteral("countBox"))->text(),
                 QStringLiteral("42"));
    }
    const QHash<QString, const char*> names = {{QStringLiteral("Say"), "sayButton"},
                                               {QStringLiteral("Sil"), "resetButton"},
                                               {QStringLiteral("Yardım"), "helpButton"},
                                               {QStringLiteral("Kapat"), "closeButton"}};
    QPushButton* button = mainButton(names.value(clicked));
    QVERIFY(button);
    if (tabbedFirst) {
        // Reached with Tab: Enter presses it and the question asks.
        while (QApplication::focusWidget() != button) {
            QWidget* before = QApplication::focusWidget();
            QTest::keyClick(before, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != before);
        }
        bool asked = false;
        whenBoxShows(m_scope.get(), [&asked](QMessageBox* b) {
            asked = true;
            buttonOf(b, QStringLiteral("Hayır"))->click();
        });
        typeKey(m_form->windowHandle(), Qt::Key_Return);
        QTRY_VERIFY(asked);
        QCOMPARE(m_form->focusWidget(), button);
    }

    bool answered = thenClicked.isEmpty();
    if (clicked == QLatin1String("Sil") || kapat) {
        whenBoxShows(m_scope.get(), [&](QMessageBox* b) {
            QTest::mouseClick(buttonOf(b, thenClicked), Qt::LeftButton);
            answered = true;
        });
    }
    QTest::mouseClick(button, Qt::LeftButton);
    if (clicked == QStringLiteral("Yardım")) {
        QPointer<ui::HelpWindow> help = m_form->helpWindow();
        QVERIFY(help && QTest::qWaitForWindowActive(help));
        if (thenClicked == QLatin1String("Kapat"))
            QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("closeButton")),
                              Qt::LeftButton);
        else
            closeFromWindowSystem(help->windowHandle());
        QTRY_VERIFY(help.isNull());
        answered = true;
    }
    QTRY_VERIFY(answered && !shownBox());
    if (kapat)
        entries::release(m_path);
    QCOMPARE(readBytes(m_path), savedBefore);

    enterInMain();
    enterInMain();
    QTRY_COMPARE(readBytes(m_path), savedAfter);
    QCOMPARE(outcome(), (Outcome{countAfter, savedAfter, true, false, ""}));
    QVERIFY2(m_unexpected.isEmpty(), qPrintable(m_unexpected.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestWaysOut)
#include "tst_waysout.moc"
