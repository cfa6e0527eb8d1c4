// Prints what a window shows: for every visible top-level window titled
// TITLE, its title and the texts of its visible controls, in UTF-8, one a
// line, with line breaks inside a text written as \n. The setup's pages and
// message boxes are read with it as a user reads them.
//
//   wintexts TITLE
//   wintexts /close TITLE
//
// The second closes them instead, as their title bar's close button does. Ends with 1 when no such
// window is shown.
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

std::wstring textOf(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

void printLine(const std::wstring& text) {
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\n')
            line += L"\\n";
        else if (c != L'\r')
            line += c;
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), utf8.data(), size, nullptr,
                        nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

BOOL CALLBACK printControl(HWND control, LPARAM) {
    if (IsWindowVisible(control)) {
        const std::wstring text = textOf(control);
        // A picture control's "text" is its resource number behind 0xFFFF.
        if (!text.empty() && text[0] != 0xFFFF)
            printLine(text);
    }
    return TRUE;
}

struct Search {
    const wchar_t* title;
    bool close;
    int found;
};

BOOL CALLBACK visitWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window))
        return TRUE;
    const std::wstring title = textOf(window);
    if (title != search->title)
        return TRUE;
    ++search->found;
    if (search->close) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        printLine(L"== " + title);
        EnumChildWindows(window, printControl, 0);
    }
    return TRUE;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool close = argc == 3 && std::wstring(argv[1]) == L"/close";
    if (!argv || !(argc == 2 || close)) {
        std::fprintf(stderr, "usage: wintexts [/close] TITLE\n");
        return 2;
    }
    // Lines end in LF alone, as the test compares them.
    _setmode(_fileno(stdout), _O_BINARY);
    Search search{argv[argc - 1], close, 0};
    EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&search));
    std::fflush(stdout);
    LocalFree(argv);
    return search.found ? 0 : 1;
}
