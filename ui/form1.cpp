#include "form1.h"

#include "countbox.h"
#include "countfile.h"
#include "enterkeyfilter.h"
#include "fonts.h"
#include "form2.h"
#include "picturebox.h"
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

QPushButton* button(QWidget* parent, const QString& name, const QString& caption,
                    const QRect& geometry, const QString& description) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setAccessibleName(caption);
    b->setAccessibleDescription(description);
    return b;
}

} // namespace

Form1::Form1(const std::filesystem::path& countFilePath, std::shared_ptr<MessageBoxes> messageBoxes,
             const QLocale& locale)
    : m_countFilePath(countFilePath), m_messageBoxes(std::move(messageBoxes)),
      m_operations(*this, countFilePath, locale) {
    setUpTopLevel(this, QStringLiteral("Form1"), QStringLiteral("4.444 Dorvenya Duası"), lightBlue);

    m_text1 = new CountBox(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(twipsRect(6600, 1080, 1455, 615));
    m_text1->setReadOnly(true);
    // Holds every first field the count file can give (one character at most
    // per byte): a line edit's own limit, 32767, would cut a long count
    // without a word and the next save would keep only the cut.
    m_text1->setMaxLength(int(counter::countfile::maxFieldBytes));
    m_text1->setAlignment(Qt::AlignCenter);
    {
        m_text1->setFont(sansSerifFont(24, QFont::Bold));
        QPalette textPal = m_text1->palette();
        textPal.setColor(QPalette::Text, QColor(255, 0, 0));
        m_text1->setPalette(textPal);
    }
    m_text1->setAccessibleName(QStringLiteral("Sayı"));
    m_text1->setAccessibleDescription(QStringLiteral("Okunan dua sayısı"));

    m_command2 = button(this, QStringLiteral("Command2"), QStringLiteral("Say"),
                        twipsRect(6600, 2160, 1455, 375), QStringLiteral("Bir okuma sayar"));
    m_command2->setDefault(true);
    m_command1 = button(this, QStringLiteral("Command1"), QStringLiteral("Sil"),
                        twipsRect(6600, 2760, 1455, 375), QStringLiteral("Sayıyı sıfırlar"));
    m_command3 = button(this, QStringLiteral("Command3"), QStringLiteral("Kapat"),
                        twipsRect(6600, 3960, 1455, 375), QStringLiteral("Programı kapatır"));

    m_picture1 = new PictureBox(QStringLiteral("Picture1"), QStringLiteral(":/arabic.jpg"),
                                QGuiApplication::palette().color(QPalette::Button), this);
    {
        // Picture1 sizes itself to its picture plus the frame.
        QRect geometry = twipsRect(240, 1320, 6120, 3660);
        if (!m_picture1->picture().isNull())
            geometry.setSize(m_picture1->sizeForPicture());
        m_picture1->setGeometry(geometry);
    }
    m_picture1->setAccessibleName(QStringLiteral("Duanın Arapçası"));
    m_picture1->setAccessibleDescription(prayer::arabicText());
    m_picture2 = new PictureBox(QStringLiteral("Picture2"), QStringLiteral(":/transliteration.jpg"),
                                titleTextWhite, this);
    m_picture2->setGeometry(twipsRect(240, 5160, 6135, 2655));
    m_picture2->setAccessibleName(QStringLiteral("Duanın Latin harfleriyle okunuşu"));
    m_picture2->setAccessibleDescription(prayer::transliterationText());
    m_picture3 = new PictureBox(QStringLiteral("Picture3"), QStringLiteral(":/basmala.jpg"),
                                titleTextWhite, this);
    m_picture3->setGeometry(twipsRect(240, 120, 6135, 1095));
    m_picture3->setAccessibleName(QStringLiteral("Besmele"));
    m_picture3->setAccessibleDescription(prayer::basmalaText());

    m_command4 =
        button(this, QStringLiteral("Command4"), QStringLiteral("Yardım"),
               twipsRect(6600, 3360, 1455, 375), QStringLiteral("Yardım penceresini açar"));

    m_text2 = new QLineEdit(QStringLiteral("Text2"), this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setGeometry(twipsRect(6480, 8040, 1575, 255));
    m_text2->setFrame(false);
    {
        m_text2->setFont(handwritingFont(8.25, QFont::Normal));
        QPalette textPal = m_text2->palette();
        textPal.setColor(QPalette::Base, lightBlue);
        m_text2->setPalette(textPal);
    }
    m_text2->setAccessibleName(QStringLiteral("Yazar"));

    setTabOrder(m_text1, m_command2);
    setTabOrder(m_command2, m_command1);
    setTabOrder(m_command1, m_command3);
    setTabOrder(m_command3, m_picture1);
    setTabOrder(m_picture1, m_picture2);
    setTabOrder(m_picture2, m_picture3);
    setTabOrder(m_picture3, m_command4);
    setTabOrder(m_command4, m_text2);

    connect(m_command2, &QPushButton::clicked, this, [this] { m_operations.countOperation(); });
    connect(m_command1, &QPushButton::clicked, this, [this] { m_operations.reset(); });
    connect(m_command3, &QPushButton::clicked, this, &QWidget::close);
    connect(m_command4, &QPushButton::clicked, this, &Form1::showHelp);

    auto* enterKey = new EnterKeyFilter(this, m_command2);
    enterKey->watchAll();
    // Once a question clicked open is answered, or the help window closed,
    // Enter counts again.
    enterKey->clicksLeaveEnterAt(m_text1);

    resize(twipsSize(8160, 8355));
    fitToScreen(this, WindowFit::Placement::Centred);
    m_text1->setFocus();

    // The load: author's name and the saved count, before the window shows.
    m_operations.startupLoad();
}

Form1::~Form1() = default;

Form2* Form1::helpWindow() const {
    return m_help;
}

void Form1::showHelp() {
    // One help window at most: made at first use, raised when it already exists.
    if (!m_help)
        m_help = new Form2(m_countFilePath);
    // A minimised help window comes back as it was, maximised or not.
    m_help->setWindowState(m_help->windowState() & ~Qt::WindowMinimized);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void Form1::comeForward() {
    // Restored as it was before it was minimised, maximised or not.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QString Form1::countText() const {
    return m_text1->text();
}

void Form1::setCountText(const QString& text) {
    m_text1->setText(text);
    // Painted and sent to the screen now, not when the event loop next runs:
    // the save that follows may wait long for the disk. repaint() processes
    // no events, so no other press can start inside this one.
    m_text1->repaint();
}

void Form1::setAuthorName(const QString& name) {
    m_text2->setText(name);
}

void Form1::showCompletionMessage(const QString& title, const QString& prompt) {
    m_messageBoxes->showMessage(this, title, prompt);
}

bool Form1::askResetQuestion(const QString& title, const QString& prompt) {
    // Closed without an answer, the count stays.
    return m_messageBoxes->askYesNo(this, title, prompt, MessageBoxes::Answer::No);
}

bool Form1::askCloseQuestion(const QString& title, const QString& prompt) {
    // "Evet" keeps the window open with its unsaved count: closing the
    // question without an answer must not close the window.
    return m_messageBoxes->askYesNo(this, title, prompt, MessageBoxes::Answer::Yes);
}

void Form1::closeEvent(QCloseEvent* event) {
    // A count on the screen that is not in the file is not dropped unasked.
    if (!m_operations.closing()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void Form1::showErrorReport(const runtime::RuntimeError& error) {
    m_messageBoxes->showMessage(this, runtime::errorReportTitle(), runtime::errorReportText(error));
}

} // namespace ui
