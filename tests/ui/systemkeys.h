#pragma once

#include <QtGlobal>

// Keys typed through the system's own input, where a test can: they take the
// whole way a person's keys take to the program, with the system's own
// stamps and what the system makes of them (Alt+F4 a close).
namespace systemkeys {

// Whether keys can be typed so on this system.
bool available();
// Now, on the clock of the system's key stamps.
quint64 now();
// Types Alt+F4 into the window that has the keyboard, stamped as typed at
// time (its keys let up a moment later). False where it could not.
bool typeAltF4(quint64 time);

} // namespace systemkeys
