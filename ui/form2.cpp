/*
 * Builds the help window: a light-pink top-level with three wrapped text boxes, a read-only
 * one-line box and a close button, each at a fixed rectangle. The helpers give every box the same
 * bold font and pink ground. The constructor creates the widgets, chains their tab order, fills
 * them from the help texts, wires the button, focuses the first box and only then fits the window
 * to the screen.
 */
#include "form2.h"

#include "enterkeyfilter.h"
#include "fonts.h"
#include "helptexts.h"
#include "toplevel.h"
#include "twips.h"
#include "windowfit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ui {

namespace {

// One colour serves as the window's ground and as the Base of every box.
const QColor lightPink(255, 192, 255);

QFont boxFont() {
    return sansSerifFont(8.25, QFont::Bold);
}

// The boxes take the window's pink as their ground and the system's window
// text colour for their text.
void colourBox(QWidget* box) {
    // Only Base is replaced in a copy of the box's palette, so the text colour stays the system's.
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
    // Tab leaves the box instead of typing a tab, so the setTabOrder chain below also works out of
    // text boxes.
    box->setTabChangesFocus(true);
    if (!framed)
        box->setFrameShape(QFrame::NoFrame);
    // F1 and okuma are built read-only; F2 is passed false and stays editable, though its text is
    // set anew with each build.
    if (readOnly) {
        box->setReadOnly(true);
        // Read-only still lets the user move the caret, select and copy.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    box->setAccessibleName(accessibleName);
    return box;
}

} // namespace

Form2::Form2(const std::filesystem::path& countFilePath) {
    setUpTopLevel(this, QStringLiteral("Form2"), QStringLiteral("Yardım"), lightPink);
    resize(twipsSize(9630, 7290));

    m_f1 = multiLineBox(this, QStringLiteral("F1"), twipsRect(240, 120, 9135, 3615), true, true,
                        QStringLiteral("Kullanım"));

    m_kapat2 = new QPushButton(QStringLiteral("Kapat"), this);
    m_kapat2->setObjectName(QStringLiteral("Kapat2"));
    m_kapat2->setGeometry(twipsRect(3840, 6720, 1455, 375));
    m_kapat2->setDefault(true);
    m_kapat2->setAccessibleName(QStringLiteral("Kapat"));
    m_kapat2->setAccessibleDescription(QStringLiteral("Yardım penceresini kapatır"));

    // F2 lies over the lower part of F1 and reads as one more item of its list.
    m_f2 = multiLineBox(this, QStringLiteral("F2"), twipsRect(360, 2760, 8895, 855), false, false,
                        QStringLiteral("Sorun giderme"));
    // F2 spans y 2760 to 3615 inside F1's 120 to 3735, and sits 120 in from each of F1's sides;
    // raise keeps it above F1 where they overlap.
    m_f2->raise();

    m_okuma = multiLineBox(this, QStringLiteral("okuma"), twipsRect(240, 3960, 9135, 1935), true,
                           true, QStringLiteral("Okuma kuralları"));

    m_iletisim = new QLineEdit(this);
    m_iletisim->setObjectName(QStringLiteral("iletisim"));
    m_iletisim->setGeometry(twipsRect(240, 6120, 9135, 375));
    m_iletisim->setFont(boxFont());
    colourBox(m_iletisim);
    m_iletisim->setReadOnly(true);
    m_iletisim->setAlignment(Qt::AlignCenter);
    m_iletisim->setAccessibleName(QStringLiteral("İletişim"));

    // Tab runs F1, Kapat, F2, okuma, iletisim, so the button comes second although it sits lowest.
    setTabOrder(m_f1, m_kapat2);
    setTabOrder(m_kapat2, m_f2);
    setTabOrder(m_f2, m_okuma);
    setTabOrder(m_okuma, m_iletisim);

    // The load: the boxes are filled anew each time the window is built.
    m_f1->setPlainText(help::usageText(countFilePath));
    m_f2->setPlainText(help::troubleText());
    m_okuma->setPlainText(help::readingRulesText());
    m_iletisim->setText(help::contactLine());
    // setText leaves the cursor at the end; moving it to 0 makes a line wider than the box show
    // its start.
    m_iletisim->setCursorPosition(0);

    connect(m_kapat2, &QPushButton::clicked, this, &QWidget::close);

    (new EnterKeyFilter(this, m_kapat2, EnterKeyFilter::Click::OnRelease))->watchAll();
    // Focus goes to F1 once every widget exists, so the first keys act on the usage text.
    m_f1->setFocus();

    // Fitting runs last, after the resize and after every child is placed.
    fitToScreen(this, WindowFit::Placement::System);
}

} // namespace ui
