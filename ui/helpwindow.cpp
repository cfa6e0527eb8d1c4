#include "helpwindow.h"

#include "fonts.h"
#include "helptexts.h"
#include "helpwindowlayout.h"
#include "keyboard.h"
#include "placement.h"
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

QPlainTextEdit* multiLineBox(QWidget* parent, const ControlRow& row, bool readOnly, bool framed) {
    auto* box = new QPlainTextEdit(parent);
    placeControl(box, row);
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
    return box;
}

} // namespace

HelpWindow::HelpWindow(const std::filesystem::path& countFilePath) {
    namespace layout = helpwindowlayout;
    setUpTopLevel(this, QString::fromUtf8(layout::window.name), QStringLiteral("Yardım"),
                  lightPink);
    resize(clientSize(layout::window));

    m_instructionsBox = multiLineBox(this, layout::instructionsBox, true, true);

    m_closeButton = new QPushButton(rowText(layout::closeButton.caption), this);
    placeControl(m_closeButton, layout::closeButton);
    m_closeButton->setDefault(true);

    // It lies over the lower part of the instructions and reads as one more item of their list.
    m_troubleBox = multiLineBox(this, layout::troubleBox, false, false);
    m_troubleBox->raise();

    m_readingRulesBox = multiLineBox(this, layout::readingRulesBox, true, true);

    m_contactLine = new QLineEdit(this);
    placeControl(m_contactLine, layout::contactLine);
    m_contactLine->setFont(boxFont());
    colourBox(m_contactLine);
    m_contactLine->setReadOnly(true);
    m_contactLine->setAlignment(Qt::AlignCenter);

    ui::setTabOrder(this, layout::window);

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

    fitToScreen(this, layout::window, WindowFit::Placement::System);
}

} // namespace ui
