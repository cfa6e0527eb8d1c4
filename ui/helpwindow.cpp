#include "helpwindow.h"

#include "fonts.h"
#include "helptexts.h"
#include "keyboard.h"
#include "toplevel.h"
#include "twips.h"
#include "windowfit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ui {

namespace {

const QColor lightPink(255, 192, 255);

QFont boxFont() {
    return sansSerifFont(8.25, QFont::Bold);
}

// The boxes take the window's pink as their ground and the system's window
// text colour for their text.
void colourBox(QWidget* box) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, lightPink);
    box->setPalette(pal);
}

QPlainTextEdit* multiLineBox(QWidget* parent, const QString& name, const QRect& geometry,
                             bool readOnly, bool framed, const QString& accessibleName) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFont(boxFont());
    colourBox(box);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WordWrap);
    box->setTabChangesFocus(true);
    if (!framed)
        box->setFrameShape(QFrame::NoFrame);
    if (readOnly) {
        box->setReadOnly(true);
        // Read-only still lets the user move the caret, select and copy.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    box->setAccessibleName(accessibleName);
    return box;
}

} // namespace

HelpWindow::HelpWindow(const std::filesystem::path& countFilePath) {
    setUpTopLevel(this, QStringLiteral("HelpWindow"), QStringLiteral("Yardım"), lightPink);
    resize(twipsSize(9630, 7290));

    m_instructionsBox = multiLineBox(this, QStringLiteral("instructionsBox"), twipsRect(240, 120, 9135, 3615), true, true,
                        QStringLiteral("Kullanım"));

    m_closeButton = new QPushButton(QStringLiteral("Kapat"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setGeometry(twipsRect(3840, 6720, 1455, 375));
    m_closeButton->setDefault(true);
    m_closeButton->setAccessibleName(QStringLiteral("Kapat"));
    m_closeButton->setAccessibleDescription(QStringLiteral("Yardım penceresini kapatır"));

    // troubleBox lies over the lower part of instructionsBox and reads as one more item of its list.
    m_troubleBox = multiLineBox(this, QStringLiteral("troubleBox"), twipsRect(360, 2760, 8895, 855), false, false,
                        QStringLiteral("Sorun giderme"));
    m_troubleBox->raise();

    m_readingRulesBox = multiLineBox(this, QStringLiteral("readingRulesBox"), twipsRect(240, 3960, 9135, 1935), true,
                           true, QStringLiteral("Okuma kuralları"));

    m_contactLine = new QLineEdit(this);
    m_contactLine->setObjectName(QStringLiteral("contactLine"));
    m_contactLine->setGeometry(twipsRect(240, 6120, 9135, 375));
    m_contactLine->setFont(boxFont());
    colourBox(m_contactLine);
    m_contactLine->setReadOnly(true);
    m_contactLine->setAlignment(Qt::AlignCenter);
    m_contactLine->setAccessibleName(QStringLiteral("İletişim"));

    setTabOrder(m_instructionsBox, m_closeButton);
    setTabOrder(m_closeButton, m_troubleBox);
    setTabOrder(m_troubleBox, m_readingRulesBox);
    setTabOrder(m_readingRulesBox, m_contactLine);

    // The load: the boxes are filled anew each time the window is built.
    m_instructionsBox->setPlainText(help::usageText(countFilePath));
    m_troubleBox->setPlainText(help::troubleText());
    m_readingRulesBox->setPlainText(help::readingRulesText());
    m_contactLine->setText(help::contactLine());
    m_contactLine->setCursorPosition(0);

    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    // Enter closes the window, when the key comes up.
    Keyboard::setEnterRule(this, m_closeButton, Keyboard::Click::OnRelease);
    m_instructionsBox->setFocus();

    fitToScreen(this, WindowFit::Placement::System);
}

} // namespace ui
