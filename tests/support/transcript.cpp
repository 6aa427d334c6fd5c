/*
 * Logs calls in order and fails the ones a test has chosen, counting each operation by name.
 */
#include "tests/support/transcript.h"

namespace velk::testing {

void Transcript::failCall(const std::string& operation, int n, bool fromThenOn) {
    // Counts from now: after two calls, n = 1 fails the third. A new fault replaces the
    // operation's earlier one.
    faults_[operation] = Fault{calls_[operation] + n, fromThenOn};
}

bool Transcript::record(const std::string& operation, const std::string& line) {
    const int call = ++calls_[operation];
    bool fails = false;
    if (auto fault = faults_.find(operation); fault != faults_.end())
        fails = call == fault->second.n || (fault->second.fromThenOn && call > fault->second.n);
    lines_.push_back(fails ? line + " FAILS" : line);
    return !fails;
}

std::string Transcript::text() const {
    std::string all;
    for (const std::string& line : lines_) all += "  " + line + "\n";
    return all;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace velk::testing
