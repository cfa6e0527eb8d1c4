#pragma once

#include <QWidget>

#include <filesystem>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {

// The help window: four boxes of fixed help texts and a close button.
// Modeless and without an owner; closing it destroys it, so the next show
// builds it and fills its boxes anew.
class HelpWindow : public QWidget {
  public:
    // countFilePath: the count file, whose folder the usage text names.
    explicit HelpWindow(const std::filesystem::path& countFilePath);

  private:
    QPlainTextEdit* m_instructionsBox;
    QPushButton* m_closeButton;
    QPlainTextEdit* m_troubleBox;
    QPlainTextEdit* m_readingRulesBox;
    QLineEdit* m_contactLine;
};

} // namespace ui
