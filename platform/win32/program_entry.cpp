// Setup.exe starts here rather than in the C runtime's start-up code: it takes
// no command line, has nothing to construct before it runs and needs none of
// the runtime's set-up (msvcrt.dll readies its heap by itself), and leaving
// that code out halves the program's size. It stands where main() would, and
// like main() hands the window's layout to the window system.
#include <windows.h>

#include "app/form1_layout.h"
#include "platform/start.h"
#include "platform/win32/program_end.h"

extern "C" [[noreturn]] void velkEntry() {
    velk::win32::endProgramNow(static_cast<velk::Outcome>(velk::startForms(0, nullptr, velk::kForm1)));
}
