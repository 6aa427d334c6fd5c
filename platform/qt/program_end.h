#pragma once
#include "platform/forms.h"

namespace velk {

// The exit status of each outcome. A POSIX parent sees the low byte of
// Setup.exe's status (1602, 1603 under wine), so the Linux build uses the same.
int exitStatusOf(Outcome outcome);

// Flushes the standard streams and ends the process on the spot: no static
// destructor runs while window objects are alive, and no event is handled.
[[noreturn]] void endProgramNow(Outcome outcome);

}  // namespace velk
