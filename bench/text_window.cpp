// A reference, not the floor: the floor window with one push button, so the
// start-up and memory that any text on screen costs (the font database,
// shaping and rasterising) can be told apart from the program's own.

#include "firstpaint.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(544, 557);
    new QPushButton(QStringLiteral("Say"), window);
    if (const QScreen* screen = window->screen())
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                screen->availableGeometry()));
    bench::exitAfterFirstPaint(window);
    window->show();
    return app.exec();
}
