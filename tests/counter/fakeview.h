#pragma once

#include "counterview.h"

#include <QString>
#include <QStringList>

// A main window stand-in: holds the count text, records every call in order
// and answers the reset question as told.
class FakeView : public counter::CounterView {
  public:
    QString text;
    bool answerYes = true;
    bool answerCloseYes = false; // the close question: Yes keeps the window
    QStringList events;
    QList<runtime::RuntimeError> reports;

    QString countText() const override { return text; }
    void setCountText(const QString& t) override {
        text = t;
        events << QStringLiteral("text:") + t;
    }
    void showCompletionMessage(const QString& title, const QString& prompt) override {
        events << QStringLiteral("completion:%1|%2").arg(title, prompt);
    }
    bool askResetQuestion(const QString& title, const QString& prompt) override {
        events << QStringLiteral("question:%1|%2").arg(title, prompt);
        return answerYes;
    }
    bool askCloseQuestion(const QString& title, const QString& prompt) override {
        events << QStringLiteral("close question:%1|%2").arg(title, prompt);
        return answerCloseYes;
    }
    void showErrorReport(const runtime::RuntimeError& error) override {
        reports << error;
        events << QStringLiteral("report:%1").arg(error.number);
    }
};
