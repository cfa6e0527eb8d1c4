// The floor for start-up and memory: the least a Qt Widgets program can show,
// an empty top-level window of the main window's size (544x557), centred.

#include "firstpaint.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(544, 557);
    if (const QScreen* screen = window->screen())
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                screen->availableGeometry()));
    bench::exitAfterFirstPaint(window);
    window->show();
    return app.exec();
}
