// Runs counter operations on one count file and prints what the main window
// would show, one line each, so that tests can run a case as another user,
// in a namespace of its own or with a fault-injecting preload.
//
//   countcli PATH LOCALE OP...   OP: load, count, yes, no, close, dump, ls, set=TEXT, pause
//   PATH "-" takes the count file that the program would choose, and prints it.
//   pause prints "paused" and waits for a line on standard input, so that a
//   test can change the file between two operations.
//
// close is the main window closing: it prints the close question where one is
// asked (answered "Hayır"), then "closes" or "stays".
//
// ls prints what the count file's folder holds, hidden entries too, so that a
// test in a mount namespace of its own can see leftovers there.
#include "counteroperations.h"
#include "countfile.h"
#include "countfileplace.h"
#include "fakeview.h"

#include <QStringList>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class PrintingView : public FakeView {
  public:
    void setCountText(const QString& t) override {
        FakeView::setCountText(t);
        std::printf("text:%s\n", t.toUtf8().constData());
    }
    void showCompletionMessage(const QString& title, const QString& prompt) override {
        FakeView::showCompletionMessage(title, prompt);
        std::printf("completion\n");
    }
    void showErrorReport(const runtime::RuntimeError& error) override {
        FakeView::showErrorReport(error);
        std::printf("report:%d:%s\n", error.number, error.description.toUtf8().constData());
    }
    bool askCloseQuestion(const QString& title, const QString& prompt) override {
        const bool stay = FakeView::askCloseQuestion(title, prompt);
        QString shown = prompt;
        std::printf("close question:%s\n",
                    shown.replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8().constData());
        return stay;
    }
};

// The file's bytes with CR and LF made visible.
void dump(const std::filesystem::path& path) {
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error))
        file.open(path, std::ios::binary);
    if (!file.is_open()) {
        std::printf("file:<unreadable>\n");
        return;
    }
    QByteArray bytes = QByteArray::fromStdString(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    bytes.replace('\r', "\\r").replace('\n', "\\n");
    std::printf("file:%s\n", bytes.constData());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: countcli PATH LOCALE OP...\n");
        return 2;
    }
#ifdef SIGXFSZ
    // Under "ulimit -f" a write beyond the limit must fail, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    // The argument's own bytes on Linux: a folder name need not be UTF-8.
    std::filesystem::path path = argv[1];
    if (path == "-") {
        path = counter::countFilePath();
        std::printf("path:%s\n", counter::countfile::displayPath(path).toUtf8().constData());
    }
    PrintingView view;
    counter::CounterOperations ops(view, path, QLocale(QString::fromLatin1(argv[2])));
    for (int i = 3; i < argc; ++i) {
        const QByteArray op = argv[i];
        if (op == "load") {
            ops.startupLoad();
        } else if (op == "count") {
            ops.countOperation();
        } else if (op == "yes" || op == "no") {
            view.answerYes = op == "yes";
            ops.reset();
        } else if (op == "close") {
            std::printf(ops.closing() ? "closes\n" : "stays\n");
        } else if (op == "dump") {
            dump(path);
        } else if (op == "ls") {
            QStringList entries;
            std::error_code error;
            const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                entries << counter::countfile::displayPath(entry.path().filename());
            entries.sort();
            std::printf("ls:%s\n", entries.join(QLatin1Char('/')).toUtf8().constData());
        } else if (op == "pause") {
            std::printf("paused\n");
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 3;
        } else if (op.startsWith("set=")) {
            view.setCountText(QString::fromUtf8(op.mid(4)));
        } else {
            std::fprintf(stderr, "unknown operation %s\n", op.constData());
            return 2;
        }
    }
    return 0;
}
