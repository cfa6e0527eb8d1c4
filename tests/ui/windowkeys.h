#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Keys as the window system gives them: to a window, which hands them to its
// focused widget, stamped on a clock that goes on with the real one. It
// starts after the application, as near as may be to Qt's own clock for
// events that come with no stamp (QTest's), which some tests mix with these.
class KeyClock {
  public:
    KeyClock() { m_real.start(); }
    quint64 now() const { return 1 + quint64(m_real.elapsed()) + m_ahead; }
    // Moves the clock ahead by the length of a hold the test played at once.
    void advance(quint64 ms) { m_ahead += ms; }
    // Moves the clock ahead to time, as an X server's clock that has run for
    // weeks; the stamps keep its low 32 bits (sendWindowKey).
    void moveTo(quint64 time) {
        if (time > now())
            m_ahead += time - now();
    }

  private:
    QElapsedTimer m_real;
    quint64 m_ahead = 0;
};

inline void sendWindowKey(QWindow* window, QEvent::Type type, int key, bool autoRepeat,
                          quint64 time, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!window)
        return;
    if (key == Qt::Key_Enter)
        modifiers |= Qt::KeypadModifier;
    QString text;
    if (key == Qt::Key_Space)
        text = QStringLiteral(" ");
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = QStringLiteral("\r");
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    // Window systems stamp keys with a 32-bit count of milliseconds that
    // wraps after about 49.7 days.
    event.setTimestamp(quint32(time));
    QApplication::sendEvent(window, &event);
}

// Runs the event loop until a timer of ms has fired. Qt fires timers in the
// order they fall due, so every timer due before it (a key's release held
// back for a moment) has fired too, however loaded the machine. Only for
// showing that something does NOT happen; what does happen is waited for.
[[nodiscard]] inline bool letTimersDueWithin(int ms) {
    QObject context;
    bool passed = false;
    QTimer::singleShot(ms, &context, [&passed] { passed = true; });
    return QTest::qWaitFor([&passed] { return passed; }, ms + 60000);
}
