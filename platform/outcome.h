#pragma once

namespace velk {

// How the program ended, for whoever started it (a script, a deployment
// tool), each as its exit status: the values that deployment tools read as a
// user's cancel and a failed install.
enum class Outcome : unsigned {
    Installed = 0,
    Cancelled = 1602,  // ERROR_INSTALL_USEREXIT
    Failed = 1603,     // ERROR_INSTALL_FAILURE
};

// Closing the window through the window system runs no handler: the program
// just ends, and to whoever started it that is the user's cancel.
inline constexpr Outcome kOutcomeOfClose = Outcome::Cancelled;

constexpr unsigned exitStatusOf(Outcome outcome) {
    return static_cast<unsigned>(outcome);
}

// What a POSIX exit status keeps of it: the low byte (66 and 67).
constexpr int posixExitStatusOf(Outcome outcome) {
    return static_cast<int>(exitStatusOf(outcome) & 0xFFu);
}

}  // namespace velk
