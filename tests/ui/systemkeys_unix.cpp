#include "systemkeys.h"

// Here the window manager makes a close of Alt+F4, and the program is told
// no key: the tests type the keys a window gets.
namespace systemkeys {

bool available() {
    return false;
}

quint64 now() {
    return 0;
}

bool typeAltF4(quint64) {
    return false;
}

} // namespace systemkeys
