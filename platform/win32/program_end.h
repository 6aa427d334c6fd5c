#pragma once
#include "platform/outcome.h"

namespace velk::win32 {

// Ends the process on the spot with the ending's exit status: every ending
// of Setup.exe goes here, so the import has one call site.
[[noreturn]] void endProgramNow(Outcome outcome);

}  // namespace velk::win32
