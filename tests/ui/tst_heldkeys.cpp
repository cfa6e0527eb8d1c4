// The keys that press buttons (Enter, the keypad's Enter, Space), tapped and
// held, in every window of the program, through the real windows and boxes.
// Keys are sent to a window as the window system sends them: to its QWindow,
// which hands them to its focused widget.

#include "countfile.h"
#include "countfiles.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "messageboxes.h"
#include "systemkeys.h"
#include "windowkeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using testsupport::readBytes;

enum class Arrival {
    Once,             // down and up
    X11SameTime,      // held: release and press pairs at one time, unmarked
    X11Gap,           // held: pairs whose press comes a little after the release, unmarked
    WindowsRepeats,   // held: repeated presses flagged as repeats, as Qt on Windows gives them
    ReleaseElsewhere, // down in one window, up in another
    AfterStrayUp,     // down 25 ms after a release the window saw without its press
};

// Steps run one by one from the event loop. A step that opens a modal box
// returns only when the box closes, so the steps after it are scheduled
// before it runs and play inside the box's own loop.
class Script {
  public:
    // Runs once; the next step follows after delayMs.
    void act(std::function<void()> action, int delayMs = 0) {
        m_steps.push_back({std::move(action), {}, delayMs});
    }
    // Waits until condition holds (a failure is recorded after 30 s).
    void waitFor(std::function<bool()> condition, const QString& what) {
        m_steps.push_back({{}, std::move(condition), 0, what});
    }
    void start() {
        QTimer::singleShot(0, [this] { runNext(); });
    }
    bool finished() const { return m_finished; }
    QString failure() const { return m_failure; }

  private:
    struct Step {
        std::function<void()> action;
        std::function<bool()> condition;
        int delayMs = 0;
        QString what;
    };

    void runNext() {
        if (m_next >= m_steps.size()) {
            m_finished = true;
            return;
        }
        Step& step = m_steps[m_next];
        if (step.condition) {
            if (!m_waiting.isValid())
                m_waiting.start();
            if (!step.condition()) {
                if (m_waiting.hasExpired(30000)) {
                    m_failure = QStringLiteral("timed out waiting for ") + step.what;
                    m_finished = true;
                    // A box left up is closed, so that its loop ends.
                    if (QWidget* modal = QApplication::activeModalWidget())
                        modal->close();
                    return;
                }
                QTimer::singleShot(10, [this] { runNext(); });
                return;
            }
            m_waiting.invalidate();
            ++m_next;
            QTimer::singleShot(0, [this] { runNext(); });
            return;
        }
        ++m_next;
        const std::function<void()> action = step.action;
        QTimer::singleShot(step.delayMs, [this] { runNext(); });
        action();
    }

    std::vector<Step> m_steps;
    qsizetype m_next = 0;
    QElapsedTimer m_waiting;
    bool m_finished = false;
    QString m_failure;
};

QMessageBox* shownBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

void sendKey(QWindow* window, QEvent::Type type, int key, bool autoRepeat, quint64 time) {
    sendWindowKey(window, type, key, autoRepeat, time);
}

// Where the keyboard goes at this moment: as a window manager does, the
// focus goes back to the main window when a box closes (the offscreen
// platform leaves it nowhere).
QWindow* focusWindow() {
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus && focus->isVisible())
        return focus;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == QLatin1String("MainWindow") && w->isVisible()) {
            w->activateWindow();
            return w->windowHandle();
        }
    // No window of the program is left up: the keyboard goes to another program.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    return nullptr;
}

struct Outcome {
    QString count; // the count box's text, or "<closed>"
    QByteArray saved;
    bool mainOpen = false;
    bool helpOpen = false;
    QString box; // the title of the box that is up, if any

    bool operator==(const Outcome&) const = default;
};

char* toString(const Outcome& o) {
    return QTest::toString(QStringLiteral("count %1, saved %2, main %3, help %4, box \"%5\"")
                               .arg(o.count, QString::fromLatin1(o.saved.toPercentEncoding()),
                                    o.mainOpen ? "open" : "closed", o.helpOpen ? "open" : "closed",
                                    o.box));
}

} // namespace

Q_DECLARE_METATYPE(Arrival)
Q_DECLARE_METATYPE(Outcome)

