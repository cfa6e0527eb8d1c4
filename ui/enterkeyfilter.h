#pragma once

#include "heldkey.h"

#include <QObject>
#include <QPointer>

class QPushButton;
class QWidget;

namespace ui {

// Gives a plain window the Enter key of a dialog: Enter clicks the push
// button that has the focus, or else the window's default button. In an
// editable multi-line box Ctrl+Enter types a line break instead. The keys
// come through HeldKeys, which it installs: one press and one release for
// each time the key goes down.
class EnterKeyFilter : public QObject {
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

    // defaultButton may be null: Enter then presses only a focused button.
    EnterKeyFilter(QWidget* window, QPushButton* defaultButton, Click click = Click::OnPress);

    // Watches the window and every widget inside it.
    void watchAll();
    void watch(QWidget* widget);

    // A click with the mouse never leaves Enter with a push button other
    // than the default one: those take the focus by Tab only, and a click on
    // one of them sends the focus from a button that Tab left it on to home.
    // A button reached with Tab still answers Enter.
    void clicksLeaveEnterAt(QWidget* home);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void clickButton();
    void mousePressed(QObject* watched);

    QWidget* m_window;
    QPointer<QPushButton> m_defaultButton;
    Click m_click;
    QPointer<QWidget> m_home;
    // A new press of Enter in this window waits for its release.
    bool m_pressed = false;
};

} // namespace ui
