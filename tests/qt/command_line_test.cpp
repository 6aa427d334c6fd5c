// velk-setup takes one argument at most, the new velk.exe; anything else is
// refused on standard error with status 2 before a window opens. The offscreen
// platform opens a window that nobody closes, so a start that wrongly went on
// is ended by timeout(1) and shows as its status, never as a hang.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct RefusedCase {
    const char* name;
    const char* arguments;  // as the shell reads them
    const char* reason;
};

const RefusedCase kCases[] = {
    {"AnotherFile", "notes.txt", "'notes.txt' is not a file named velk.exe"},
    {"ANameThatOnlyEndsInIt", "/tmp/old-velk.exe", "'/tmp/old-velk.exe' is not a file named velk.exe"},
    {"AFolderNamedLikeIt", "/tmp/velk.exe/", "'/tmp/velk.exe/' is not a file named velk.exe"},
    {"AnOption", "--help", "'--help' is not a file named velk.exe"},
    {"AnEmptyArgument", "''", "'' is not a file named velk.exe"},
    {"TwoArguments", "a/velk.exe b/velk.exe", "more than one argument"},
    {"AFolderThatIsNotThere", "/nonexistent-velk-folder/velk.exe", "cannot open the folder '/nonexistent-velk-folder'"},
    // What the toolkit leaves of the command line counts, its own options taken.
    {"AfterTheToolkitsOwnOption", "-platform offscreen notes.txt", "'notes.txt' is not a file named velk.exe"},
};

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, SaysWhyOnStandardErrorWithStatus2) {
    const RefusedCase c = GetParam();
    const std::string command = std::string("env QT_QPA_PLATFORM=offscreen timeout -s KILL 60 '") + VELK_SETUP_PATH +
                                "' " + c.arguments + " 2>&1 >/dev/null";
    FILE* program = popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string errors;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), program) != nullptr) errors += buffer.data();
    const int status = pclose(program);

    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 2) << errors;
    EXPECT_NE(errors.find(std::string(VELK_SETUP_PATH) + ": " + c.reason + "\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("usage: "), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Start, RefusedCommandLine, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& instance) {
                             return std::string(instance.param.name);
                         });

}  // namespace
