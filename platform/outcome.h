#pragma once

namespace velk {

// How the program ended, for whoever started it (a script, a deployment
// tool), each as its exit status. Every ending is here, those that no
// handler reaches included.
enum class Outcome : unsigned {
    // The values that deployment tools read as an install, a user's cancel
    // and a failed install.
    Installed = 0,
    Cancelled = 1602,  // ERROR_INSTALL_USEREXIT
    Failed = 1603,     // ERROR_INSTALL_FAILURE
    // No window could be had (no display to open, a window the system would
    // not make): the program ends at once and touches no file.
    NoWindow = 1,
    // A command line that cannot be used, or a named file that is refused,
    // as command-line tools have it; only velk-setup takes a command line.
    RefusedCommandLine = 2,
};

// Closing the window through the window system runs no handler: the program
// just ends, and to whoever started it that is the user's cancel.
inline constexpr Outcome kOutcomeOfClose = Outcome::Cancelled;

// The window's message queue ended without the program ending it (another
// program told it to quit): no install failed, none was cancelled by the
// user, and whoever started it is told no failure.
inline constexpr Outcome kOutcomeOfQueueEnd = Outcome::Installed;

constexpr unsigned exitStatusOf(Outcome outcome) {
    return static_cast<unsigned>(outcome);
}

// What a POSIX exit status keeps of it: the low byte (66 and 67).
constexpr int posixExitStatusOf(Outcome outcome) {
    return static_cast<int>(exitStatusOf(outcome) & 0xFFu);
}

}  // namespace velk
