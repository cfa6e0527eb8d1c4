#pragma once

#include "counteroperations.h"
#include "counterview.h"
#include "messageboxes.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>

class QLineEdit;
class QPushButton;

namespace ui {

class Form2;
class PictureBox;

// The main window: the count in Text1, the author's name in Text2, the three
// pictures of the prayer and four buttons. The count itself lives only in
// Text1's text; the counter operations read and write it through CounterView.
class Form1 : public QWidget, public counter::CounterView {
  public:
    // countFilePath: where the count is saved; messageBoxes answer the
    // completion message, the reset question and the error report.
    explicit Form1(const std::filesystem::path& countFilePath,
                   std::shared_ptr<MessageBoxes> messageBoxes = std::make_shared<QtMessageBoxes>(),
                   const QLocale& locale = QLocale::system());
    ~Form1() override;

    // The help window, while one exists.
    Form2* helpWindow() const;

    // Shown, restored if minimised, raised and activated: a second start on
    // the same count file asks for it.
    void comeForward();

    QString countText() const override;
    void setCountText(const QString& text) override;
    void setAuthorName(const QString& name) override;
    void showCompletionMessage(const QString& title, const QString& prompt) override;
    bool askResetQuestion(const QString& title, const QString& prompt) override;
    bool askCloseQuestion(const QString& title, const QString& prompt) override;
    void showErrorReport(const runtime::RuntimeError& error) override;

  protected:
    // Every way of closing: "Kapat", the close box, the system menu, Alt+F4.
    void closeEvent(QCloseEvent* event) override;

  private:
    void showHelp();

    std::filesystem::path m_countFilePath; // named by the help window
    std::shared_ptr<MessageBoxes> m_messageBoxes;
    QLineEdit* m_text1;
    QPushButton* m_command2;
    QPushButton* m_command1;
    QPushButton* m_command3;
    PictureBox* m_picture1;
    PictureBox* m_picture2;
    PictureBox* m_picture3;
    QPushButton* m_command4;
    QLineEdit* m_text2;
    QPointer<Form2> m_help;
    counter::CounterOperations m_operations;
};

} // namespace ui
