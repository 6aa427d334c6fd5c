// Started with no window system to show on, velk-setup says so in one line
// that names the way to run it without a desktop.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct NoDisplayCase {
    const char* name;
    // Pasted unquoted into the command, so it can be an option that removes a variable or an
    // assignment that sets one.
    const char* environment;  // for env(1)
    const char* reason;
};

const NoDisplayCase kCases[] = {
    {"DisplayUnset", "-u DISPLAY", "DISPLAY is not set"},
    {"DisplayUnreachable", "DISPLAY=:65534", "cannot open display :65534"},
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, SaysSoInOneLineAndFails) {
    const NoDisplayCase c = GetParam();
    // WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed so that the tester's own session cannot
    // offer Qt another way to show the window. The options stand before a possible assignment, as
    // env requires. The pipe carries standard output only, hence 2>&1 for the error text.
    const std::string command = std::string("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + c.environment + " '" +
                                VELK_SETUP_PATH + "' 2>&1";
    FILE* program = popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string output;
    // Lines longer than the buffer arrive in pieces and are joined again in output.
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), program) != nullptr) output += buffer.data();
    const int status = pclose(program);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    // The first newline must also be the last character, which allows one line. For empty output
    // both sides equal npos, so it is the search for the reason that rejects silence.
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
