#include "runningmark.h"

namespace runtime {

// Nothing on Linux: the package manager replaces files that are in use safely.
void markRunning() {}

} // namespace runtime
