// One count: Enter on MainWindow to the new count painted in countBox and the count
// file saved, against the floor of the same atomic save in plain system
// calls. Runs on Qt's offscreen platform; the files live on the real disk.
//
//   bench_count FOLDER PRESSES
//
// Each press is interleaved with one floor save without and one with the
// folder sync (the program syncs the folder too). Prints medians and ratios.

#include "countwindow.h"
#include "keyboard.h"
#include "mainwindow.h"
#include "measure.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

[[noreturn]] void die(const char* message) {
    std::fprintf(stderr, "bench_count: %s\n", message);
    std::exit(1);
}

// The floor: write a temporary file, flush it to disk, rename it over the
// old one; with syncFolder, also flush the folder so the rename is durable.
void floorSave(const QByteArray& folder, const QByteArray& content, bool syncFolder) {
    const QByteArray tmp = folder + "/floor.txt.new";
    const QByteArray target = folder + "/floor.txt";
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size() ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.constData(), target.constData()) != 0)
        die("floor save failed");
    if (syncFolder) {
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0)
            die("floor folder sync failed");
    }
}

// Tells when countBox has been painted since the last reset().
class PaintWatch : public QObject {
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::Keyboard keyboard;
    const QStringList args = app.arguments();
    if (args.size() != 3)
        die("usage: bench_count FOLDER PRESSES");
    const QString folder = QDir(args.at(1)).absolutePath();
    const int presses = args.at(2).toInt();
    // Stay below 4444: the completion message is modal.
    if (presses < 1 || presses >= 4444)
        die("PRESSES must be between 1 and 4443");

    const char* error = nullptr;
    const bench::CountWindow window = bench::openOnNewCount(folder, &error);
    if (!window.mainWindow)
        die(error);
    const QString& countPath = window.countPath;
    ui::MainWindow* mainWindow = window.mainWindow;
    QLineEdit* countBox = window.countBox;
    PaintWatch watch;
    countBox->installEventFilter(&watch);
    QCoreApplication::processEvents();

    const QByteArray nativeFolder = QFile::encodeName(folder);
    std::vector<double> program, floorPlain, floorSynced;
    int count = 0;
    auto press = [&] {
        watch.painted = false;
        const auto t0 = Clock::now();
        QTest::keyClick(countBox, Qt::Key_Return);
        while (!watch.painted)
            QCoreApplication::processEvents();
        program.push_back(ms(t0, Clock::now()));
        ++count;
    };
    auto floor = [&](bool syncFolder) {
        const QByteArray content = QByteArray::number(count) + "\r\n";
        const auto t0 = Clock::now();
        floorSave(nativeFolder, content, syncFolder);
        (syncFolder ? floorSynced : floorPlain).push_back(ms(t0, Clock::now()));
    };
    // One of each per step, in a rotating order, so that the disk's moods
    // fall on all three alike.
    for (int i = 0; i < presses; ++i) {
        switch (i % 3) {
        case 0:
            press();
            floor(false);
            floor(true);
            break;
        case 1:
            floor(false);
            floor(true);
            press();
            break;
        default:
            floor(true);
            press();
            floor(false);
            break;
        }
    }

    // Every press must have counted and been saved, or the figure means nothing.
    QFile saved(countPath);
    if (countBox->text() != QString::number(count) || !saved.open(QIODevice::ReadOnly) ||
        saved.readAll() != QByteArray::number(count) + "\r\n")
        die("the presses did not all count and save");

    // Ratios of each press to the floor saves of its own step: drift of the
    // disk between steps cancels out.
    std::vector<double> paired;
    for (size_t i = 0; i < program.size(); ++i)
        paired.push_back(program[i] / floorSynced[i]);

    const double p = median(program), fp = median(floorPlain), fs = median(floorSynced);
    std::printf(
        "count    presses %d; median ms: program %.3f, floor with folder sync %.3f, "
        "without %.3f; ratio %.3f (paired %.3f; %.3f against the floor without folder sync)\n",
        count, p, fs, fp, p / fs, median(paired), p / fp);
    mainWindow->close();
    return 0;
}
