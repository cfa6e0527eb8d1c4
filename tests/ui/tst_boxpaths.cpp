// A path that a message box names breaks, where its line must, only after a
// separator that follows the first name, never between the drive and the
// rest: the real boxes, on the screen this run has (ctest gives a small
// screen at a large scale, where the boxes are narrow).

#include "countfile.h"
#include "countfiles.h"
#include "entries.h"
#include "fakemessageboxes.h"
#include "keyboard.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "pathbreaks.h"
#include "runtimeerror.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The marks a layout may carry: they take no room and are no letters.
bool isMark(QChar c) {
    return c.category() == QChar::Other_Format;
}

// The lines the label breaks its text into, as it lays out plain text with
// word wrap at its width: each line as a range of the text.
struct Line {
    qsizetype start;
    qsizetype length;
};
QList<Line> linesOf(const QLabel* label, qreal* height) {
    const QString text = label->text();
    const qreal width = label->contentsRect().width() - 2 * label->margin();
    QList<Line> lines;
    *height = 0;
    qsizetype paragraphStart = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append({paragraphStart + line.textStart(), line.textLength()});
            *height += line.height();
        }
        layout.endLayout();
        paragraphStart += paragraph.size() + 1;
    }
    return lines;
}

struct Shown {
    QString title;
    QString text;    // as the label holds it
    QString readOut; // as a screen reader reads it
    QString copied;  // what a copy of the label's text puts on the clipboard
    QList<Line> lines;
    qreal linesHeight = 0;
    int labelHeight = 0;
    int lineSpacing = 0;
};

// Opens the box through show, looks at it, and closes it.
Shown look(const std::function<void()>& show) {
    Shown seen;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !QTest::qWaitForWindowExposed(box))
            return;
        poll->stop();
        poll->deleteLater();
        // Sized and laid out as shown.
        QCoreApplication::sendPostedEvents(box, QEvent::LayoutRequest);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            seen.title = box->windowTitle();
            seen.text = label->text();
            if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label))
                seen.readOut = accessible->text(QAccessible::Name);
            // As the box's Ctrl+C (Windows) or a selection (elsewhere) copies
            // it; the system may tell of the copy later.
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->setText(label->text());
            QTest::qWaitFor([clipboard] { return !ui::hasPathBreaks(clipboard->text()); });
            seen.copied = clipboard->text();
            seen.lines = linesOf(label, &seen.linesHeight);
            seen.labelHeight = label->height();
            seen.lineSpacing = QFontMetrics(label->font()).lineSpacing();
        }
        box->done(0);
    });
    poll->start(10);
    show();
    return seen;
}

} // namespace

class TestBoxPaths : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void pathInBox_breaksOnlyAfterSeparators_data();
    void pathInBox_breaksOnlyAfterSeparators();

  private:
    // The close question with the path it names: the program's own text.
    QString closeQuestion(const QString& path);

    // As the program makes it, before any window.
    ui::Keyboard m_keyboard;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBoxPaths::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestBoxPaths::cleanup() {
    while (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

QString TestBoxPaths::closeQuestion(const QString& path) {
    // The press shows 42 and its save fails; so does the one at the close,
    // which asks.
    const QString here = m_dir->filePath(QStringLiteral("dorvenya.txt"));
    if (!testsupport::writeBytes(here, "41\r\n"))
        return {};
    auto boxes = std::make_shared<FakeMessageBoxes>();
    QPointer<ui::MainWindow> form = new ui::MainWindow(
        counter::countfile::pathFromText(here), boxes, QLocale(QLocale::Turkish, QLocale::Turkey));
    const bool failing = entries::failSaves(here);
    form->findChild<QPushButton*>(QStringLiteral("sayButton"))->click();
    form->close();
    entries::release(here);
    if (!failing)
        return {};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& call : boxes->calls)
        if (call.kind == QLatin1String("question"))
            return QString(call.text).replace(
                counter::countfile::displayPath(counter::countfile::pathFromText(here)), path);
    return {};
}

void TestBoxPaths::pathInBox_breaksOnlyAfterSeparators_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("path");
    const char* const boxes[] = {"the close question", "the error report of a full disk",
                                 "a fraction refused", "the notice of a program already running",
                                 "the notice of no lock"};
    const struct {
        const char* name;
        const char* path;
    } paths[] = {
        {"C:\\dorvenya.txt", "C:\\dorvenya.txt"},
        {"the VirtualStore copy",
         "C:\\Users\\Ayşe Yılmaz\\AppData\\Local\\VirtualStore\\dorvenya.txt"},
        {"a long path",
         "D:\\Belgeler\\Dualar\\Eski sayaçlar\\2024 yazından kalanlar\\yedek kopyalar\\"
         "bu bilgisayardaki\\dorvenya.txt"},
    };
    for (const char* box : boxes)
        for (const auto& p : paths)
            QTest::addRow("%s, %s", box, p.name)
                << QString::fromLatin1(box) << QString::fromUtf8(p.path);
}

