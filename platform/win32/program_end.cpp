#include "platform/win32/program_end.h"

#include <windows.h>

namespace velk::win32 {

[[gnu::noinline]] void endProgramNow(Outcome outcome) {
    ExitProcess(exitStatusOf(outcome));
}

}  // namespace velk::win32
