#pragma once
#include "platform/outcome.h"

namespace velk::qt {

// While alive, a window system that cannot be opened ends the program with
// one line that says why and how to run without a desktop, in place of the
// toolkit's page of plugin diagnostics. Other start-up messages are passed
// on when the guard ends.
class DisplayGuard {
public:
    explicit DisplayGuard(const char* programPath);
    // For a program that has said already why it ends: without a window
    // system it ends with that ending, saying nothing more.
    DisplayGuard(const char* programPath, Outcome endingWithoutDisplay);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

}  // namespace velk::qt