class TestHeldKeys : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void buttonKeys_data();
    void buttonKeys();
    void helpWindow_heldSpaceTypesOn_data();
    void helpWindow_heldSpaceTypesOn();
    void helpWindow_earlierPressDoesNotClose_data();
    void helpWindow_earlierPressDoesNotClose();
    void keysTypedWhileBusy_leaveTheBoxOpen_data();
    void keysTypedWhileBusy_leaveTheBoxOpen();

  private:
    ui::MainWindow* openMain(const QByteArray& content, bool readOnly = false);
    Outcome outcome() const;
    // The key as the window system gives it: down in the window that has
    // the focus; its repeats and its release wherever the focus is then, or
    // the release in upWindow()'s window when given.
    // beforeUp, when given, takes what the windows show just before the key comes up.
    void type(Script& script, int key, Arrival arrival, std::function<QWindow*()> upWindow = {},
              Outcome* beforeUp = nullptr);

    testsupport::MainWindowFixture m_main;
    std::unique_ptr<testsupport::TemporaryHome> m_dir;
    QString m_path;
    QPointer<ui::MainWindow> m_form;
    KeyClock m_clock;
};

void TestHeldKeys::init() {
    m_dir = std::make_unique<testsupport::TemporaryHome>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->countFilePath();
}

void TestHeldKeys::cleanup() {
    QVERIFY(m_main.closeAll());
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

ui::MainWindow* TestHeldKeys::openMain(const QByteArray& content, bool readOnly) {
    m_form = m_main.open(m_path, content, {.readOnly = readOnly});
    return m_form;
}

Outcome TestHeldKeys::outcome() const {
    Outcome o;
    o.mainOpen = m_form && m_form->isVisible();
    o.count = m_form ? m_form->findChild<QLineEdit*>(QStringLiteral("countBox"))->text()
                     : QStringLiteral("<closed>");
    o.saved = readBytes(m_path);
    o.helpOpen = m_form && m_form->helpWindow() && m_form->helpWindow()->isVisible();
    if (!m_form) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            o.helpOpen |= w->objectName() == QLatin1String("HelpWindow") && w->isVisible();
    }
    if (QMessageBox* box = shownBox())
        o.box = box->windowTitle();
    return o;
}

void TestHeldKeys::type(Script& script, int key, Arrival arrival,
                        std::function<QWindow*()> upWindow, Outcome* beforeUp) {
    auto start = std::make_shared<quint64>();
    script.act([this, start, key, arrival] {
        *start = m_clock.now();
        if (arrival == Arrival::AfterStrayUp) {
            // Held since before the window had the keyboard, the key comes
            // up there, and goes down again 25 ms later: a new press, not
            // the X server's repeat, whose release and press come together.
            sendKey(focusWindow(), QEvent::KeyRelease, key, false, *start);
            *start += 25;
            m_clock.advance(25);
        }
        sendKey(focusWindow(), QEvent::KeyPress, key, false, *start);
    });
    quint64 up = 120;
    if (arrival == Arrival::X11SameTime || arrival == Arrival::X11Gap) {
        // Xvfb and desktops: the first repeat after 660 ms, then 25 a second.
        const quint64 gap = arrival == Arrival::X11Gap ? 3 : 0;
        for (quint64 at = 660; at < 660 + 10 * 40; at += 40) {
            script.act([start, key, at] {
                sendKey(focusWindow(), QEvent::KeyRelease, key, false, *start + at);
            });
            script.act([start, key, at, gap] {
                sendKey(focusWindow(), QEvent::KeyPress, key, false, *start + at + gap);
            });
        }
        up = 660 + 10 * 40 + 15;
    } else if (arrival == Arrival::WindowsRepeats) {
        for (quint64 at = 500; at < 500 + 10 * 33; at += 33) {
            script.act([start, key, at] {
                sendKey(focusWindow(), QEvent::KeyRelease, key, true, *start + at);
                sendKey(focusWindow(), QEvent::KeyPress, key, true, *start + at);
            });
        }
        up = 500 + 10 * 33 + 15;
    }
    // The waits of 150 ms here fall due after the moment for which the
    // program holds a release back, and Qt fires timers in the order they
    // fall due: however loaded the machine, what the keys did is done.
    if (beforeUp) {
        script.act([] {}, 150);
        script.act([this, beforeUp] { *beforeUp = outcome(); });
    }
    script.act([this, start, key, up, upWindow] {
        QWindow* target = upWindow ? upWindow() : focusWindow();
        sendKey(target, QEvent::KeyRelease, key, false, *start + up);
        m_clock.advance(up);
    });
    // A button pressed by a key's release may answer a moment later.
    script.act([] {}, 150);
}

