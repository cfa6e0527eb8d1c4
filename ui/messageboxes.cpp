#include "messageboxes.h"

#include "heldkey.h"

#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// A held Enter that opened a box must not answer it as well: the reset
// question would be answered "Evet" by the key's auto-repeat alone.
class DropHeldEnter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            // Releases only teach it the time of the last one.
            if (m_held.isRepeat(static_cast<QKeyEvent*>(event)) &&
                event->type() == QEvent::KeyPress)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    HeldEnter m_held;
};

void prepare(QMessageBox& box, const QString& title, const QString& text) {
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
}

// Plain captions, as the message boxes have no icon either.
void captionOnly(QMessageBox& box) {
    const auto buttons = box.buttons();
    for (QAbstractButton* button : buttons)
        button->setIcon(QIcon());
}

void dropHeldEnter(QMessageBox& box) {
    auto* filter = new DropHeldEnter(&box);
    box.installEventFilter(filter);
    const auto children = box.findChildren<QWidget*>();
    for (QWidget* child : children)
        child->installEventFilter(filter);
}

} // namespace

QString alreadyRunningText(const QString& countFilePath) {
    return QStringLiteral("4.444 Dorvenya Duası bu sayaç dosyasıyla zaten açık, ama yanıt "
                          "vermiyor. Sayılar kaybolmasın diye ikinci kez açılmadı. Açık olanı "
                          "kapatıp yeniden deneyin.\n\nSayaç dosyası: %1")
        .arg(QDir::toNativeSeparators(countFilePath));
}

void QtMessageBoxes::showMessage(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(parent);
    prepare(box, title, text);
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
    box.setDefaultButton(QMessageBox::Ok);
    captionOnly(box);
    dropHeldEnter(box);
    box.exec();
}

bool QtMessageBoxes::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(parent);
    prepare(box, title, text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Evet"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Hayır"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    captionOnly(box);
    dropHeldEnter(box);
    return box.exec() == QMessageBox::Yes;
}

} // namespace ui
