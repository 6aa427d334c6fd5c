/*
 * Checks the gradient painter by recording the boxes it asks for instead of drawing them.
 * PaintGradient takes the target's size, the three starting colour components and a direction, and
 * the recorded list shows where each of the 63 bands went, in painting order. The components are
 * passed as variables that the painter changes, so a test that reads them afterwards sees where
 * the fade stopped. The resize tests go through Form1_Resize instead, and use the target's memory
 * of earlier rows to see what a second painting leaves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "paint/form1_resize.h"
#include "paint/gradient.h"

namespace velk {
namespace {

// Edges in twips as the painter gave them. The lower edge is exclusive: one band's y2 is the next
// one's y1 when painting downward.
struct Box {
    int x1, y1, x2, y2;
    Colour colour;
};

// Records the boxes, and keeps a column of "pixels" (one per twip row) to
// show what a later painting leaves of an earlier one.
class RecordingTarget final : public DrawingTarget {
public:
    RecordingTarget(double width, double height) : width_(width), height_(height) {}
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    // Keeps the box as given, even when it lies partly outside the target, but colours only rows
    // from 0 on. A box from 0 to 114 colours rows 0 to 113, and one of zero height is recorded
    // without colouring a row.
    void Line(Twip x1, Twip y1, Twip x2, Twip y2, Colour colour) override {
        boxes.push_back({x1, y1, x2, y2, colour});
        for (int row = std::max<int>(0, y1); row < y2; ++row) rows[row] = colour;
    }
    // Forgets the boxes but keeps the rows, as the next painting is meant to land on top of the
    // earlier one.
    void resize(double width, double height) {
        width_ = width;
        height_ = height;
        boxes.clear();
    }

    std::vector<Box> boxes;
    // A row that is missing here was never painted, which is different from one painted black.
    std::map<int, Colour> rows;

private:
    double width_, height_;
};

Colour blue(int value) {
    return rgb(0, 0, value);
}

// The expected numbers follow from height / 63 rounded. For 7200 that is 114.29, so 114: the last
// band runs from 62 * 114 = 7068 to 63 * 114 = 7182, and 18 twips below it stay unpainted.
struct WindowCase {
    double width, height;
    int bandHeight;
    int lastTop, lastBottom;
};

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.width << " x " << c.height;
}

class WindowGradientTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowGradientTest, PaintsSixtyThreeBandsFromPureBlueDown) {
    const WindowCase c = GetParam();
    RecordingTarget target(c.width, c.height);
    // Input and result at once: the painter lowers these variables as it goes, so they must be set
    // afresh before each call.
    std::int32_t red = 0, green = 0, blueValue = 255;

    PaintGradient(target, red, green, blueValue, -1);

    ASSERT_EQ(target.boxes.size(), 63u);
    int k = 0;  // the painter's own band number, from 1
    for (const Box& band : target.boxes) {
        ++k;
        SCOPED_TRACE("band " + std::to_string(k));
        EXPECT_EQ(band.x1, 0);
        EXPECT_EQ(band.x2, c.width);
        EXPECT_EQ(band.y1, (k - 1) * c.bandHeight);
        EXPECT_EQ(band.y2, k * c.bandHeight);
        EXPECT_EQ(band.colour, blue(255 - 4 * (k - 1)));
    }
    EXPECT_EQ(target.boxes.back().y1, c.lastTop);
    EXPECT_EQ(target.boxes.back().y2, c.lastBottom);
    EXPECT_EQ(target.boxes.back().colour, blue(7));
    EXPECT_EQ(red, 0);
    EXPECT_EQ(green, 0);
    // Band 63 is painted with 255 - 4 * 62 = 7, and the components are lowered once more after it,
    // which leaves 3.
    EXPECT_EQ(blueValue, 3);
}

// The rounding may miss the bottom either way: 9000 / 63 = 142.86 gives 143 and an end at 9009,
// past the target, while 16200 / 63 = 257.14 gives 257 and an end at 16191, 9 twips short.
INSTANTIATE_TEST_SUITE_P(Screens, WindowGradientTest,
                         ::testing::Values(WindowCase{9600, 7200, 114, 7068, 7182},
                                           WindowCase{12000, 9000, 143, 8866, 9009},
                                           WindowCase{15360, 11520, 183, 11346, 11529},
                                           WindowCase{28800, 16200, 257, 15934, 16191},
                                           WindowCase{32760, 7200, 114, 7068, 7182}));

// Beyond 16 bits the bands still cover the whole target. Screens at 96 dpi
// (15 twips a pixel) unless said otherwise; 3840 x 2160 at 144 dpi is a
// 2560 x 1440 logical screen, 38400 x 21600 twips.
INSTANTIATE_TEST_SUITE_P(WideScreens, WindowGradientTest,
                         ::testing::Values(WindowCase{38400, 21600, 343, 21266, 21609},
                                           WindowCase{57600, 32400, 514, 31868, 32382},
                                           WindowCase{115200, 64800, 1029, 63798, 64827},
                                           WindowCase{32768, 32768, 520, 32240, 32760},
                                           WindowCase{40000, 40000, 635, 39370, 40005}));

TEST(WideTargetTest, BandsReachBothEdgesAndNothingWraps) {
    for (const auto& [width, height] :
         {std::pair{115200.0, 64800.0}, std::pair{1e6, 1e6}, std::pair{32767.0, 32767.0}}) {
        RecordingTarget target(width, height);
        std::int32_t red = 0, green = 0, blueValue = 255;
        PaintGradient(target, red, green, blueValue, -1);
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        ASSERT_EQ(target.boxes.size(), 63u);
        EXPECT_EQ(target.boxes.front().y1, 0);
        EXPECT_EQ(target.boxes.back().x2, static_cast<int>(width));
        // Rounding shifts the band height by half a twip at most, and 63 bands add that up to
        // 31.5. For 64800 the height is 1029 instead of 1028.57, so the end is 64827, 27 twips too
        // low.
        EXPECT_LE(std::abs(target.boxes.back().y2 - height), 31.5) << "the last band ends near the bottom";
        for (std::size_t k = 1; k < target.boxes.size(); ++k) EXPECT_GT(target.boxes[k].y2, target.boxes[k].y1);
    }
}

TEST(WideTargetTest, BottomUpBeyondSixteenBitsStartsAtTheBottom) {
    RecordingTarget target(115200, 64800);
    std::int32_t red = 0, green = 0, blueValue = 255;
    PaintGradient(target, red, green, blueValue, 0);
    // 64800 / 63 = 1028.57 rounds to 1029, so the first band begins at 63771, which is beyond what
    // 16 signed bits hold.
    EXPECT_EQ(target.boxes.front().y1, 64800 - 1029);
    EXPECT_EQ(target.boxes.front().y2, 64800);
    EXPECT_EQ(target.boxes.back().y1, 64800 - 63 * 1029);  // -27, above the client area
}

struct RoundCase {
    double value;
    Twip rounded;
};

TEST(RoundToTwipTest, HalvesGoToTheEvenNeighbourAndExtremesAreHeld) {
    const RoundCase cases[] = {{0.5, 0},
                               {1.5, 2},
                               {2.5, 2},
                               {-0.5, 0},
                               {-1.5, -2},
                               {-2.5, -2},
                               {114.29, 114},
                               {142.86, 143},
                               {32767.5, 32768},
                               {32768.5, 32768},
                               {-32768.5, -32768},
                               {65535.5, 65536},
                               {1e300, 2147483647},
                               {-1e300, -2147483647 - 1},
                               {2147483646.5, 2147483646},
                               {-0.25, 0},
                               {-0.75, -1}};
    for (const RoundCase& c : cases) EXPECT_EQ(roundToTwip(c.value), c.rounded) << c.value;
    EXPECT_EQ(roundToTwip(std::numeric_limits<double>::quiet_NaN()), std::numeric_limits<Twip>::min());
}

// Bands are counted up from the bottom edge. For 9000 the height is 143, so the first band is 8857
// to 9000 and the last runs from 9000 - 63 * 143 = -9 to 134.
struct BottomUpCase {
    double height;
    std::int16_t downward;
    int firstTop, firstBottom, lastTop, lastBottom;
};

void PrintTo(const BottomUpCase& c, std::ostream* out) {
    *out << "height " << c.height << ", downward " << c.downward;
}

class BottomUpTest : public ::testing::TestWithParam<BottomUpCase> {};

// The direction is not a plain true or false: 1, 2 and -2 must give the same boxes as 0.
TEST_P(BottomUpTest, AnyValueButMinusOneStartsAtTheBottom) {
    const BottomUpCase c = GetParam();
    RecordingTarget target(9600, c.height);
    std::int32_t red = 0, green = 0, blueValue = 255;

    PaintGradient(target, red, green, blueValue, c.downward);

    ASSERT_EQ(target.boxes.size(), 63u);
    EXPECT_EQ(target.boxes.front().y1, c.firstTop);
    EXPECT_EQ(target.boxes.front().y2, c.firstBottom);
    EXPECT_EQ(target.boxes.front().colour, blue(255));
    EXPECT_EQ(target.boxes.back().y1, c.lastTop);
    EXPECT_EQ(target.boxes.back().y2, c.lastBottom);
    EXPECT_EQ(target.boxes.back().colour, blue(7));
    for (std::size_t k = 1; k < target.boxes.size(); ++k)
        EXPECT_EQ(target.boxes[k].y2, target.boxes[k - 1].y1) << "band " << k + 1 << " sits on the one below";
}

INSTANTIATE_TEST_SUITE_P(Heights, BottomUpTest,
                         ::testing::Values(BottomUpCase{7200, 0, 7086, 7200, 18, 132},
                                           BottomUpCase{9000, 0, 8857, 9000, -9, 134},
                                           BottomUpCase{7200, 1, 7086, 7200, 18, 132},
                                           BottomUpCase{7200, 2, 7086, 7200, 18, 132},
                                           BottomUpCase{7200, -2, 7086, 7200, 18, 132}));

// At height 7200 the last band's top is 7200 - 63 * 114 = 18, so row 17 must be missing from the
// map and row 18 must hold the last colour.
TEST(BottomUpTest, LeavesTheRowsAboveTheLastBandAsTheyWere) {
    RecordingTarget target(9600, 7200);
    std::int32_t red = 0, green = 0, blueValue = 255;
    PaintGradient(target, red, green, blueValue, 0);
    EXPECT_EQ(target.rows.count(17), 0u);
    EXPECT_EQ(target.rows.at(18), blue(7));
}

struct SmallCase {
    double height;
    int bandHeight;
};

void PrintTo(const SmallCase& c, std::ostream* out) {
    *out << "height " << c.height;
}

class SmallTargetTest : public ::testing::TestWithParam<SmallCase> {};

// The band height is the quotient rounded, a half to even; never cut.
TEST_P(SmallTargetTest, BandHeightIsTheRoundedQuotient) {
    const SmallCase c = GetParam();
    RecordingTarget target(100, c.height);
    std::int32_t red = 0, green = 0, blueValue = 255;

    PaintGradient(target, red, green, blueValue, -1);

    ASSERT_EQ(target.boxes.size(), 63u);
    EXPECT_EQ(target.boxes.front().y2 - target.boxes.front().y1, c.bandHeight);
    EXPECT_EQ(target.boxes.back().y2, 63 * c.bandHeight);
}

// The heights sit around the points where the rounding turns: 31.5 / 63 is exactly 0.5 and goes to
// 0, 32 gives 1; 94.5 / 63 is exactly 1.5 and goes to 2, 94 gives 1. With a band height of 0 all
// 63 boxes are still drawn, each empty.
INSTANTIATE_TEST_SUITE_P(Heights, SmallTargetTest,
                         ::testing::Values(SmallCase{31, 0}, SmallCase{31.5, 0}, SmallCase{32, 1}, SmallCase{94, 1},
                                           SmallCase{94.5, 2}, SmallCase{95, 2}, SmallCase{157, 2}, SmallCase{158, 3},
                                           SmallCase{9000, 143}));

// 30.6 / 63 = 0.49 rounds to a band height of 0, while the starting edge is 30.6 itself rounded,
// 31. With nothing to subtract, each box stays there.
TEST(SmallTargetTest, ZeroHeightBandsBottomUpSitAtTheRoundedHeight) {
    RecordingTarget target(100, 30.6);
    std::int32_t red = 0, green = 0, blueValue = 255;
    PaintGradient(target, red, green, blueValue, 0);
    for (const Box& box : target.boxes) {
        EXPECT_EQ(box.y1, 31);
        EXPECT_EQ(box.y2, 31);
    }
}

TEST(ColourTest, ComponentsFallByFourAndStopAtZeroEach) {
    RecordingTarget target(9600, 7200);
    std::int32_t red = 100, green = 50, blueValue = 255;

    PaintGradient(target, red, green, blueValue, -1);

    ASSERT_EQ(target.boxes.size(), 63u);
    int k = 0;
    for (const Box& band : target.boxes) {
        ++k;
        // Red reaches 0 exactly, at band 26. Green is 2 at band 13 and would be -2 at band 14, so
        // it is held at 0 while blue goes on falling.
        const int r = k <= 25 ? 100 - 4 * (k - 1) : 0;
        const int g = k <= 13 ? 50 - 4 * (k - 1) : 0;
        EXPECT_EQ(band.colour, rgb(r, g, 255 - 4 * (k - 1))) << "band " << k;
    }
    EXPECT_EQ(red, 0);
    EXPECT_EQ(green, 0);
    EXPECT_EQ(blueValue, 3);
}

// A painting leaves its blue at 3, so a handler that kept its components between calls would begin
// the second one nearly black. Box 63 is the first of the second painting.
TEST(ResizeTest, EveryPaintingStartsAgainFromPureBlue) {
    RecordingTarget target(9600, 7200);
    Form1_Resize(target);
    Form1_Resize(target);
    ASSERT_EQ(target.boxes.size(), 126u);
    EXPECT_EQ(target.boxes[0].colour, blue(255));
    EXPECT_EQ(target.boxes[63].colour, blue(255));
    EXPECT_EQ(target.boxes[63].y1, 0);
}

TEST(ResizeTest, ShorterPaintingLeavesTheTallerOnesLowerRows) {
    RecordingTarget target(9600, 9000);
    Form1_Resize(target);
    // Copied before the second painting overwrites the map. Row 7181 lies in band 51 of the tall
    // painting, blue 55, and in the last band of the shorter one, blue 7, so the two can be told
    // apart.
    const std::map<int, Colour> tall = target.rows;
    target.resize(9600, 7200);
    Form1_Resize(target);

    // The shorter painting ends at 7182; below it the taller one's bands remain.
    EXPECT_EQ(target.rows.at(7181), blue(7));
    for (int row = 7182; row < 9009; ++row) ASSERT_EQ(target.rows.at(row), tall.at(row)) << "row " << row;
}

}  // namespace
}  // namespace velk
