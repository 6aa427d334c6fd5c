#pragma once
#include <map>
#include <string>
#include <vector>

namespace velk::testing {

// Every operation the handlers asked for, in order, one readable line each;
// and the chosen operations that are to fail.
class Transcript {
public:
    // Makes the n-th call of the operation from now on fail (1: the next one); with `fromThenOn`,
    // that call and every later one.
    void failCall(const std::string& operation, int n = 1, bool fromThenOn = false);

    // Counts the call and says whether it is to fail; the line is recorded
    // with the verdict.
    bool record(const std::string& operation, const std::string& line);
    void note(const std::string& line) { lines_.push_back(line); }

    const std::vector<std::string>& lines() const { return lines_; }
    std::string text() const;  // the lines, one per row, for failure messages

private:
    struct Fault {
        int n;
        bool fromThenOn;
    };
    std::map<std::string, Fault> faults_;
    std::map<std::string, int> calls_;
    std::vector<std::string> lines_;
};

std::string quoted(const std::string& text);

}  // namespace velk::testing
