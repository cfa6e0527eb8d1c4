#include "toplevel.h"

#include <QIcon>
#include <QPalette>
#include <QWidget>

namespace ui {

void setUpTopLevel(QWidget* window, const QString& name, const QString& caption,
                   const QColor& background) {
    window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    window->setWindowIcon(QIcon(QStringLiteral(":/icon.ico")));
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, background);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

} // namespace ui