void TestHeldKeys::buttonKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Arrival>("arrival");
    QTest::addColumn<Outcome>("beforeUp"); // while the key is still down
    QTest::addColumn<Outcome>("expected");
    // The window system's 32-bit clock of the keys wraps between the showing
    // of the windows and the key going down.
    QTest::addColumn<bool>("wraps");

    // What a press does on each button; the count starts at 500, at 4444
    // for the completion box.
    struct Focus {
        const char* name;
        Outcome acted;
        Outcome notActed;
    };
    const QByteArray s500 = "500\r\n";
    const Focus foci[] = {
        {"Say", {"501", "501\r\n", true, false, ""}, {"500", s500, true, false, ""}},
        // The completion box stays up until a new press.
        {"Say at 4444",
         {"4444", "4444\r\n", true, false, "Dikkat!"},
         {"4444", "4444\r\n", true, false, ""}},
        {"Sil", {"500", s500, true, false, "Dikkat!"}, {"500", s500, true, false, ""}},
        {"Yardım", {"500", s500, true, true, ""}, {"500", s500, true, false, ""}},
        {"Kapat", {"<closed>", s500, false, false, ""}, {"500", s500, true, false, ""}},
        {"Evet", {"0", s500, true, false, ""}, {"500", s500, true, false, "Dikkat!"}},
        {"Hayır", {"500", s500, true, false, ""}, {"500", s500, true, false, "Dikkat!"}},
        {"Tamam", {"0", "0\r\n", true, false, ""}, {"4444", "4444\r\n", true, false, "Dikkat!"}},
        {"help's Kapat", {"500", s500, true, false, ""}, {"500", s500, true, true, ""}},
    };
    const struct {
        const char* name;
        Arrival arrival;
    } arrivals[] = {
        {"one press", Arrival::Once},
        {"held, X11 pairs at one time", Arrival::X11SameTime},
        {"held, X11 pairs 3 ms apart", Arrival::X11Gap},
        {"held, Windows repeats", Arrival::WindowsRepeats},
        {"released in another window", Arrival::ReleaseElsewhere},
        {"pressed 25 ms after a stray release", Arrival::AfterStrayUp},
    };
    const struct {
        const char* name;
        int key;
    } keys[] = {
        {"Enter", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};

    for (const auto& k : keys)
        for (const Focus& f : foci)
            for (const auto& a : arrivals) {
                // A stray release in the main window, a box and the help window.
                if (a.arrival == Arrival::AfterStrayUp && QByteArrayView(f.name) != "Say" &&
                    QByteArrayView(f.name) != "Evet" && QByteArrayView(f.name) != "help's Kapat")
                    continue;
                const bool mainWindowButton =
                    QByteArrayView(f.name).startsWith("Say") || QByteArrayView(f.name) == "Sil" ||
                    QByteArrayView(f.name) == "Yardım" || QByteArrayView(f.name) == "Kapat";
                // Enter acts in the main window when it goes down; every other
                // window, and Space everywhere, act when the key comes up.
                const bool onPress = k.key != Qt::Key_Space && mainWindowButton;
                Outcome beforeUp = onPress ? f.acted : f.notActed;
                Outcome expected =
                    a.arrival != Arrival::ReleaseElsewhere || onPress ? f.acted : f.notActed;
                // Released in the help window: it was opened for that, and stays.
                if (a.arrival == Arrival::ReleaseElsewhere && mainWindowButton)
                    beforeUp.helpOpen = expected.helpOpen = true;
                QTest::addRow("%s on %s, %s", k.name, f.name, a.name)
                    << k.key << QString::fromUtf8(f.name) << a.arrival << beforeUp << expected
                    << false;
            }

    // An X server's clock wraps after about 49.7 days of its running: a
    // press just after that, in a box or window shown just before, acts.
    for (const auto& k : {keys[0], keys[2]})
        for (const Focus& f : foci)
            if (QByteArrayView(f.name) == "Evet" || QByteArrayView(f.name) == "help's Kapat")
                QTest::addRow("%s on %s, one press, the clock wrapping", k.name, f.name)
                    << k.key << QString::fromUtf8(f.name) << Arrival::Once << f.notActed << f.acted
                    << true;
}

