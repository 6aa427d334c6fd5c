#pragma once

namespace velk::qt {

// While alive, a window system that cannot be opened ends the program with
// one line that says why and how to run without a desktop, in place of the
// toolkit's page of plugin diagnostics. Other start-up messages are passed
// on when the guard ends.
class DisplayGuard {
public:
    explicit DisplayGuard(const char* programPath);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

}  // namespace velk::qt
