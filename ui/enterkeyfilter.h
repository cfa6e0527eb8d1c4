#pragma once

#include "heldkey.h"

#include <QObject>
#include <QPointer>

class QPushButton;
class QWidget;

namespace ui {

// Gives a plain window the Enter key of a dialog: Enter clicks the push
// button that has the focus, or else the window's default button. A held
// Enter counts once, so the key's auto-repeat presses are dropped. In an
// editable multi-line box Ctrl+Enter types a line break instead.
class EnterKeyFilter : public QObject {
  public:
    // defaultButton may be null: Enter then presses only a focused button.
    EnterKeyFilter(QWidget* window, QPushButton* defaultButton);

    // Watches the window and every widget inside it.
    void watchAll();
    void watch(QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* m_window;
    QPointer<QPushButton> m_defaultButton;
    HeldEnter m_held;
};

} // namespace ui
