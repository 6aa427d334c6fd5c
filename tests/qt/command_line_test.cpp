// velk-setup reads its command line itself, before the window system starts:
// no argument, or one path; --help or --version alone prints and ends;
// anything else, the toolkit's own options included, is refused on standard
// error with status 2, whether a window system opens or none is there. A
// start that wrongly went on to a window is ended by timeout(1), and shows
// as that, never as a hang.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/qt/program_run.h"

namespace velk::qt_testing {
namespace {

const WindowSystem kBothWindowSystems[] = {WindowSystem::None, WindowSystem::Offscreen};

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

const RefusedCase kRefused[] = {
    {"AnotherFile", {"notes.txt"}, "'notes.txt' is not a file named velk.exe"},
    {"ASecondDownloadsName", {"velk (1).exe"}, "'velk (1).exe' is not a file named velk.exe"},
    {"ANameThatOnlyEndsInIt", {"/tmp/old-velk.exe"}, "'/tmp/old-velk.exe' is not a file named velk.exe"},
    {"AFolderNamedLikeIt", {"/tmp/velk.exe/"}, "'/tmp/velk.exe/' is not a file named velk.exe"},
    {"AnEmptyArgument", {""}, "'' is not a file named velk.exe"},
    {"TwoArguments", {"a", "b"}, "more than one argument"},
    {"TwoNewFiles", {"a/velk.exe", "b/velk.exe"}, "more than one argument"},
    {"HelpAndAFile", {"--help", "velk.exe"}, "more than one argument"},
    {"TheToolkitsPlatform", {"-platform", "offscreen"}, "unknown option '-platform'"},
    {"TheToolkitsPlatformBeforeAFile", {"-platform", "offscreen", "velk.exe"}, "unknown option '-platform'"},
    {"TheToolkitsReverse", {"-reverse"}, "unknown option '-reverse'"},
    {"TheToolkitsWindowTitle", {"-qwindowtitle", "X"}, "unknown option '-qwindowtitle'"},
    {"AShortHelp", {"-h"}, "unknown option '-h'"},
    {"AFolderThatIsNotThere",
     {"/nonexistent-velk-folder/velk.exe"},
     "'/nonexistent-velk-folder/velk.exe' is in a folder that cannot be opened (No such file or directory)"},
};

class RefusedCommandLine : public ::testing::TestWithParam<std::tuple<RefusedCase, WindowSystem>> {};

TEST_P(RefusedCommandLine, SaysWhyOnStandardErrorWithStatus2) {
    const auto& [c, windowSystem] = GetParam();
    const ProgramRun run = runProgram(c.arguments, windowSystem);
    ASSERT_TRUE(run.exited) << run.told();
    EXPECT_EQ(run.status, 2) << run.told();
    EXPECT_NE(run.errors.find(std::string(VELK_SETUP_PATH) + ": " + c.reason + "\n"), std::string::npos) << run.told();
    EXPECT_NE(run.errors.find("usage: "), std::string::npos) << run.told();
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Start, RefusedCommandLine,
                         ::testing::Combine(::testing::ValuesIn(kRefused), ::testing::ValuesIn(kBothWindowSystems)),
                         [](const auto& instance) {
                             return std::string(std::get<0>(instance.param).name) + "_" +
                                    nameOf(std::get<1>(instance.param));
                         });

struct AnsweredCase {
    const char* name;
    const char* option;
    std::vector<std::string> lines;  // each begins a line of the output, in this order
};

void PrintTo(const AnsweredCase& c, std::ostream* out) {
    *out << c.name;
}

const AnsweredCase kAnswered[] = {
    {"Help", "--help", {std::string("usage: ") + VELK_SETUP_PATH + " [PATH/velk.exe]\n", "  --help ", "  --version "}},
    {"Version", "--version", {"velk-setup " VELK_PACKAGE_VERSION "\n"}},
};

class AnsweredCommandLine : public ::testing::TestWithParam<std::tuple<AnsweredCase, WindowSystem>> {};

// As GNU programs answer them: on standard output, with success.
TEST_P(AnsweredCommandLine, PrintsOnStandardOutputAndEnds) {
    const auto& [c, windowSystem] = GetParam();
    const ProgramRun run = runProgram({c.option}, windowSystem);
    ASSERT_TRUE(run.exited) << run.told();
    EXPECT_EQ(run.status, 0) << run.told();
    EXPECT_EQ(run.errors, "");
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
        const std::size_t found = run.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "no line beginning \"" << line << "\" after " << at << ": " << run.out;
        EXPECT_TRUE(found == 0 || run.out[found - 1] == '\n') << run.out;
        at = found + line.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Start, AnsweredCommandLine,
                         ::testing::Combine(::testing::ValuesIn(kAnswered), ::testing::ValuesIn(kBothWindowSystems)),
                         [](const auto& instance) {
                             return std::string(std::get<0>(instance.param).name) + "_" +
                                    nameOf(std::get<1>(instance.param));
                         });

}  // namespace
}  // namespace velk::qt_testing
