/*
 * Ends the process through ExitProcess, so no caller's destructors run.
 */
#include "platform/win32/program_end.h"

namespace velk::win32 {

[[gnu::noinline]] void endProgramNow(UINT exitStatus) {
    ExitProcess(exitStatus);
}

}  // namespace velk::win32
