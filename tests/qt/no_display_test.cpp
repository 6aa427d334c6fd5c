// Started with no window system to show on, velk-setup says so in one line
// that names the way to run it without a desktop.
#include <gtest/gtest.h>

#include <string>

#include "tests/qt/program_run.h"

namespace velk::qt_testing {
namespace {

struct NoDisplayCase {
    const char* name;
    WindowSystem windowSystem;
    // Only a part of the expected line. For the unreachable case it must name the same display
    // that runProgram puts in the child's environment.
    const char* reason;
};

const NoDisplayCase kCases[] = {
    {"DisplayUnset", WindowSystem::None, "DISPLAY is not set"},
    {"DisplayUnreachable", WindowSystem::Unreachable, "cannot open display :65534"},
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) {
    *out << c.name;
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, SaysSoInOneLineAndFails) {
    const NoDisplayCase c = GetParam();
    const ProgramRun run = runProgram({}, c.windowSystem);
    const std::string& output = run.errors;

    // Stops here if the run was killed, since status is then -1 and the checks below would only
    // add noise.
    ASSERT_TRUE(run.exited) << run.told();
    EXPECT_EQ(run.status, 1) << run.told();  // the no-window ending
    EXPECT_EQ(run.out, "");
    // The first newline must also be the last character, so "a\n" passes and "a\nb\n" fails. Empty
    // output passes too, as npos equals size() - 1 wrapped round from zero; the search for the
    // reason below is what catches that.
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    EXPECT_NE(output.find(c.reason), std::string::npos) << output;
    EXPECT_NE(output.find("run it in a terminal of your desktop, or over ssh -X from one"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("xvfb-run"), std::string::npos)
        << "a virtual screen leaves the window waiting for ever: " << output;
}

INSTANTIATE_TEST_SUITE_P(Start, NoDisplay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NoDisplayCase>& instance) {
                             return std::string(instance.param.name);
                         });

}  // namespace
}  // namespace velk::qt_testing
