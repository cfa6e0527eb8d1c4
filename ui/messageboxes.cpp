#include "messageboxes.h"

#include "keyboard.h"
#include "pathbreaks.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// A copy of the box's text (Ctrl+C on Windows, a selection elsewhere) is
// taken without the marks, so that a path pasted from it is the path. The
// system may tell of the copy later, within the box's own loop.
void copiesWithoutMarks(QMessageBox& box, const QString& given, const QString& shown) {
    const auto clean = [given, shown](QClipboard::Mode mode) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        QString text = clipboard->text(mode);
        // Only text with this box's marks in a path: what another program
        // copies meanwhile is left alone.
        if (!hasPathBreaks(text))
            return;
        clipboard->setText(
            text.contains(shown) ? text.replace(shown, given) : withoutPathBreaks(text), mode);
    };
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &box, clean);
}

void prepare(QMessageBox& box, const QString& title, const QString& text) {
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    const QString shown = withPathBreaks(text);
    box.setText(shown);
    if (shown != text) {
        // Read out as given.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setAccessibleName(text);
        copiesWithoutMarks(box, text, shown);
    }
}

// Plain captions, as the message boxes have no icon either.
void captionOnly(QMessageBox& box) {
    const auto buttons = box.buttons();
    for (QAbstractButton* button : buttons)
        button->setIcon(QIcon());
}

// Enter answers with the focused or the default button when it comes up
// again, so that the key's release stays in the box. A key held from
// before the box showed never reaches it (Keyboard).
void answerEnterOnRelease(QMessageBox& box) {
    Keyboard::setEnterRule(&box, box.defaultButton(), Keyboard::Click::OnRelease);
}

} // namespace

QString alreadyRunningText(const QString& countFilePath) {
    return QStringLiteral("4.444 Dorvenya Duası bu sayaç dosyasıyla zaten açık, ama yanıt "
                          "vermiyor. Sayılar kaybolmasın diye ikinci kez açılmadı. Açık olanı "
                          "kapatıp yeniden deneyin.\n\nSayaç dosyası: %1")
        .arg(QDir::toNativeSeparators(countFilePath));
}

QString unguardedText(const QString& folder) {
    return QStringLiteral("4.444 Dorvenya Duası, sayaç dosyasının yanına kilit dosyasını "
                          "koyamadı. Program açıldı ve sayıyor; ama bu sayaç dosyasıyla ikinci "
                          "kez açılırsa iki pencere aynı dosyaya sayar ve basışlar "
                          "kaybolabilir.\n\nKlasör: %1")
        .arg(QDir::toNativeSeparators(folder));
}

void QtMessageBoxes::showMessage(QWidget* parent, const QString& title, const QString& text) {
    Keyboard::dropKeysTypedMeanwhile();
    QMessageBox box(parent);
    prepare(box, title, text);
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
    box.setDefaultButton(QMessageBox::Ok);
    captionOnly(box);
    answerEnterOnRelease(box);
    box.exec();
}

bool QtMessageBoxes::askYesNo(QWidget* parent, const QString& title, const QString& text,
                              Answer wayOut) {
    Keyboard::dropKeysTypedMeanwhile();
    QMessageBox box(parent);
    prepare(box, title, text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // E and H answer, as on a Turkish system's own boxes.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Evet"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Hayır"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape, and through it the box's close and Alt+F4.
    box.setEscapeButton(wayOut == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    captionOnly(box);
    answerEnterOnRelease(box);
    return box.exec() == QMessageBox::Yes;
}

} // namespace ui
