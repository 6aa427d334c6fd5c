#pragma once
#include "platform/forms.h"

namespace velk::qt {

// Flushes the standard streams and ends the process on the spot: no static
// destructor runs while window objects are alive, and no event is handled.
[[noreturn]] void endProgramNow(Outcome outcome);

}  // namespace velk::qt
