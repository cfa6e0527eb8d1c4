// The count on the screen before the disk: Enter on MainWindow to the new count
// painted in countBox, with every sync of the count folder slowed, against the
// same with no slowing. Runs under the fault-injecting preload, which reads
// DORVENYA_SYNC_DELAY_MS at every sync: the presses alternate between the
// two in one process, so that drift falls on both alike, at a steady pace.
//
//   LD_PRELOAD=libfaultinject.so DORVENYA_FAULT_DIR=FOLDER bench_paintfirst FOLDER PRESSES DELAY_MS
//
// Prints medians and their ratio.

#include "countwindow.h"
#include "keyboard.h"
#include "mainwindow.h"
#include "measure.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

[[noreturn]] void die(const char* message) {
    std::fprintf(stderr, "bench_paintfirst: %s\n", message);
    std::exit(1);
}

// Notes when countBox's paint has ended: it paints the box itself and stops the
// event there. The window system gets the painted box in the same call,
// before the save goes on (tests/e2e/paintfirst.sh grabs it from the X
// server inside the first sync).
class PaintEnd : public QObject {
  public:
    bool painted = false;
    Clock::time_point at;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return QObject::eventFilter(watched, event);
        watched->event(event);
        if (!painted) {
            painted = true;
            at = Clock::now();
        }
        return true;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::Keyboard keyboard;
    const QStringList args = app.arguments();
    if (args.size() != 4)
        die("usage: bench_paintfirst FOLDER PRESSES DELAY_MS");
    const QString folder = QDir(args.at(1)).absolutePath();
    const int presses = args.at(2).toInt();
    const QByteArray delay = args.at(3).toLatin1();
    if (presses < 1 || 2 * presses >= 4444)
        die("PRESSES must be between 1 and 2221");
    if (!qEnvironmentVariableIsSet("LD_PRELOAD") ||
        !qEnvironmentVariableIsSet("DORVENYA_FAULT_DIR"))
        die("run under the fault-injecting preload, with DORVENYA_FAULT_DIR set to FOLDER");

    const char* error = nullptr;
    const bench::CountWindow window = bench::openOnNewCount(folder, &error);
    if (!window.mainWindow)
        die(error);
    const QString& countPath = window.countPath;
    ui::MainWindow* mainWindow = window.mainWindow;
    QLineEdit* countBox = window.countBox;
    PaintEnd paint;
    countBox->installEventFilter(&paint);
    QCoreApplication::processEvents();

    // Longer than a slowed save: its file sync and its folder sync.
    const double pace = 2 * delay.toDouble() + 200;
    std::vector<double> slow, fast;
    int count = 0;
    auto press = [&](bool slowed) {
        qputenv("DORVENYA_SYNC_DELAY_MS", slowed ? delay : QByteArray("0"));
        paint.painted = false;
        const auto t0 = Clock::now();
        QTest::keyClick(countBox, Qt::Key_Return);
        while (!paint.painted)
            QCoreApplication::processEvents();
        (slowed ? slow : fast).push_back(ms(t0, paint.at));
        ++count;
        // Every press comes at the same pace, as a user's do, so that each
        // starts from a process that has been idle as long: a slowed save
        // sleeps, and an idle process paints a little slower after it.
        QCoreApplication::processEvents();
        const double left = pace - ms(t0, Clock::now());
        if (left > 0)
            QThread::usleep(static_cast<unsigned long>(left * 1000));
    };
    for (int i = 0; i < presses; ++i) {
        press(i % 2 == 0);
        press(i % 2 != 0);
    }

    QFile saved(countPath);
    if (countBox->text() != QString::number(count) || !saved.open(QIODevice::ReadOnly) ||
        saved.readAll() != QByteArray::number(count) + "\r\n")
        die("the presses did not all count and save");

    const double s = median(slow), f = median(fast);
    std::printf("paintfirst presses %d each; median ms from Enter to the new count painted: "
                "syncs slowed to %s ms %.3f, not slowed %.3f; ratio %.3f\n",
                presses, delay.constData(), s, f, s / f);
    mainWindow->close();
    return 0;
}