void TestHeldKeys::buttonKeys() {
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(Arrival, arrival);
    QFETCH(Outcome, beforeUp);
    QFETCH(Outcome, expected);
    QFETCH(bool, wraps);

    // The next wrap of the keys' 32-bit clock.
    const quint64 wrap = ((m_clock.now() >> 32) + 1) << 32;
    if (wraps) {
        // A second before it. The program knows the window system's clock
        // from the keys it is given: here a key's release it never saw go
        // down, in a window that is none of its own.
        m_clock.moveTo(wrap - 1000);
        QWindow elsewhere;
        sendKey(&elsewhere, QEvent::KeyRelease, Qt::Key_Return, false, m_clock.now());
    }

    const bool completion = focus == QLatin1String("Tamam");
    const bool at4444 = completion || focus == QLatin1String("Say at 4444");
    ui::MainWindow* form = openMain(at4444 ? "4444\r\n" : "500\r\n");
    QVERIFY(form);
    const auto button = [this](const char* name) {
        return m_form->findChild<QPushButton*>(QLatin1String(name));
    };
    // A main window's button, by the caption it shows.
    QPushButton* mainTarget = nullptr;
    const QString mainCaption =
        focus == QLatin1String("Say at 4444") ? QStringLiteral("Say") : focus;
    for (QPushButton* b : m_form->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == mainCaption)
            mainTarget = b;
    const bool inMain = mainTarget != nullptr;
    const bool releaseElsewhere = arrival == Arrival::ReleaseElsewhere;

    Script script;
    std::function<QWindow*()> upWindow;
    if (inMain) {
        if (releaseElsewhere) {
            // The help window open behind the main window, for the key to come up in.
            button("helpButton")->click();
            QVERIFY(m_form->helpWindow() && QTest::qWaitForWindowActive(m_form->helpWindow()));
            m_form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_form));
            QPointer<ui::HelpWindow> help = m_form->helpWindow();
            upWindow = [help] { return help ? help->windowHandle() : nullptr; };
        }
        QPushButton* target = mainTarget;
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
    } else if (focus == QLatin1String("help's Kapat")) {
        button("helpButton")->click();
        QPointer<ui::HelpWindow> help = m_form->helpWindow();
        QVERIFY(help && QTest::qWaitForWindowActive(help));
        auto* helpClose = help->findChild<QPushButton*>(QStringLiteral("closeButton"));
        helpClose->setFocus();
        QCOMPARE(QApplication::focusWidget(), helpClose);
    } else {
        // A box opened with the mouse: "Sil" asks, "Say" at 4444 congratulates.
        // As a click with the mouse, which also gives the button the focus.
        script.act([button, completion] {
            QPushButton* opener = button(completion ? "sayButton" : "resetButton");
            opener->setFocus();
            opener->click();
        });
        script.waitFor(
            [] {
                QMessageBox* box = shownBox();
                return box && focusWindow() == box->windowHandle() &&
                       QApplication::activeWindow() == box;
            },
            QStringLiteral("the box"));
        script.act([focus] {
            QMessageBox* box = shownBox();
            if (focus == QStringLiteral("Hayır"))
                box->button(QMessageBox::No)->setFocus();
        });
    }
    if (!inMain && releaseElsewhere) {
        QPointer<ui::MainWindow> main = m_form;
        upWindow = [main] { return main ? main->windowHandle() : nullptr; };
    }
    QString focused;
    script.act([&focused] {
        if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()))
            focused = b->text();
    });

    // The key goes down just after the wrap.
    if (wraps)
        script.act([this, wrap] { m_clock.moveTo(wrap + 20); });
    Outcome seenBeforeUp;
    type(script, key, arrival, upWindow, &seenBeforeUp);

    Outcome seen;
    script.act([this, &seen] { seen = outcome(); });
    // Whatever is left up is answered, so that the box's loop ends.
    script.act([] {
        if (QMessageBox* box = shownBox())
            box->button(box->buttons().size() > 1 ? QMessageBox::No : QMessageBox::Ok)->click();
    });
    script.start();
    QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 120000);
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
    QString caption = focus;
    if (focus == QLatin1String("help's Kapat"))
        caption = QStringLiteral("Kapat");
    else if (focus == QLatin1String("Say at 4444"))
        caption = QStringLiteral("Say");
    QCOMPARE(focused.remove(QLatin1Char('&')), caption);
    QCOMPARE(seenBeforeUp, beforeUp);
    QCOMPARE(seen, expected);
}

