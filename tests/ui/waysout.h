#pragma once

class KeyClock;
class QWindow;

// Ways out of a window that are no key the window reads, as the platform
// delivers them.

// The title bar's close button.
void closeFromWindowSystem(QWindow* window);
// Alt+F4 typed while the window has the keyboard.
void altF4(QWindow* window, KeyClock& clock);
