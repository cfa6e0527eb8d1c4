#include "waysout.h"

#include "windowkeys.h"

#include <QWindow>

#include <windows.h>

// What the title bar's close button sends; the system makes it a close.
void closeFromWindowSystem(QWindow* window) {
    SendMessageW(reinterpret_cast<HWND>(window->winId()), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Typed for real: the system turns Alt+F4 into a close of the window that
// has the keyboard, when the program reads the keys.
void altF4(QWindow*, KeyClock&) {
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(4, keys, sizeof(INPUT));
}
