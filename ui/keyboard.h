#pragma once

#include "nativekeys.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QKeyEvent;
class QPushButton;
class QWidget;
class QWindow;

namespace ui {

// The program's keyboard, made once, after the application and before any
// window, in main() and in the tests: the one filter of the application's
// keys and the system's own filters. Everything a key does in a window
// other than type is decided here.
//
// One physical press of a key that presses buttons (Enter, the keypad's
// Enter, Space on a button; in a message box every key but Tab and the
// modifiers) acts at most once, and only in the window that saw it go down:
// - its repeats never reach a widget. Qt flags Windows' repeats. An X
//   server sends a release and a press for each, which Qt flags only when
//   both have arrived by the time it reads the release, so a release is held
//   back for a moment: a press of the same key at (nearly) the same time
//   makes the pair a repeat; otherwise the release is handed on.
// - a release reaches only the window its press went down in;
// - a press stamped before its window showed (typed while the program was
//   busy, delivered later) does not act there, nor do its repeats or release.
// Keys are taken as the window system hands them to a window, before any
// widget sees them.
//
// Enter in a window follows the rule the window states with setEnterRule():
// it clicks the push button that has the focus, or else the window's
// button. In an editable multi-line box Ctrl+Enter types a line break instead.
class Keyboard : public QObject {
  public:
    enum class Click {
        // At once: a window that stays open, where each press counts.
        OnPress,
        // When the key comes up again, for a window that Enter closes: closed
        // on the press, it would leave the key's release to the window below,
        // and Qt on Windows takes a press whose release it missed for a key
        // still held, so the next press there would come as a repeat.
        OnRelease,
    };

    Keyboard();
    ~Keyboard() override;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // What Enter presses in window: button (may be null: then only a
    // focused push button), at the press or at the release. With clickHome,
    // a click with the mouse never leaves Enter with another push button:
    // those take the focus by Tab only, and a click on one of them sends the
    // focus from a button that Tab left it on to clickHome. A button reached
    // with Tab still answers Enter.
    static void setEnterRule(QWidget* window, QPushButton* button, Click click,
                             QWidget* clickHome = nullptr);

    // Drops the keys typed while the program was busy and not yet read, so
    // that none of them answers the box that is about to open (Alt+F4 among
    // them, which the system would make a close of that box).
    static void dropKeysTypedMeanwhile();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // True when the event is kept from the window.
    bool keyEvent(QWindow* window, QKeyEvent* key);
    // Enter as the widget's window has it; true when it is taken.
    bool enterKey(QWidget* widget, QKeyEvent* key);
    void mousePressed(QWidget* widget);
    // The held-back release was the key coming up.
    void settle();
    // Now, on the clock of the key events' time stamps.
    quint64 eventClockNow() const;
    bool shownAfter(const QWindow* window, quint64 time) const;

    struct Key {
        bool down = false;
        // Where it went down, and may act; null when it may act nowhere.
        QPointer<QWindow> window;
        // The time of a release that came without a press.
        quint64 strayUp = 0;
    };
    QHash<int, Key> m_keys;

    struct Release {
        int key = 0;
        quint64 time = 0;
        std::unique_ptr<QKeyEvent> event;
        QPointer<QWindow> window;
    };
    Release m_pending;
    QTimer m_settle;
    // A release handed on by settle(), let through once.
    const QEvent* m_handingOn = nullptr;

    // The last key event's stamp and the moment it came.
    quint64 m_lastStamp = 0;
    QElapsedTimer m_sinceLastStamp;

    NativeKeys m_native;
};

} // namespace ui
