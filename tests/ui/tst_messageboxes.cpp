#include "countfile.h"
#include "countfiles.h"
#include "keyboard.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "windowkeys.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// Runs answer on the message box once it is shown by exec() and is the
// active window: its buttons' Alt shortcuts act only then, and the window
// system activates a window some time after it shows.
void whenBoxShows(const std::function<void(QMessageBox*)>& answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || QApplication::activeWindow() != box)
            return;
        poll->stop();
        poll->deleteLater();
        answer(box);
    });
    poll->start(10);
}

// The text the box's label shows, as a screen reader reads it: markup the
// label renders is gone from it, markup shown as text stays.
QString shownText(QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return QStringLiteral("<no label>");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<not accessible>");
}

// One clock for every key the tests type, started with the test (see the
// test's constructor), near Qt's own clock for QTest's keys.
KeyClock& keyClock() {
    static KeyClock keys;
    return keys;
}

// Enter going down or up, through the window system to the window that has
// the focus at this moment (none for a moment after a box closes). It goes
// down a moment after the last key came up, as a finger takes that long to
// come down again: the moments are on the keys' clock, not waited for.
void enterKey(QTest::KeyAction action) {
    if (action == QTest::Press)
        keyClock().advance(100);
    sendWindowKey(QGuiApplication::focusWindow(),
                  action == QTest::Press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Return,
                  false, keyClock().now());
}

// Enter as a person types it: the release goes wherever the focus is once
// the press has done its work.
void typeEnter() {
    enterKey(QTest::Press);
    keyClock().advance(30);
    enterKey(QTest::Release);
}

} // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT

  public:
    TestMessageBoxes() { keyClock(); }

  private slots:
    void cleanup();
    void question_looksAsGiven();
    void question_answers_data();
    void question_answers();
    void question_heldEnterDoesNotAnswer_data();
    void question_heldEnterDoesNotAnswer();
    void message_looksAsGiven();
    void alreadyRunning_namesCountFileAsWritten_data();
    void alreadyRunning_namesCountFileAsWritten();
    void enterAfterBox_countsAtOnce_data();
    void enterAfterBox_countsAtOnce();

  private:
    // As the program makes it, before any window.
    ui::Keyboard m_keyboard;
    QWidget m_parent;
    ui::QtMessageBoxes m_boxes;
};

