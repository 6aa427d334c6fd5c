#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/form1_layout.h"
#include "build_settings.h"
#include "tests/support/upgrade_fixture.h"

namespace velk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Files = std::map<std::string, std::string>;

using InstallTest = UpgradeFixture;

TEST_F(InstallTest, ShowsEachStageThenCompletesAndEnds) {
    ASSERT_EQ(pressInstall(), Ending::Ended);

    EXPECT_THAT(transcript.lines(), ElementsAreArray({
        "caption Label3 \"Gathering Information... 0%\"",
        "repaint Label3",
        "currentDirectory is /start",
        "caption Label3 \"Gathering Information... 20%\"",
        "repaint Label3",
        "read Text1",
        "changeDirectory \"/opt/velk/\"",
        "caption Label3 \"Removing Old Files... 40%\"",
        "repaint Label3",
        "currentDirectory is /opt/velk",
        "sameFile /start/velk.exe velk.exe no",
        "renameNoReplace velk.exe -> velk.exe.old",
        "caption Label3 \"Processing Information... 60%\"",
        "repaint Label3",
        "changeDirectory \"/start\"",
        "caption Label3 \"Copying Files...  80%\"",
        "repaint Label3",
        "read Text1",
        "sameFile velk.exe /opt/velk/velk.exe no",
        "copyToNew velk.exe -> /opt/velk/velk.exe.new",
        "replace /opt/velk/velk.exe.new -> /opt/velk/velk.exe",
        "removeFile /opt/velk/velk.exe.old",
        "caption Label3 \"Done!  100%\"",
        "repaint Label3",
        "box [Setup] \"Installation completed!\"",
        "end installed",
    }));
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}}));
    EXPECT_EQ(files.file("/start/velk.exe"), "new");
}

// The target is the folder and the file name joined by one separator, so a
// folder typed without one still gets its velk.exe replaced in place.
TEST_F(InstallTest, FolderWithoutTrailingSeparatorIsReplacedInPlace) {
    form.typeFolder("/opt/velk");
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}}));
    EXPECT_FALSE(files.file("/opt/velkvelk.exe"));
    EXPECT_EQ(transcript.lines().end()[-2], "box [Setup] \"Installation completed!\"");
}

TEST_F(InstallTest, MissingOldFileIsPassedOverAndTheNewOneArrives) {
    ASSERT_TRUE(files.removeFile("/opt/velk/velk.exe"));
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}}));
}

TEST_F(InstallTest, LeftoverNamesFromEarlierRunsAreSkippedNotReused) {
    files.addFile("/opt/velk/velk.exe.old", "older");
    files.addFile("/opt/velk/velk.exe.new", "stale");
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}, {"velk.exe.old", "older"}, {"velk.exe.new", "stale"}}));
}

TEST_F(InstallTest, BackupThatCannotBeDeletedStaysAndTheInstallStillCompletes) {
    transcript.failCall("removeFile");  // an old program still running
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}, {"velk.exe.old", "old"}}));
    EXPECT_EQ(transcript.lines().end()[-2], "box [Setup] \"Installation completed!\"");
}

TEST_F(InstallTest, NoNewFileKeepsTheOldOneAndEndsWithTheErrorBox) {
    ASSERT_TRUE(files.removeFile("/start/velk.exe"));
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(installation(), (Files{{"velk.exe", "old"}}));
    EXPECT_THAT(std::vector<std::string>(transcript.lines().end() - 2, transcript.lines().end()),
                ElementsAre("box [Error] \"Either file \"velk.exe\" doesn't exist, or an error occured. Please "
                            "check for the file named here and if it's there, e-mail " VELK_CONTACT_EMAIL
                            " with a bug report.\"",
                            "end failed"));
}

// The same file would be source and target: it is left as it is.
TEST_F(InstallTest, StartingFolderAsTargetCompletesWithoutTouchingTheFile) {
    form.typeFolder("/start/");
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(files.filesIn(kStart), (Files{{"velk.exe", "new"}}));
    for (const std::string& line : transcript.lines()) {
        EXPECT_EQ(line.find("rename"), std::string::npos) << line;
        EXPECT_EQ(line.find("copyToNew"), std::string::npos) << line;
    }
    EXPECT_EQ(transcript.lines().end()[-2], "box [Setup] \"Installation completed!\"");
}

struct FolderErrorCase {
    const char* name;
    std::string folderText;
};

void PrintTo(const FolderErrorCase& c, std::ostream* out) {
    *out << '"' << c.folderText << '"';
}

class FolderErrorTest : public UpgradeFixture, public ::testing::WithParamInterface<FolderErrorCase> {};

TEST_P(FolderErrorTest, AsksAgainAfterTheTwentyPercentStage) {
    files.addFile("/opt/afile", "x");
    form.typeFolder(GetParam().folderText);

    ASSERT_EQ(pressInstall(), Ending::Returned);

    EXPECT_THAT(std::vector<std::string>(transcript.lines().end() - 7, transcript.lines().end()),
                ElementsAre("caption Label3 \"Gathering Information... 20%\"", "repaint Label3", "read Text1",
                            "changeDirectory " + quoted(GetParam().folderText), "changeDirectory \"/start\"",
                            "box [Setup] \"The folder or file does not exist! Please reenter.\"",
                            "caption Label3 \"Please reenter the folder name(s).\""));
    EXPECT_EQ(form.caption(ControlId::Label3), "Please reenter the folder name(s).");
    EXPECT_EQ(files.workingDirectory(), kStart);
    EXPECT_EQ(installation(), (Files{{"velk.exe", "old"}}));

    // A corrected folder runs again from the start.
    form.typeFolder("/opt/velk/");
    const std::size_t before = transcript.lines().size();
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(transcript.lines()[before], "caption Label3 \"Gathering Information... 0%\"");
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}}));
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderErrorTest,
                         ::testing::Values(FolderErrorCase{"Missing", "/opt/nothing/"}, FolderErrorCase{"Empty", ""},
                                           FolderErrorCase{"AFile", "/opt/afile"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk::testing
