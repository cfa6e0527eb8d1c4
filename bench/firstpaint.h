#pragma once

class QWidget;

namespace bench {

// Once the window's first paint has been done and flushed, writes one byte to
// file descriptor 3 (the runner's pipe) and ends the process at once, so the
// runner times process start to first paint and reads the peak memory.
void exitAfterFirstPaint(QWidget* window);

} // namespace bench
