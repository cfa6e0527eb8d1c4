#include "toplevel.h"

#include "storedimage.h"

#include <QIcon>
#include <QPalette>
#include <QWidget>

namespace ui {

namespace {

// The ICO's three images, stored decoded: reading the ICO itself would load
// the image plugins at every start.
QIcon windowIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        const QImage image = storedImage(QStringLiteral(":/icon-%1.ppm").arg(size));
        if (image.isNull())
            return QIcon(QStringLiteral(":/icon.ico"));
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

void setUpTopLevel(QWidget* window, const QString& name, const QString& caption,
                   const QColor& background) {
    window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    window->setWindowIcon(windowIcon());
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, background);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

} // namespace ui