void TestHeldKeys::helpWindow_heldSpaceTypesOn_data() {
    QTest::addColumn<bool>("flagged");
    QTest::newRow("Windows repeats") << true;
    QTest::newRow("X11 pairs") << false;
}

// Space held in the editable help box types a space for each repeat, as
// any held letter does: it presses no button there.
void TestHeldKeys::helpWindow_heldSpaceTypesOn() {
    QFETCH(bool, flagged);
    ui::MainWindow* form = openMain("500\r\n");
    QVERIFY(form);
    form->findChild<QPushButton*>(QStringLiteral("helpButton"))->click();
    QPointer<ui::HelpWindow> help = form->helpWindow();
    QVERIFY(help && QTest::qWaitForWindowActive(help));
    auto* f2 = help->findChild<QPlainTextEdit*>(QStringLiteral("troubleBox"));
    f2->setFocus();
    f2->moveCursor(QTextCursor::End);
    const QString before = f2->toPlainText();

    const quint64 start = m_clock.now();
    QWindow* window = help->windowHandle();
    sendKey(window, QEvent::KeyPress, Qt::Key_Space, false, start);
    for (quint64 at = 660; at < 660 + 5 * 40; at += 40) {
        sendKey(window, QEvent::KeyRelease, Qt::Key_Space, flagged, start + at);
        sendKey(window, QEvent::KeyPress, Qt::Key_Space, flagged, start + at);
    }
    sendKey(window, QEvent::KeyRelease, Qt::Key_Space, false, start + 900);
    m_clock.advance(900);
    // Nothing more is typed once the key is up.
    QVERIFY(letTimersDueWithin(100));
    QCOMPARE(f2->toPlainText(), before + QString(6, QLatin1Char(' ')));
    QVERIFY(help && help->isVisible());
}

void TestHeldKeys::helpWindow_earlierPressDoesNotClose_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

// A key goes down in the help window and comes up in the main window; the
// next press, on "Yardım", raises the help window and comes up there.
void TestHeldKeys::helpWindow_earlierPressDoesNotClose() {
    QFETCH(int, key);
    ui::MainWindow* form = openMain("500\r\n");
    QVERIFY(form);
    auto* yardim = form->findChild<QPushButton*>(QStringLiteral("helpButton"));
    yardim->click();
    QPointer<ui::HelpWindow> help = form->helpWindow();
    QVERIFY(help && QTest::qWaitForWindowActive(help));

    const quint64 start = m_clock.now();
    sendKey(help->windowHandle(), QEvent::KeyPress, key, false, start);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    sendKey(form->windowHandle(), QEvent::KeyRelease, key, false, start + 400);
    QVERIFY(help && help->isVisible());

    yardim->setFocus();
    sendKey(form->windowHandle(), QEvent::KeyPress, key, false, start + 900);
    QVERIFY(help && QTest::qWaitForWindowActive(help));
    sendKey(help->windowHandle(), QEvent::KeyRelease, key, false, start + 1000);
    m_clock.advance(1000);
    // The release would act once held back for a moment: it does not.
    QVERIFY(letTimersDueWithin(300));
    QVERIFY(help && help->isVisible());
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("countBox"))->text(),
             QStringLiteral("500"));
}

void TestHeldKeys::keysTypedWhileBusy_leaveTheBoxOpen_data() {
    QTest::addColumn<int>("key");
    // While the count was saved, or while its box was being made.
    QTest::addColumn<bool>("makingTheBox");
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    // Alt+F4 reaches no window as a key: the system makes a close of it,
    // which the box gets later, when other keys may have come.
    if (systemkeys::available())
        QTest::newRow("Alt+F4 while the box was being made") << int(Qt::Key_F4) << true;
}

