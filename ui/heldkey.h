#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QKeyEvent;
class QWindow;

namespace ui {

// One physical press of a key that presses buttons (Enter, the keypad's
// Enter, Space on a button; in a message box every key but Tab and the
// modifiers) acts
// at most once, and only in the window that saw it go down:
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
class HeldKeys : public QObject {
  public:
    // Installs the one filter of the application; every window calls it.
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit HeldKeys(QObject* parent);
    // True when the event is kept from the window.
    bool keyEvent(QWindow* window, QKeyEvent* key);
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
        // The time of a release that came without a press.
        quint64 strayUp = 0;
    };
    Release m_pending;
    QTimer m_settle;
    // A release handed on by settle(), let through once.
    const QEvent* m_handingOn = nullptr;

    // The last key event's stamp and the moment it came.
    quint64 m_lastStamp = 0;
    QElapsedTimer m_sinceLastStamp;
};

// Enter or the keypad's Enter.
bool isEnterKey(const QKeyEvent* key);

// Starts keeping what currentInputTime() needs.
void watchInputTimes();
// For a close: the time of the Alt+F4 that made it, on the key events'
// clock, once; 0 where the system does not tell, or for another close.
quint64 currentInputTime();
// Drops the keys typed while the program was busy and not yet read, so that
// none of them answers the box that is about to open (Alt+F4 among them,
// which the system would make a close of that box).
void dropKeysTypedMeanwhile();

} // namespace ui
