// Holds a file open for a while as another program does: a virus scanner, a
// search indexer or a backup tool reading it.
//
//   holdfile PATH SHARING MILLISECONDS
//   holdfile PATH SHARING RELEASE-PATH
//   SHARING: what the holder lets others do meanwhile, any of r (read),
//   w (write) and d (delete, rename over it), or "-" for nothing; with D it
//   also holds the file with delete access, as a rename that has just put it
//   in place does.
//
// With RELEASE-PATH it holds until a file of that name appears: a test then
// lets go once it has seen what the hold was for, however loaded the machine.
//
// Prints "held" once the file is open and "released" once it is closed.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 4) {
        std::fprintf(stderr, "usage: holdfile PATH SHARING MILLISECONDS|RELEASE-PATH\n");
        return 2;
    }
    DWORD sharing = 0;
    DWORD access = GENERIC_READ;
    for (const wchar_t* c = argv[2]; *c; ++c) {
        if (*c == L'r')
            sharing |= FILE_SHARE_READ;
        else if (*c == L'w')
            sharing |= FILE_SHARE_WRITE;
        else if (*c == L'd')
            sharing |= FILE_SHARE_DELETE;
        else if (*c == L'D')
            access |= DELETE;
    }
    const bool untilReleased = !(argv[3][0] >= L'0' && argv[3][0] <= L'9');
    const DWORD ms = untilReleased ? 0 : DWORD(std::wcstoul(argv[3], nullptr, 10));
    const HANDLE handle = CreateFileW(argv[1], access, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::printf("error:%lu\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    if (untilReleased) {
        while (GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES)
            Sleep(20);
    } else {
        Sleep(ms);
    }
    CloseHandle(handle);
    std::printf("released\n");
    std::fflush(stdout);
    LocalFree(argv);
    return 0;
}
