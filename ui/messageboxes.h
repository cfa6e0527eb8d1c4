#pragma once

#include <QString>

class QWidget;

namespace ui {

// The modal message boxes of the main window. The program uses
// QtMessageBoxes; tests pass an answering fake instead.
class MessageBoxes {
  public:
    enum class Answer { Yes, No };

    virtual ~MessageBoxes() = default;

    // An OK button ("Tamam") only, no icon. Returns when the user answers,
    // by any way out of the box.
    virtual void showMessage(QWidget* parent, const QString& title, const QString& text) = 0;
    // "Evet" and "Hayır", "Evet" the default, no icon. True on "Evet".
    // Every way out that is no button (Escape, the box's close, Alt+F4)
    // gives wayOut: the answer that loses nothing.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text,
                          Answer wayOut) = 0;
    // A question whose way out is "Hayır".
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) {
        return askYesNo(parent, title, text, Answer::No);
    }
};

// Shown by a second start when the program already running on the same count
// file does not answer; the second start then ends without counting.
QString alreadyRunningText(const QString& countFilePath);
// Shown once over the main window where no lock can be had beside the count
// file: the program counts, but a second start would count beside it.
QString unguardedText(const QString& folder);

class QtMessageBoxes : public MessageBoxes {
  public:
    using MessageBoxes::askYesNo;
    void showMessage(QWidget* parent, const QString& title, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text,
                  Answer wayOut) override;
};

} // namespace ui
