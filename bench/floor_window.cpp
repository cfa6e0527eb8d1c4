// The floor for start-up and memory: the least a Qt Widgets program can show,
// an empty top-level window of the main window's size (544x557), centred.
//
// Built a second time with BENCH_ONE_BUTTON as a reference, not a floor: the
// same window with one push button, so the start-up and memory that any text
// on screen costs (the font database, shaping and rasterising) can be told
// apart from the program's own.

#include "firstpaint.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#ifdef BENCH_ONE_BUTTON
#include <QPushButton>
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(544, 557);
#ifdef BENCH_ONE_BUTTON
    new QPushButton(QStringLiteral("Say"), window);
#endif
    if (const QScreen* screen = window->screen())
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                screen->availableGeometry()));
    bench::exitAfterFirstPaint(window);
    window->show();
    return app.exec();
}
