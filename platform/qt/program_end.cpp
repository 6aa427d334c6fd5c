#include "platform/qt/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace velk {

void endProgramNow() {
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace velk
