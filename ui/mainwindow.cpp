#include "mainwindow.h"

#include "countbox.h"
#include "countfile.h"
#include "fonts.h"
#include "helptexts.h"
#include "helpwindow.h"
#include "keyboard.h"
#include "mainwindowlayout.h"
#include "picturebox.h"
#include "placement.h"
#include "prayertexts.h"
#include "runtimeerror.h"
#include "toplevel.h"
#include "twips.h"
#include "windowfit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

namespace {

const QColor lightBlue(192, 192, 255);
// System colour 9, the text of an active title bar: white.
const QColor titleTextWhite(255, 255, 255);

QPushButton* button(QWidget* parent, const ControlRow& row) {
    auto* b = new QPushButton(rowText(row.caption), parent);
    placeControl(b, row);
    return b;
}

// Its accessible description is the text it shows.
PictureBox* picture(QWidget* parent, const ControlRow& row, const QString& imagePath,
                    const QColor& background, const QString& shownText) {
    auto* p = new PictureBox(QString::fromUtf8(row.name), imagePath, background, parent);
    placeControl(p, row);
    p->setAccessibleDescription(shownText);
    return p;
}

} // namespace

MainWindow::MainWindow(const std::filesystem::path& countFilePath,
                       std::shared_ptr<MessageBoxes> messageBoxes, const QLocale& locale)
    : m_countFilePath(countFilePath), m_messageBoxes(std::move(messageBoxes)),
      m_operations(*this, countFilePath, locale) {
    namespace layout = mainwindowlayout;
    setUpTopLevel(this, QString::fromUtf8(layout::window.name),
                  QStringLiteral("4.444 Dorvenya Duası"), lightBlue);

    m_countBox = new CountBox(this);
    placeControl(m_countBox, layout::countBox);
    m_countBox->setReadOnly(true);
    // Holds every first field the count file can give (one character at most
    // per byte): a line edit's own limit, 32767, would cut a long count
    // without a word and the next save would keep only the cut.
    m_countBox->setMaxLength(int(counter::countfile::maxFieldBytes));
    m_countBox->setAlignment(Qt::AlignCenter);
    {
        m_countBox->setFont(sansSerifFont(24, QFont::Bold));
        QPalette textPal = m_countBox->palette();
        textPal.setColor(QPalette::Text, QColor(255, 0, 0));
        m_countBox->setPalette(textPal);
    }

    m_sayButton = button(this, layout::sayButton);
    m_sayButton->setDefault(true);
    m_resetButton = button(this, layout::resetButton);
    m_closeButton = button(this, layout::closeButton);

    m_arabicPicture =
        picture(this, layout::arabicPicture, QStringLiteral(":/arabic.jpg"),
                QGuiApplication::palette().color(QPalette::Button), prayer::arabicText());
    // It sizes itself to its picture plus the frame.
    if (!m_arabicPicture->picture().isNull())
        m_arabicPicture->resize(m_arabicPicture->sizeForPicture());
    m_readingPicture =
        picture(this, layout::readingPicture, QStringLiteral(":/transliteration.jpg"),
                titleTextWhite, prayer::transliterationText());
    m_basmalaPicture = picture(this, layout::basmalaPicture, QStringLiteral(":/basmala.jpg"),
                               titleTextWhite, prayer::basmalaText());

    m_helpButton = button(this, layout::helpButton);

    m_authorLine = new QLineEdit(rowText(layout::authorLine.caption), this);
    placeControl(m_authorLine, layout::authorLine);
    m_authorLine->setFrame(false);
    {
        m_authorLine->setFont(handwritingFont(8.25, QFont::Normal));
        QPalette textPal = m_authorLine->palette();
        textPal.setColor(QPalette::Base, lightBlue);
        m_authorLine->setPalette(textPal);
    }

    ui::setTabOrder(this, layout::window);

    connect(m_sayButton, &QPushButton::clicked, this, [this] { m_operations.countOperation(); });
    connect(m_resetButton, &QPushButton::clicked, this, [this] { m_operations.reset(); });
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_helpButton, &QPushButton::clicked, this, &MainWindow::showHelp);

    // Enter counts at once, each press. Once a question clicked open is
    // answered, or the help window closed, Enter counts again.
    Keyboard::setEnterRule(this, m_sayButton, Keyboard::Click::OnPress, m_countBox);

    resize(clientSize(layout::window));
    fitToScreen(this, layout::window, WindowFit::Placement::Centred);
    m_countBox->setFocus();

    // The author's name, and the start-up load's saved count, before the window shows.
    m_authorLine->setText(QString::fromUtf8(help::authorName));
    m_operations.startupLoad();
}

MainWindow::~MainWindow() = default;

HelpWindow* MainWindow::helpWindow() const {
    return m_help;
}

void MainWindow::showHelp() {
    // One help window at most: made at first use, raised when it already exists.
    if (!m_help)
        m_help = new HelpWindow(m_countFilePath);
    // A minimised help window comes back as it was, maximised or not.
    m_help->setWindowState(m_help->windowState() & ~Qt::WindowMinimized);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void MainWindow::comeForward() {
    // Restored as it was before it was minimised, maximised or not.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QString MainWindow::countText() const {
    return m_countBox->text();
}

void MainWindow::setCountText(const QString& text) {
    m_countBox->setText(text);
    // Painted and sent to the screen now, not when the event loop next runs:
    // the save that follows may wait long for the disk. repaint() processes
    // no events, so no other press can start inside this one.
    m_countBox->repaint();
}

void MainWindow::showCompletionMessage(const QString& title, const QString& prompt) {
    m_messageBoxes->showMessage(this, title, prompt);
}

bool MainWindow::askResetQuestion(const QString& title, const QString& prompt) {
    // Closed without an answer, the count stays.
    return m_messageBoxes->askYesNo(this, title, prompt, MessageBoxes::Answer::No);
}

bool MainWindow::askCloseQuestion(const QString& title, const QString& prompt) {
    // "Evet" keeps the window open with its unsaved count: closing the
    // question without an answer must not close the window.
    return m_messageBoxes->askYesNo(this, title, prompt, MessageBoxes::Answer::Yes);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A count on the screen that is not in the file is not dropped unasked.
    if (!m_operations.closing()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::showErrorReport(const runtime::RuntimeError& error) {
    m_messageBoxes->showMessage(this, runtime::errorReportTitle(), runtime::errorReportText(error));
}

} // namespace ui
