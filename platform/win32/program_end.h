#pragma once
#include <windows.h>

namespace velk::win32 {

// Ends the process on the spot with the exit status given: every ending of
// Setup.exe goes here, so the import has one call site.
[[noreturn]] void endProgramNow(UINT exitStatus);

}  // namespace velk::win32
