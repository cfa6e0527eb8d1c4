#pragma once

#include "runtimeerror.h"

#include <QString>

namespace counter {

// What the counter operations need of the main window. The main window
// implements it with its widgets and message boxes; tests with a fake.
class CounterView {
  public:
    virtual ~CounterView() = default;

    // The count lives only here: the count text the user sees.
    virtual QString countText() const = 0;
    virtual void setCountText(const QString& text) = 0;

    // Modal message with an OK button ("Tamam"), no icon.
    virtual void showCompletionMessage(const QString& title, const QString& prompt) = 0;
    // Modal Yes/No question ("Evet"/"Hayır"), Yes the default; true on Yes.
    virtual bool askResetQuestion(const QString& title, const QString& prompt) = 0;
    // Modal Yes/No question at close, Yes the default; true on Yes.
    virtual bool askCloseQuestion(const QString& title, const QString& prompt) = 0;
    // The default error report: modal, shows the number and the description.
    virtual void showErrorReport(const runtime::RuntimeError& error) = 0;
};

} // namespace counter
