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
class Form2 : public QWidget {
  public:
    // countFilePath: the count file, whose folder the usage text names.
    explicit Form2(const std::filesystem::path& countFilePath);

  private:
    QPlainTextEdit* m_f1;
    QPushButton* m_kapat2;
    QPlainTextEdit* m_f2;
    QPlainTextEdit* m_okuma;
    QLineEdit* m_iletisim;
};

} // namespace ui
