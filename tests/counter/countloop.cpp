// Counts on its count file as fast as it can until it is killed. Prints the
// count text it starts from, then "ready".
#include "counteroperations.h"
#include "fakeview.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: countloop PATH\n");
        return 2;
    }
    FakeView view;
    counter::CounterOperations ops(view, QString::fromLocal8Bit(argv[1]), QLocale(QLocale::Turkish));
    ops.startupLoad();
    std::printf("start:%s\nready\n", view.text.toUtf8().constData());
    std::fflush(stdout);
    for (;;) {
        ops.countOperation();
        if (!view.reports.isEmpty()) {
            std::printf("report:%d\n", view.reports.first().number);
            return 1;
        }
    }
}
