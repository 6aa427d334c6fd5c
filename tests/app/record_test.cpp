// What the core tells in the install's record: the version at the load,
// each stage as it is shown, the route of a failure with the system's
// error, and every ending with its exit status, flushed; and that a record,
// or none, changes nothing of what the run does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/install_record.h"
#include "platform/window_events.h"
#include "tests/support/upgrade_fixture.h"

namespace velk::testing {
namespace {

// The lines as told; a line told with the system's error ends in kError.
class MemoryRecord final : public InstallRecord {
public:
    static constexpr const char* kError = " +error";

    void line(std::string_view text, std::string_view more) override {
        lines.push_back(std::string(text).append(more));
        flushedAfter.push_back(false);
    }
    void lineWithError(std::string_view text) override { line(text, kError); }
    void flush() override {
        if (!flushedAfter.empty()) flushedAfter.back() = true;
    }

    std::vector<std::string> lines;
    std::vector<bool> flushedAfter;  // whether a flush followed the line
};

const std::vector<std::string> kStages = {"stage: Gathering Information... 0%", "stage: Gathering Information... 20%",
                                          "stage: Removing Old Files... 40%",   "stage: Processing Information... 60%",
                                          "stage: Copying Files...  80%",       "stage: Done!  100%"};

class RecordTest : public UpgradeFixture {
protected:
    RecordTest() { form.record = &record; }

    MemoryRecord record;
};

// Clearing leftovers where there are none fails, as a removal of a missing
// file does, and is passed over.
TEST_F(RecordTest, ACompletedRunTellsItsSixStagesAndItsEndFlushed) {
    EXPECT_EQ(pressInstall(), Ending::Ended);
    std::vector<std::string> expected = kStages;
    expected.insert(expected.begin() + 3, std::string("route: passed over") + MemoryRecord::kError);
    expected.push_back("end: installed (0)");
    EXPECT_EQ(record.lines, expected);
    EXPECT_TRUE(record.flushedAfter.back());
}

struct FailedStep {
    const char* operation;
    bool everyCallFromThenOn;
    const char* route;
    const char* end;  // the last line: the ending, or the route where the run goes on
};

void PrintTo(const FailedStep& c, std::ostream* out) {
    *out << c.operation;
}

class FailedStepRecordTest : public RecordTest, public ::testing::WithParamInterface<FailedStep> {};

// The route comes with the system's error; the stages up to the failure
// are told, and a run that goes on tells the rest.
TEST_P(FailedStepRecordTest, TellsTheRouteWithTheSystemsErrorAndTheEnding) {
    const FailedStep& c = GetParam();
    transcript.failCall(c.operation, 1, c.everyCallFromThenOn);
    static_cast<void>(pressInstall());
    EXPECT_THAT(record.lines, ::testing::Contains(std::string(c.route) + MemoryRecord::kError));
    ASSERT_FALSE(record.lines.empty());
    EXPECT_EQ(record.lines.back(), c.end);
    EXPECT_EQ(record.lines.front(), kStages.front());
}

const std::string kFolderError = std::string("route: folder error") + MemoryRecord::kError;

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStepRecordTest,
    ::testing::Values(FailedStep{"holdStartFolder", false, "route: folder error", kFolderError.c_str()},
                      FailedStep{"holdFolder", false, "route: folder error", kFolderError.c_str()},
                      FailedStep{"removeFile", false, "route: passed over", "end: installed (0)"},
                      FailedStep{"copyToNew", false, "route: copy failure", "end: failed (1603)"},
                      FailedStep{"replace", true, "route: copy failure", "end: failed (1603)"},
                      FailedStep{"flushFolder", false, "route: copy failure", "end: failed (1603)"}),
    [](const auto& instance) { return std::string(instance.param.operation); });

// The same failures with and without a record: the same calls, the same
// boxes, the same texts.
TEST(RecordChangesNothingTest, ARunDoesTheSameWithARecordAndWithout) {
    for (const char* failing : {"", "holdFolder", "removeFile", "copyToNew", "replace"}) {
        SCOPED_TRACE(*failing ? failing : "nothing failing");
        std::vector<std::string> transcripts[2];
        for (const bool recorded : {false, true}) {
            UpgradeWorld world;
            MemoryRecord record;
            if (recorded) world.form.record = &record;
            if (*failing) world.transcript.failCall(failing, 1, true);
            static_cast<void>(world.pressInstall());
            EXPECT_EQ(record.lines.empty(), !recorded);
            transcripts[recorded] = world.transcript.lines();
        }
        EXPECT_EQ(transcripts[0], transcripts[1]);
    }
}

// Each ending as outcome.h gives its exit status, a close with what it was.
TEST_F(RecordTest, CancelAndACloseTellTheirEndings) {
    EXPECT_THROW(buttonPressed(form, files, ControlId::Command2), ProgramEnded);
    EXPECT_THAT(record.lines, ::testing::ElementsAre("end: cancelled (1602)"));
    EXPECT_TRUE(record.flushedAfter.back());
    record.lines.clear();
    EXPECT_THROW(closeRequested(form), ProgramEnded);
    EXPECT_THAT(record.lines, ::testing::ElementsAre("end: cancelled (1602)"));
}

// Closed while the completion box is up: the install is done, and so is its
// ending.
TEST_F(RecordTest, ACloseAtTheCompletionBoxTellsTheInstall) {
    form.whileBoxIsUp = [this](std::string_view) { closeRequested(form); };
    EXPECT_EQ(pressInstall(), Ending::Ended);
    ASSERT_FALSE(record.lines.empty());
    EXPECT_EQ(record.lines.back(), "end: installed (0)");
}

TEST_F(RecordTest, TheLoadTellsTheProgramsVersionAndRelease) {
    formLoaded(form);
    ASSERT_EQ(record.lines.size(), 1u);
    EXPECT_THAT(record.lines[0], ::testing::MatchesRegex("Velk Setup [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+ \\([^ ]+\\)"));
}

}  // namespace
}  // namespace velk::testing
