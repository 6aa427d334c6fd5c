#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/upgrade_fixture.h"

namespace velk::testing {
namespace {

using Files = std::map<std::string, std::string>;

enum class Branch { Completes, FolderError, CopyFailure };

// One failed step of the upgrade, given as the call that fails in it.
struct Row {
    int step;  // Install's steps counted from 1 (arming the failure routine), flag settings included
    const char* operation;
    int call;  // which call of the operation in a run
    Branch branch;
    const char* installed;  // what velk.exe in the folder holds afterwards
    bool everyCallFromThenOn = false;
};

constexpr const char* kOld = "old";
constexpr const char* kNew = "new";

const Row kRows[] = {
    {3, "setCaption", 1, Branch::FolderError, kOld},
    {4, "repaint", 1, Branch::FolderError, kOld},
    {5, "holdStartFolder", 1, Branch::FolderError, kOld},
    {6, "setCaption", 2, Branch::FolderError, kOld},
    {7, "repaint", 2, Branch::FolderError, kOld},
    {8, "text", 1, Branch::FolderError, kOld},
    {8, "holdFolder", 1, Branch::FolderError, kOld},  // the folder's resolution
    {9, "setCaption", 3, Branch::FolderError, kOld},
    {11, "repaint", 3, Branch::Completes, kNew},
    {12, "renameNoReplace", 1, Branch::Completes, kNew},
    {12, "removeFile", 1, Branch::Completes, kNew},
    {14, "setCaption", 4, Branch::FolderError, kOld},
    {15, "repaint", 4, Branch::FolderError, kOld},
    {16, "startFolderHeld", 1, Branch::FolderError, kOld},
    {17, "setCaption", 5, Branch::FolderError, kOld},
    {18, "repaint", 5, Branch::FolderError, kOld},
    {20, "copyToNew", 1, Branch::CopyFailure, kOld},
    // A refused replace is taken for a running old program, moved aside.
    {20, "replace", 1, Branch::Completes, kNew},
    {20, "replace", 1, Branch::CopyFailure, kOld, true},
    // The new file has its name, but not durably: no success to report.
    {20, "flushFolder", 1, Branch::CopyFailure, kNew},
    {22, "setCaption", 6, Branch::FolderError, kNew},
    {23, "repaint", 6, Branch::FolderError, kNew},
    {24, "messageBox", 1, Branch::FolderError, kNew},
};

std::string lastLines(const std::vector<std::string>& lines, std::size_t count) {
    std::string joined;
    for (std::size_t i = lines.size() - std::min(count, lines.size()); i < lines.size(); ++i) joined += lines[i] + "\n";
    return joined;
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << "step " << row.step << ", " << row.operation << " #" << row.call << (row.everyCallFromThenOn ? " on" : "");
}

class RoutingTest : public UpgradeFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(RoutingTest, FailedStepTakesItsBranchAndKeepsAWholeProgramFile) {
    const Row& row = GetParam();
    transcript.failCall(row.operation, row.call, row.everyCallFromThenOn);

    const Ending ending = pressInstall();
    const std::string tail = lastLines(transcript.lines(), 3);

    switch (row.branch) {
        case Branch::Completes:
            ASSERT_EQ(ending, Ending::Ended);
            EXPECT_EQ(tail, "repaint Label3\nbox [Setup] \"Installation completed!\"\nend installed\n");
            break;
        case Branch::CopyFailure:
            ASSERT_EQ(ending, Ending::Ended);
            EXPECT_NE(tail.find("box [Error] \"Either file \"velk.exe\" doesn't exist"), std::string::npos) << tail;
            EXPECT_EQ(transcript.lines().back(), "end failed");
            break;
        case Branch::FolderError:
            ASSERT_EQ(ending, Ending::Returned);
            EXPECT_EQ(lastLines(transcript.lines(), 2),
                      "box [Setup] \"The folder or file does not exist! Please reenter.\"\n"
                      "caption Label3 \"Please reenter the folder name(s).\"\n");
            EXPECT_EQ(form.caption(ControlId::Label3), "Please reenter the folder name(s).");
            break;
    }
    // Never neither: the folder holds exactly one whole velk.exe and no leftovers.
    EXPECT_EQ(installation(), (Files{{"velk.exe", row.installed}}));
    if (row.branch != Branch::FolderError) return;
    // The next press looks for the new file where this one did.
    files.addFile("/start/velk.exe", "newer");
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(transcript.lines().end()[-2], "box [Setup] \"Installation completed!\"");
    EXPECT_EQ(installation(), (Files{{"velk.exe", "newer"}}));
}

INSTANTIATE_TEST_SUITE_P(EachFailableStep, RoutingTest, ::testing::ValuesIn(kRows), [](const auto& instance) {
    return "Step" + std::to_string(instance.param.step) + "_" + instance.param.operation +
           std::to_string(instance.param.call) + (instance.param.everyCallFromThenOn ? "On" : "");
});

// A press after a folder error starts with fresh flags: a removal that
// fails is passed over again, and the run completes.
TEST_F(UpgradeFixture, SecondPressAfterAFolderErrorStartsAfresh) {
    transcript.failCall("setCaption", 4);  // the 60 % stage, after the removal
    ASSERT_EQ(pressInstall(), Ending::Returned);

    const std::size_t before = transcript.lines().size();
    transcript.failCall("renameNoReplace", 1);
    ASSERT_EQ(pressInstall(), Ending::Ended);

    EXPECT_EQ(transcript.lines()[before], "caption Label3 \"Gathering Information... 0%\"");
    EXPECT_EQ(transcript.lines().end()[-2], "box [Setup] \"Installation completed!\"");
    EXPECT_EQ(installation(), (Files{{"velk.exe", kNew}}));
}

}  // namespace
}  // namespace velk::testing
