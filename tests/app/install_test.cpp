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

    const std::vector<std::string> expected = {
        "caption Label3 \"Gathering Information... 0%\"",
        "repaint Label3",
        "holdStartFolder /start",
        "caption Label3 \"Gathering Information... 20%\"",
        "repaint Label3",
        "read Text1",
        "holdFolder \"/opt/velk/\"",
        "caption Label3 \"Removing Old Files... 40%\"",
        "repaint Label3",
        "kept alive: begins",
        "renameNoReplace /opt/velk/velk.exe.setup-old -> /opt/velk/velk.exe",
        "removeFile /opt/velk/velk.exe.setup-new",
        "renameNoReplace /opt/velk/velk.exe.setup-old-2 -> /opt/velk/velk.exe",
        "removeFile /opt/velk/velk.exe.setup-new-2",
        "renameNoReplace /opt/velk/velk.exe.setup-old-3 -> /opt/velk/velk.exe",
        "removeFile /opt/velk/velk.exe.setup-new-3",
        "kept alive: ends failed",
        "caption Label3 \"Processing Information... 60%\"",
        "repaint Label3",
        "startFolderHeld /start",
        "caption Label3 \"Copying Files...  80%\"",
        "repaint Label3",
        "kept alive: begins",
        "sameEntry /start/velk.exe /opt/velk/velk.exe no",
        "copyToNew /start/velk.exe -> /opt/velk/velk.exe.setup-new like velk.exe",
        "replace /opt/velk/velk.exe.setup-new -> /opt/velk/velk.exe",
        "flushFolder /opt/velk",
        "kept alive: ends",
        "caption Label3 \"Done!  100%\"",
        "repaint Label3",
        "box [Setup] \"Installation completed!\"",
        "end installed",
    };
    EXPECT_THAT(transcript.lines(), ElementsAreArray(expected));
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}}));
    EXPECT_EQ(files.file("/start/velk.exe"), "new");
}

// The folder is resolved once, when the run changes into it, and the copy
// lands there: a folder typed without a trailing separator still gets its
// velk.exe replaced in place, not a file named beside the folder.
TEST_F(InstallTest, FolderWithoutTrailingSeparatorIsReplacedInPlace) {
    form.typeFolder("/opt/velk");
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}}));
    // Joining the typed text and the file name as they stand would give this path.
    EXPECT_FALSE(files.file("/opt/velkvelk.exe"));
    EXPECT_EQ(transcript.lines().end()[-2], "box [Setup] \"Installation completed!\"");
}

TEST_F(InstallTest, MissingOldFileIsPassedOverAndTheNewOneArrives) {
    // The copy is still asked to be like velk.exe and replace still has it as target; its absence
    // must stop neither.
    files.deleteFile("/opt/velk/velk.exe");
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}}));
}

// Names the install did not make stay as they are, whatever they look like.
TEST_F(InstallTest, NamesOfOthersAreNeverTouched) {
    files.addFile("/opt/velk/velk.exe.old", "older");
    files.addFile("/opt/velk/velk.exe.new", "stale");
    // This name begins with that of a scratch copy, so clearing leftovers by prefix rather than by
    // exact name would delete it.
    files.addFile("/opt/velk/velk.exe.setup-new.bak", "the user's");
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"},
                                     {"velk.exe.old", "older"},
                                     {"velk.exe.new", "stale"},
                                     {"velk.exe.setup-new.bak", "the user's"}}));
}

// What a killed run can leave: a complete scratch copy, and an old program
// that had been moved aside, with velk.exe already new or not yet there.
TEST_F(InstallTest, LeftoversOfAKilledRunAreClearedAtTheRemovalStage) {
    struct Case {
        const char* what;
        Files before;
    };
    // In the last case velk.exe is free, so renameNoReplace can give the old program its name back
    // before the new one replaces it. In the second the name is taken, the rename is refused, and
    // the file set aside has to be removed instead.
    const Case cases[] = {
        {"scratch copies", {{"velk.exe", "old"}, {"velk.exe.setup-new", "new"}, {"velk.exe.setup-new-3", "new"}}},
        {"old program aside, velk.exe new", {{"velk.exe", "new"}, {"velk.exe.setup-old", "old"}}},
        {"old program aside, no velk.exe", {{"velk.exe.setup-old-2", "old"}, {"velk.exe.setup-new", "new"}}},
    };
    for (const Case& c : cases) {
        // Each case gets a world of its own instead of the fixture's, so no file or transcript
        // line carries over to the next.
        UpgradeWorld world(c.before);
        const Transcript& log = world.transcript;
        const MemoryFileSystem& tree = world.files;
        static_cast<void>(world.pressInstall());  // the checks below say how it ended
        EXPECT_EQ(log.lines().end()[-2], "box [Setup] \"Installation completed!\"") << c.what;
        EXPECT_EQ(tree.filesIn(kFolder), (Files{{"velk.exe", "new"}})) << c.what << "\n" << log.text();
    }
}

// Windows lets a running program be renamed but not replaced or removed: it
// goes aside for the new one, and its backup goes at the next restart.
TEST_F(InstallTest, RunningOldProgramIsMovedAsideAndRemovedAtRestart) {
    files.markRunning("/opt/velk/velk.exe");
    ASSERT_EQ(pressInstall(), Ending::Ended);
    EXPECT_EQ(transcript.lines().end()[-2], "box [Setup] \"Installation completed!\"");
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}, {"velk.exe.setup-old", "old"}}));
    files.restart();
    EXPECT_EQ(installation(), (Files{{"velk.exe", "new"}}));
}

TEST_F(InstallTest, NoNewFileKeepsTheOldOneAndEndsWithTheErrorBox) {
    files.deleteFile("/start/velk.exe");
    ASSERT_EQ(pressInstall(), Ending::Ended);
    // The copy fails before replace is reached, so the old program never loses its name.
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
        EXPECT_EQ(line.find("copyToNew"), std::string::npos) << line;
        // The renameNoReplace lines of the removal stage do not match: the search is
        // case-sensitive and they have a capital R.
        EXPECT_EQ(line.find("replace"), std::string::npos) << line;
    }
    EXPECT_EQ(transcript.lines().end()[-2], "box [Setup] \"Installation completed!\"");
}

struct FolderErrorCase {
    const char* name;
    std::string folderText;
};

// The quotes keep an empty folder text visible in the test's output.
void PrintTo(const FolderErrorCase& c, std::ostream* out) {
    *out << '"' << c.folderText << '"';
}

// UpgradeFixture is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FolderErrorTest : public UpgradeFixture, public ::testing::WithParamInterface<FolderErrorCase> {};

TEST_P(FolderErrorTest, AsksAgainAfterTheTwentyPercentStage) {
    files.addFile("/opt/afile", "x");
    form.typeFolder(GetParam().folderText);

    ASSERT_EQ(pressInstall(), Ending::Returned);

    EXPECT_THAT(std::vector<std::string>(transcript.lines().end() - 6, transcript.lines().end()),
                ElementsAre("caption Label3 \"Gathering Information... 20%\"", "repaint Label3", "read Text1",
                            "holdFolder " + quoted(GetParam().folderText),
                            "box [Setup] \"The folder or file does not exist! Please reenter.\"",
                            "caption Label3 \"Please reenter the folder name(s).\""));
    EXPECT_EQ(form.caption(ControlId::Label3), "Please reenter the folder name(s).");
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
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace velk::testing
