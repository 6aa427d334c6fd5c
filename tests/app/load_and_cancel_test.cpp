/*
 * Calls the handlers for loading the window and for its cancel button directly, on a MemoryForms
 * of a given screen size, and reads their effects from the transcript. Loading is run for several
 * screen sizes, in twips; cancelling has to end the program whether or not its box shows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/form1_events.h"
#include "app/form1_layout.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/memory_forms.h"

namespace velk::testing {
namespace {

using ::testing::ElementsAre;

struct Screen {
    Twip width, height;
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.width << " x " << screen.height << " twips";
}

class LoadTest : public ::testing::TestWithParam<Screen> {};

TEST_P(LoadTest, SetsWidthThenHeightEachPaintingTheBands) {
    const Screen screen = GetParam();
    Transcript transcript;
    MemoryForms form(transcript, screen.width, screen.height);

    Form1_Load(form);

    // Each size change paints at once, so the first painting still has the old height. Only the
    // second is measured by both final sizes.
    EXPECT_THAT(transcript.lines(),
                ElementsAre("setWidth " + std::to_string(screen.width), "Resize painted 63 boxes",
                            "setHeight " + std::to_string(screen.height), "Resize painted 63 boxes"));
    EXPECT_EQ(form.Width(), screen.width);
    EXPECT_EQ(form.Height(), screen.height);
    // The last painting is measured by the final size: its bands end near the
    // screen's height and run across its whole width.
    const Box& last = form.paintings().back().back();
    // The height has a tolerance, the width none: on a 7200 twip screen the last band may end from
    // 7169 to 7231.
    EXPECT_NEAR(last.y2, screen.height, 31);
    EXPECT_EQ(last.x2, screen.width);
}

// Larger and smaller than the window as designed (8250 x 8280 twips outside).
INSTANTIATE_TEST_SUITE_P(Screens, LoadTest,
                         ::testing::Values(Screen{9600, 7200}, Screen{28800, 16200}, Screen{4800, 3600}));

TEST(CancelTest, ShowsAbortedUnderTheApplicationTitleThenEndsTouchingNoFile) {
    Transcript transcript;
    MemoryForms form(transcript, 9600, 7200);

    // Here the program's end is an exception, which the handler must let through; the test then
    // goes on to read the transcript.
    EXPECT_THROW(Command2_Click(form), ProgramEnded);

    EXPECT_THAT(transcript.lines(), ElementsAre("box [Setup] \"Installation Aborted.\"", "end cancelled"));
}

TEST(CancelTest, EndsEvenWhenTheBoxCannotShow) {
    Transcript transcript;
    transcript.failCall("messageBox");
    MemoryForms form(transcript, 9600, 7200);

    EXPECT_THROW(Command2_Click(form), ProgramEnded);
    // Only the last line is checked, so it does not matter what the failed box leaves in the
    // transcript.
    EXPECT_EQ(transcript.lines().back(), "end cancelled");
}

}  // namespace
}  // namespace velk::testing
