// Writes the points where the test scripts click, from the windows' own
// layout tables: built and run on the build machine, also when the program
// is cross-built. Output, a bash fragment, in pixels at scale 1:
//   layout_<Window>=(W H)            the client area's size
//   layout_<Window>_<control>=(X Y)  a control's centre, X = left + width / 2
//   layout_<Window>_<control>_box=(X Y W H)  its rectangle, for a script that
//                                    cuts the control out of a screen grab

#include "helpwindowlayout.h"
#include "mainwindowlayout.h"

#include <cstdio>

namespace {

void write(std::FILE* out, const ui::WindowLayout& layout) {
    std::fprintf(out, "layout_%s=(%d %d)\n", layout.name, ui::twipsToPixels(layout.width),
                 ui::twipsToPixels(layout.height));
    for (const ui::ControlRow& row : layout.controls) {
        const int left = ui::twipsToPixels(row.place.left);
        const int top = ui::twipsToPixels(row.place.top);
        const int width = ui::twipsToPixels(row.place.width);
        const int height = ui::twipsToPixels(row.place.height);
        std::fprintf(out, "layout_%s_%s=(%d %d)\n", layout.name, row.name, left + width / 2,
                     top + height / 2);
        std::fprintf(out, "layout_%s_%s_box=(%d %d %d %d)\n", layout.name, row.name, left, top,
                     width, height);
    }
}

} // namespace

// The file named first on the command line.
int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fprintf(out, "# Made by the build from the windows' layout tables; do not edit.\n"
                      "# Client pixels at scale 1; a control's point is its centre.\n");
    write(out, ui::mainwindowlayout::window);
    write(out, ui::helpwindowlayout::window);
    const bool failed = std::ferror(out);
    return std::fclose(out) != 0 || failed ? 1 : 0;
}
