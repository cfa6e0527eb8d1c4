#pragma once

#include "messageboxes.h"

#include <QList>
#include <QString>

// Records every message box the main window asks for and answers the
// Yes/No question with a preset answer.
class FakeMessageBoxes : public ui::MessageBoxes {
  public:
    struct Call {
        QString kind; // "message" or "question"
        QString title;
        QString text;
    };

    using ui::MessageBoxes::askYesNo;
    void showMessage(QWidget*, const QString& title, const QString& text) override {
        calls.append({QStringLiteral("message"), title, text});
    }
    bool askYesNo(QWidget*, const QString& title, const QString& text, Answer) override {
        calls.append({QStringLiteral("question"), title, text});
        return answerYes;
    }

    QList<Call> calls;
    bool answerYes = false;
};
