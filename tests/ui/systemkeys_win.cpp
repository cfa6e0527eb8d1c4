#include "systemkeys.h"

#include <windows.h>

#include <iterator>

namespace systemkeys {

bool available() {
    return true;
}

// Key messages are stamped with the tick count.
quint64 now() {
    return GetTickCount();
}

bool typeAltF4(quint64 time) {
    const struct {
        WORD key;
        bool up;
        DWORD after;
    } strokes[] = {{VK_MENU, false, 0}, {VK_F4, false, 0}, {VK_F4, true, 80}, {VK_MENU, true, 90}};
    INPUT inputs[std::size(strokes)] = {};
    for (size_t i = 0; i < std::size(strokes); ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = strokes[i].key;
        inputs[i].ki.dwFlags = strokes[i].up ? KEYEVENTF_KEYUP : 0;
        // A stamp of 0 would be the time the system takes the key.
        inputs[i].ki.time = qMax(DWORD(1), DWORD(time) + strokes[i].after);
    }
    return SendInput(UINT(std::size(inputs)), inputs, sizeof(INPUT)) == std::size(inputs);
}

} // namespace systemkeys
