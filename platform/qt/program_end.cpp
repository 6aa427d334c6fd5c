/*
 * Ends the process through _Exit, which need not flush stdio, hence the flush first.
 */
#include "platform/qt/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace velk::qt {

void endProgramNow(Outcome outcome) {
    std::fflush(nullptr);
    std::_Exit(posixExitStatusOf(outcome));
}

}  // namespace velk::qt
