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

class HelpWindow;
class PictureBox;

// The main window: the count in countBox, the author's name in authorLine, the three
// pictures of the prayer and four buttons. The count itself lives only in
// countBox's text; the counter operations read and write it through CounterView.
class MainWindow : public QWidget, public counter::CounterView {
  public:
    // countFilePath: where the count is saved; messageBoxes answer the
    // completion message, the reset question and the error report.
    explicit MainWindow(
        const std::filesystem::path& countFilePath,
        std::shared_ptr<MessageBoxes> messageBoxes = std::make_shared<QtMessageBoxes>(),
        const QLocale& locale = QLocale::system());
    ~MainWindow() override;

    // The help window, while one exists.
    HelpWindow* helpWindow() const;

    // Shown, restored if minimised, raised and activated: a second start on
    // the same count file asks for it.
    void comeForward();

    QString countText() const override;
    void setCountText(const QString& text) override;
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
    QLineEdit* m_countBox;
    QPushButton* m_sayButton;
    QPushButton* m_resetButton;
    QPushButton* m_closeButton;
    PictureBox* m_arabicPicture;
    PictureBox* m_readingPicture;
    PictureBox* m_basmalaPicture;
    QPushButton* m_helpButton;
    QLineEdit* m_authorLine;
    QPointer<HelpWindow> m_help;
    counter::CounterOperations m_operations;
};

} // namespace ui
