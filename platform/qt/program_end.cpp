#include "platform/qt/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace velk {

int exitStatusOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::Installed: return 0;
        case Outcome::Cancelled: return 1602 & 0xFF;
        case Outcome::Failed: return 1603 & 0xFF;
    }
    return 1603 & 0xFF;
}

void endProgramNow(Outcome outcome) {
    std::fflush(nullptr);
    std::_Exit(exitStatusOf(outcome));
}

}  // namespace velk
