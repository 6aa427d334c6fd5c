#pragma once
#include <sys/types.h>

#include <ostream>
#include <string>
#include <vector>

namespace velk::qt_testing {

// Where velk-setup is started: with no window system at all, with a display
// named that no server answers, or on Qt's offscreen platform, a window
// system that opens but shows nothing to anyone.
enum class WindowSystem { None, Unreachable, Offscreen };

const char* nameOf(WindowSystem windowSystem);
void PrintTo(WindowSystem windowSystem, std::ostream* out);

// How one start of velk-setup ended, and what it wrote.
struct ProgramRun {
    bool exited = false;
    int status = -1;  // the exit status, where it exited
    std::string out;
    std::string errors;
    // For a failed expectation: how it ended and what it said.
    std::string told() const;
};

inline constexpr uid_t kThisUser = static_cast<uid_t>(-1);

// velk-setup started in `folder` with exactly these arguments, as this test's
// user or as another. A start that goes on to a window is ended by
// timeout(1) after `seconds`, and shows as that (a kill), never as a hang.
ProgramRun runProgram(const std::vector<std::string>& arguments, WindowSystem windowSystem,
                      const std::string& folder = "/", uid_t user = kThisUser, int seconds = 30);

}  // namespace velk::qt_testing