// Keys typed while a count is being saved reach the program only when the
// save is done, by when its error box may be up: they were typed before the
// box showed, and do not answer it.
void TestHeldKeys::keysTypedWhileBusy_leaveTheBoxOpen() {
    QFETCH(int, key);
    QFETCH(bool, makingTheBox);
    // The file cannot be written: the count shows the error box.
    ui::MainWindow* form = openMain("101\r\n", true);
    QVERIFY(form);
    QWidget* countBox = form->findChild<QWidget*>(QStringLiteral("countBox"));
    countBox->setFocus();

    // The count's press keeps the program busy for 400 ms before it counts,
    // as a save waiting for another program's hold on the file does; or
    // the box takes 400 ms to show.
    struct Busy : QObject {
        bool makingTheBox = false;
        QObject* busyOn = nullptr; // the widget whose key press keeps it busy
        quint64 makingSince = 0;   // on the system's key clock
        bool closeCame = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            const bool box = qobject_cast<QMessageBox*>(watched) != nullptr;
            if (event->type() == QEvent::KeyPress && !makingTheBox && watched == busyOn) {
                QThread::msleep(400);
            } else if (event->type() == QEvent::Show && box && makingTheBox) {
                makingSince = systemkeys::now();
                QThread::msleep(400);
            } else if (event->type() == QEvent::Close && watched->isWindowType()) {
                closeCame = true;
            }
            return false;
        }
    } busy;
    busy.makingTheBox = makingTheBox;
    busy.busyOn = countBox;
    // Seen before the program's keyboard, made earlier.
    qApp->installEventFilter(&busy);
    // The keys typed here on the clock of the system's own.
    if (makingTheBox)
        m_clock.moveTo(systemkeys::now());

    Script script;
    auto start = std::make_shared<quint64>();
    script.act([this, start] {
        *start = m_clock.now();
        sendKey(focusWindow(), QEvent::KeyPress, Qt::Key_Return, false, *start);
    });
    bool stillOpen = false;
    script.waitFor([] { return shownBox() && focusWindow() == shownBox()->windowHandle(); },
                   QStringLiteral("the error box"));
    bool typed = true;
    if (makingTheBox) {
        // Typed through the system 100 ms into the box's making: the
        // system closes the box once it is up.
        script.act([this, start, &busy, &typed] {
            sendKey(focusWindow(), QEvent::KeyRelease, Qt::Key_Return, false, *start + 100);
            typed = systemkeys::typeAltF4(busy.makingSince + 100);
        });
        script.waitFor([&typed, &busy] { return !typed || busy.closeCame; },
                       QStringLiteral("the close that Alt+F4 makes"));
    } else {
        script.act([this, start, key, &busy] {
            busy.busyOn = nullptr;
            // Typed while the program was busy: the count's Enter came up at
            // 100 ms, this key went down at 200 ms and up at 300 ms.
            sendKey(focusWindow(), QEvent::KeyRelease, Qt::Key_Return, false, *start + 100);
            sendKey(focusWindow(), QEvent::KeyPress, key, false, *start + 200);
            sendKey(focusWindow(), QEvent::KeyRelease, key, false, *start + 300);
            m_clock.advance(300);
        });
    }
    // A release held back for a moment would have acted before this step,
    // which falls due later; so would the close: the box is still up.
    script.act([] {}, 300);
    script.act([&stillOpen, &busy] {
        stillOpen = shownBox() != nullptr;
        qApp->removeEventFilter(&busy);
    });
    // A key typed once the box is up answers it.
    script.act([this] {
        const quint64 now = m_clock.now();
        sendKey(focusWindow(), QEvent::KeyPress, Qt::Key_Return, false, now);
        sendKey(focusWindow(), QEvent::KeyRelease, Qt::Key_Return, false, now + 80);
        m_clock.advance(80);
    });
    script.waitFor([] { return !shownBox(); }, QStringLiteral("the new Enter to close the box"));
    bool closedByNewKey = false;
    script.act([&closedByNewKey] {
        closedByNewKey = !shownBox();
        if (QMessageBox* box = shownBox())
            box->button(QMessageBox::Ok)->click();
    });
    script.start();
    QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 120000);
    QVERIFY(typed);
    // The box still up is what this test is about; a failure to come to
    // that point says why.
    QVERIFY2(stillOpen, qPrintable(QStringLiteral("the box was gone after the keys typed while "
                                                  "the program was busy. ") +
                                   script.failure()));
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
    QVERIFY(closedByNewKey);
    QCOMPARE(readBytes(m_path), QByteArray("101\r\n"));
    QVERIFY(m_form && m_form->isVisible());
}

QTEST_MAIN(TestHeldKeys)
#include "tst_heldkeys.moc"
