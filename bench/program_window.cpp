// The program's start, ending at the first paint of Form1: the start-up
// figure and the peak memory of the program. The start is ui/main.cpp itself,
// compiled in below under another name, so that the benchmark cannot measure
// another start than the program's; all this file adds is the end at the
// first paint.

#include "firstpaint.h"
#include "form1.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Waits, application-wide, for Form1 to be shown, then leaves the rest to the
// first-paint filter on that window, and goes.
class Form1Shown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* form1 = dynamic_cast<ui::Form1*>(watched)) {
                QCoreApplication::instance()->removeEventFilter(this);
                deleteLater();
                bench::exitAfterFirstPaint(form1);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs inside the QApplication constructor of the program's own main.
void watchForForm1()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new Form1Shown(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForForm1)

#define main programMain
#include "../ui/main.cpp"
#undef main

int main(int argc, char* argv[])
{
    return programMain(argc, argv);
}
