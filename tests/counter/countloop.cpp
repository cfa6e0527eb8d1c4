// Starts as the program does on its count file, removing what killed saves
// left beside it, and prints the count text it starts from, then "ready".
// After a line on its standard input it counts as fast as it can until it
// is killed.
#include "counteroperations.h"
#include "countfile.h"
#include "fakeview.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: countloop PATH\n");
        return 2;
    }
    const std::filesystem::path path = argv[1]; // the name's own bytes
    FakeView view;
    counter::CounterOperations ops(view, path, QLocale(QLocale::Turkish));
    // The only program on this count file, as the program is once it holds it.
    counter::countfile::removeLeftovers(path);
    ops.startupLoad();
    std::printf("start:%s\nready\n", view.text.toUtf8().constData());
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    for (;;) {
        ops.countOperation();
        if (!view.reports.isEmpty()) {
            std::printf("report:%d\n", view.reports.first().number);
            return 1;
        }
    }
}
