#pragma once

#include <QtGlobal>

class QKeyEvent;

namespace ui {

// Tells the repeats of a held Enter from new presses. Qt marks repeats with
// isAutoRepeat(), but on X11 it misses many: the server sends each repeat as
// a release and a press with the same time, and Qt recognises the pair only
// when both have already arrived. A press at the very time of the last
// release is such a repeat; no finger is that fast.
class HeldEnter {
  public:
    // Feed it every key event; true for a press (or release) of Enter that a
    // held key repeats rather than a new press.
    bool isRepeat(const QKeyEvent* key);

  private:
    // Shared by every window: a window that closes on a release hands the
    // rest of a held key, the press of that same time included, to the
    // window below it.
    static inline quint64 s_lastRelease = 0;
};

// Enter or the keypad's Enter.
bool isEnterKey(const QKeyEvent* key);

} // namespace ui