void TestMessageBoxes::cleanup() {
    while (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

void TestMessageBoxes::question_looksAsGiven() {
    QString title, text, shown, yes, no, defaultCaption;
    QMessageBox::Icon icon = QMessageBox::Critical;
    int buttonCount = 0;
    bool buttonIcons = true;
    whenBoxShows([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        shown = shownText(box);
        icon = box->icon();
        buttonCount = box->buttons().size();
        yes = box->button(QMessageBox::Yes)->text();
        no = box->button(QMessageBox::No)->text();
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        buttonIcons = !box->button(QMessageBox::Yes)->icon().isNull() ||
                      !box->button(QMessageBox::No)->icon().isNull();
        box->button(QMessageBox::No)->click();
    });
    m_boxes.askYesNo(&m_parent, QStringLiteral("Dikkat!"), QStringLiteral("<b>Emin misiniz</b> ?"));
    QCOMPARE(title, QStringLiteral("Dikkat!"));
    QCOMPARE(text, QStringLiteral("<b>Emin misiniz</b> ?"));
    // Shown as written, not as bold text: a count or a path is never markup.
    QCOMPARE(shown, QStringLiteral("<b>Emin misiniz</b> ?"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttonCount, 2);
    // Shown as "Evet" and "Hayır", their first letters answering as keys.
    QCOMPARE(yes, QStringLiteral("&Evet"));
    QCOMPARE(no, QStringLiteral("&Hayır"));
    QCOMPARE(defaultCaption, QStringLiteral("&Evet"));
    QVERIFY(!buttonIcons);
}

void TestMessageBoxes::question_answers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("expected");
    QTest::newRow("Enter takes the default, Evet") << "enter" << true;
    QTest::newRow("click Evet") << "yes" << true;
    QTest::newRow("click Hayır") << "no" << false;
    QTest::newRow("Escape is Hayır") << "escape" << false;
    QTest::newRow("E is Evet") << "E" << true;
    QTest::newRow("H is Hayır") << "H" << false;
    QTest::newRow("Alt+E is Evet") << "Alt+E" << true;
    QTest::newRow("Alt+H is Hayır") << "Alt+H" << false;
}

void TestMessageBoxes::question_answers() {
    QFETCH(QString, action);
    QFETCH(bool, expected);
    whenBoxShows([action](QMessageBox* box) {
        if (action == QLatin1String("enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action.size() == 1)
            QTest::keyClick(box, action.at(0).toLatin1());
        else if (action.startsWith(QLatin1String("Alt+")))
            QTest::keySequence(box, QKeySequence(action));
        else
            box->button(action == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)
                ->click();
    });
    QCOMPARE(m_boxes.askYesNo(&m_parent, QStringLiteral("Dikkat!"), QStringLiteral("?")), expected);
}

void TestMessageBoxes::question_heldEnterDoesNotAnswer_data() {
    QTest::addColumn<bool>("marked");
    QTest::newRow("repeats marked as such") << true;
    // As an X server sends them: a release and a press at one time, unmarked.
    QTest::newRow("release and press at one time") << false;
}

void TestMessageBoxes::question_heldEnterDoesNotAnswer() {
    QFETCH(bool, marked);
    // The key held from the press that opened the box repeats into it, and
    // comes up there.
    bool stillOpenAfterRepeats = false;
    whenBoxShows([&](QMessageBox* box) {
        QWindow* window = box->windowHandle();
        const quint64 start = keyClock().now();
        for (quint64 i = 0, time = start; i < 5; ++i, time += 40) {
            if (marked) {
                sendWindowKey(window, QEvent::KeyRelease, Qt::Key_Return, true, time);
                sendWindowKey(window, QEvent::KeyPress, Qt::Key_Return, true, time);
            } else {
                sendWindowKey(window, QEvent::KeyRelease, Qt::Key_Return, false, time);
                sendWindowKey(window, QEvent::KeyPress, Qt::Key_Return, false, time);
            }
        }
        // Nor does its release, which it never saw go down.
        sendWindowKey(window, QEvent::KeyRelease, Qt::Key_Return, false, start + 215);
        keyClock().advance(215);
        // The release would act once held back for a moment: it does not.
        QVERIFY(letTimersDueWithin(100));
        stillOpenAfterRepeats = box->isVisible();
        if (stillOpenAfterRepeats)
            box->button(QMessageBox::No)->click();
    });
    QCOMPARE(m_boxes.askYesNo(&m_parent, QStringLiteral("Dikkat!"), QStringLiteral("?")), false);
    QVERIFY(stillOpenAfterRepeats);
}

void TestMessageBoxes::message_looksAsGiven() {
    QString title, text, caption;
    QMessageBox::Icon icon = QMessageBox::Critical;
    int buttonCount = 0;
    whenBoxShows([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttonCount = box->buttons().size();
        caption = box->buttons().value(0) ? box->buttons().value(0)->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    m_boxes.showMessage(&m_parent, QStringLiteral("Dikkat!"),
                        QStringLiteral("4.444'ü tamamladınız. Allah kabul etsin:)"));
    QCOMPARE(title, QStringLiteral("Dikkat!"));
    QCOMPARE(text, QStringLiteral("4.444'ü tamamladınız. Allah kabul etsin:)"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttonCount, 1);
    QCOMPARE(caption, QStringLiteral("Tamam"));
}

void TestMessageBoxes::alreadyRunning_namesCountFileAsWritten_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("said");
    QTest::newRow("the running program does not answer")
        << QStringLiteral("/ev/<b>ali</b>/dorvenya.txt") << QStringLiteral("zaten açık");
    QTest::newRow("no lock beside the count file")
        << QStringLiteral("/ev/<b>ali</b>") << QStringLiteral("kilit dosyasını koyamadı");
}

// Shown by a second start whose running program does not answer, and by a
// start that cannot lock the count file, with the path as written.
void TestMessageBoxes::alreadyRunning_namesCountFileAsWritten() {
    QFETCH(QString, path);
    QFETCH(QString, said);
    const QString text = said == QStringLiteral("zaten açık") ? ui::alreadyRunningText(path)
                                                              : ui::unguardedText(path);
    QVERIFY2(text.contains(said), qPrintable(text));
    QString shown;
    whenBoxShows([&](QMessageBox* box) {
        shown = shownText(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    m_boxes.showMessage(&m_parent, QStringLiteral("Dikkat!"), text);
    QCOMPARE(shown, text);
    QVERIFY(shown.contains(QDir::toNativeSeparators(path)));
}

void TestMessageBoxes::enterAfterBox_countsAtOnce_data() {
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("shownWithBox"); // the count text while the box shows
    QTest::addColumn<QByteArray>("savedAfter");
    // Where the Enter that showed the box comes up: in the box, or in the
    // main window when it came up before the box had the keyboard, where Qt
    // drops it unseen, as the box blocks that window.
    QTest::addColumn<bool>("upInMain");
    for (const bool upInMain : {false, true}) {
        const char* up = upInMain ? "up in the main window" : "up in the box";
        // The read-only file is not replaced; made writable again, it takes the next count.
        QTest::addRow("error box, %s", up) << QByteArray("101\r\n") << true << "Hata"
                                           << "101" << QByteArray("102\r\n") << upInMain;
        // The press after 4444: the completion message, then 0.
        QTest::addRow("completion box, %s", up) << QByteArray("4444\r\n") << false << "Dikkat!"
                                                << "4444" << QByteArray("1\r\n") << upInMain;
    }
}

// The Enter that closes a message box leaves the main window's next Enter to
// count at once, as each press does.
void TestMessageBoxes::enterAfterBox_countsAtOnce() {
    QFETCH(QByteArray, saved);
    QFETCH(bool, readOnly);
    QFETCH(QString, boxTitle);
    QFETCH(QString, shownWithBox);
    QFETCH(QByteArray, savedAfter);
    QFETCH(bool, upInMain);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dorvenya.txt"));
    QVERIFY(writeBytes(path, saved));
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    QPointer<ui::MainWindow> form = new ui::MainWindow(counter::countfile::pathFromText(path),
                                                       std::make_shared<ui::QtMessageBoxes>(),
                                                       QLocale(QLocale::Turkish, QLocale::Turkey));
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form, 30000));
    auto* countBox = form->findChild<QLineEdit*>(QStringLiteral("countBox"));
    QVERIFY(countBox);

    QString title, shown;
    bool closedByEnter = false;
    bool answered = false;
    // The Enter that counts goes down; the box shows while it is handled,
    // and the key comes up while the box is shown.
    QTimer::singleShot(0, [] { enterKey(QTest::Press); });
    whenBoxShows([&](QMessageBox* box) {
        title = box->windowTitle();
        shown = countBox->text();
        // The keys go to the box once the window system has given it the focus.
        if (QTest::qWaitFor([box] { return QGuiApplication::focusWindow() == box->windowHandle(); },
                            30000)) {
            if (upInMain)
                QTest::keyEvent(QTest::Release, form->windowHandle(), Qt::Key_Return);
            else
                enterKey(QTest::Release);
            typeEnter();
            // It answers once the key is up: what the box does with a key's
            // release may wait for the next turn of the event loop.
            closedByEnter = QTest::qWaitFor([box] { return !box->isVisible(); }, 30000);
        }
        // Never left open, so that a failure does not wait forever.
        if (!closedByEnter)
            box->buttons().constFirst()->click();
        answered = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered && !QApplication::activeModalWidget(), 60000);
    QCOMPARE(title, boxTitle);
    QCOMPARE(shown, shownWithBox);
    QVERIFY(closedByEnter);
    QVERIFY(!QApplication::activeModalWidget());
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    // As a window manager gives the focus back (the offscreen platform does not).
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form, 30000));
    typeEnter();
    QCOMPARE(readBytes(path), savedAfter);
    form->close();
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 30000);
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