void TestBoxPaths::pathInBox_breaksOnlyAfterSeparators() {
    QFETCH(QString, box);
    QFETCH(QString, path);
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    QString title = QStringLiteral("Dikkat!");
    QString text;
    if (box == QLatin1String("the close question")) {
        text = closeQuestion(path);
    } else if (box == QLatin1String("the notice of a program already running")) {
        text = ui::alreadyRunningText(path);
    } else if (box == QLatin1String("the notice of no lock")) {
        text = ui::unguardedText(path);
    } else {
        const runtime::RuntimeError error =
            box == QLatin1String("a fraction refused")
                ? runtime::makeError(runtime::ErrorNumber::NotWholeNumber, QStringLiteral("12,5"),
                                     path)
                : runtime::makeError(runtime::ErrorNumber::CountFileWriteFailed, path,
                                     QStringLiteral("diskte yer kalmadı"));
        title = runtime::errorReportTitle();
        text = runtime::errorReportText(error);
    }
    QVERIFY2(text.contains(path), qPrintable(text));

    const Shown shown = look([&] { ui::QtMessageBoxes().showMessage(&parent, title, text); });
    QCOMPARE(shown.title, title);
    // Read out and copied as given.
    QCOMPARE(shown.readOut, text);
    QCOMPARE(shown.copied, text);
    // The lines as this test lays them out are the label's.
    QVERIFY2(std::abs(shown.linesHeight - shown.labelHeight) < shown.lineSpacing,
             qPrintable(QStringLiteral("%1 lines, %2 px high; the label is %3 px high")
                            .arg(shown.lines.size())
                            .arg(shown.linesHeight)
                            .arg(shown.labelHeight)));

    // The path in the shown text: from its drive to the end of its last name.
    const qsizetype start = shown.text.indexOf(path.left(2));
    QVERIFY(start >= 0);
    qsizetype end = start;
    for (qsizetype matched = 0; matched < path.size() && end < shown.text.size(); ++end)
        if (!isMark(shown.text.at(end)))
            ++matched;
    QString lineEnds;
    bool wrapped = false;
    for (const Line& line : shown.lines) {
        const qsizetype lineEnd = line.start + line.length;
        if (lineEnd <= start || lineEnd >= end)
            continue;
        wrapped = true;
        // The last letter on the line before the break.
        qsizetype last = lineEnd - 1;
        while (last > start && isMark(shown.text.at(last)))
            --last;
        const QString before = shown.text.mid(start, last + 1 - start);
        lineEnds += QStringLiteral(" [%1]").arg(
            QString(before).remove(QRegularExpression(QStringLiteral("[\\x{2060}\\x{200B}]"))));
        // Only after a separator, and only after the first name.
        const bool afterSeparator = shown.text.at(last) == path.at(2);
        const bool afterFirstName = last > start + 2;
        QVERIFY2(afterSeparator && afterFirstName,
                 qPrintable(QStringLiteral("the path breaks after%1").arg(lineEnds)));
    }
    if (!wrapped)
        qInfo("the path stands on one line");
}

QTEST_MAIN(TestBoxPaths)
#include "tst_boxpaths.moc"
