// The program's start, ending at the first paint of MainWindow: the start-up
// figure and the peak memory of the program. The start is ui/main.cpp itself,
// compiled in below under another name, so that the benchmark cannot measure
// another start than the program's; all this file adds is the end at the
// first paint.

#include "firstpaint.h"
#include "mainwindow.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Waits, application-wide, for MainWindow to be shown, then leaves the rest to the
// first-paint filter on that window, and goes.
class MainWindowShown : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* mainWindow = dynamic_cast<ui::MainWindow*>(watched)) {
                QCoreApplication::instance()->removeEventFilter(this);
                deleteLater();
                bench::exitAfterFirstPaint(mainWindow);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs inside the QApplication constructor of the program's own main.
void watchForMainWindow() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new MainWindowShown(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForMainWindow)

#define main programMain
#include "../ui/main.cpp"
#undef main

int main(int argc, char* argv[]) {
    return programMain(argc, argv);
}
