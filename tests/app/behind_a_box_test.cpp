#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/upgrade_texts.h"
#include "platform/window_events.h"
#include "tests/support/upgrade_fixture.h"

namespace velk::testing {
namespace {

// One box of a run that ends or returns, reached through the window's events
// as a backend reports them.
struct BoxCase {
    const char* name;
    ControlId pressed;        // the press that leads to the box
    const char* failingCall;  // a failure on the way there, or none
    std::string_view prompt;  // the box
    const char* endOfClose;   // how a close while it is up ends the program
};

const BoxCase kBoxes[] = {
    {"Completed", ControlId::Command1, nullptr, kCompleted, "end installed"},
    {"CopyFailure", ControlId::Command1, "copyToNew", kCopyFailure, "end failed"},
    {"FolderError", ControlId::Command1, "holdFolder", kFolderError, "end cancelled"},
    {"Aborted", ControlId::Command2, nullptr, kAborted, "end cancelled"},
};

void PrintTo(const BoxCase& box, std::ostream* out) {
    *out << box.name;
}

class BehindABoxTest : public UpgradeFixture, public ::testing::WithParamInterface<BoxCase> {
protected:
    // The press, the box's own events given by `whileUp`; whether the program ended.
    bool pressThrough(std::function<void()> whileUp) {
        const BoxCase& box = GetParam();
        if (box.failingCall) transcript.failCall(box.failingCall);
        form.whileBoxIsUp = [this, &box, whileUp](std::string_view prompt) {
            if (prompt != box.prompt || boxSeen_) return;
            boxSeen_ = true;
            transcript.note("the box is up");
            whileUp();
            transcript.note("the box is dismissed");
        };
        try {
            buttonPressed(form, files, box.pressed);
            return false;
        } catch (const ProgramEnded&) {
            return true;
        }
    }

    std::vector<std::string> linesWhileUp() const {
        const std::vector<std::string>& lines = transcript.lines();
        const auto up = std::find(lines.begin(), lines.end(), "the box is up");
        const auto down = std::find(up, lines.end(), "the box is dismissed");
        return up == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(up + 1, down);
    }

    bool boxSeen_ = false;
};

// A press of either button while the box is up starts nothing: no second
// run, no Cancel's box, no end; the box's own OK then ends the run as before.
TEST_P(BehindABoxTest, PressesOfEitherButtonDoNothing) {
    const bool ended = pressThrough([this] {
        buttonPressed(form, files, ControlId::Command1);
        buttonPressed(form, files, ControlId::Command2);
        buttonPressed(form, files, ControlId::Command1);
    });

    EXPECT_THAT(linesWhileUp(), ::testing::IsEmpty());
    const bool returns = GetParam().prompt == kFolderError;
    EXPECT_EQ(ended, !returns);
    const std::vector<std::string>& lines = transcript.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "caption Label3 \"Gathering Information... 0%\""),
              GetParam().pressed == ControlId::Command1 ? 1 : 0);
}

TEST_P(BehindABoxTest, CloseEndsWithTheOutcomeReached) {
    const bool ended = pressThrough([this] { closeRequested(form); });

    EXPECT_TRUE(ended);
    EXPECT_THAT(linesWhileUp(), ::testing::ElementsAre(GetParam().endOfClose));
}

INSTANTIATE_TEST_SUITE_P(EachBox, BehindABoxTest, ::testing::ValuesIn(kBoxes),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Once the folder error's run has returned, the window waits again: a press
// starts a new run, and a close ends as the user's cancel.
TEST_F(UpgradeFixture, AfterTheFolderErrorPressesAndClosesActAgain) {
    transcript.failCall("holdFolder");
    buttonPressed(form, files, ControlId::Command1);
    form.typeFolder("/opt/velk/");

    EXPECT_THROW(buttonPressed(form, files, ControlId::Command1), ProgramEnded);
    EXPECT_EQ(transcript.lines().back(), "end installed");
    EXPECT_THROW(closeRequested(form), ProgramEnded);
    EXPECT_EQ(transcript.lines().back(), "end cancelled");
}

}  // namespace
}  // namespace velk::testing
