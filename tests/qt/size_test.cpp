// The window's size and geometry on screens of several sizes and resolutions.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <sstream>

#include "tests/qt/start_folder.h"
#include "tests/qt/window_child.h"

namespace velk::qt_testing {
namespace {

// Expected and reported rectangles both pass through here, so comparing them as text compares the
// numbers.
std::string rectLine(const char* what, const QRect& r) {
    std::ostringstream line;
    line << what << " " << r.x() << " " << r.y() << " " << r.width() << " " << r.height();
    return line.str();
}

std::string rectLine(const char* what, int x, int y, int width, int height) {
    return rectLine(what, QRect(x, y, width, height));
}

struct ScreenCase {
    const char* name;
    ScreenSetup screen;
    // The size in Qt's logical pixels: 1920 x 1080 at 192 dpi with scaling is halved to 960 x 540,
    // while without scaling it equals the device size.
    QRect logicalScreen;
    // Per logical pixel, so it stays 15 whenever scaling is on, even at 192 dpi; only the unscaled
    // 120 dpi screen has 1440 / 120 = 12.
    int twipsPerPixel;
    // At 15 twips per pixel this is 136, 112, 137 and 33. At 12 the width is 171.25 and the height
    // 41.25, rounded to 171 and 41.
    QRect install;  // Command1 at 2040, 1680, 2055 x 495 twips
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& c) {
    return out << c.name;
}

const ScreenCase kScreenCases[] = {
    {"Vga", {640, 480, 96, true, true}, {0, 0, 640, 480}, 15, {136, 112, 137, 33}},
    {"XgaWithoutFrame", {1024, 768, 96, false, true}, {0, 0, 1024, 768}, 15, {136, 112, 137, 33}},
    {"FullHd", {1920, 1080, 96, true, true}, {0, 0, 1920, 1080}, 15, {136, 112, 137, 33}},
    {"SmallerThanTheDesign", {320, 240, 96, true, true}, {0, 0, 320, 240}, 15, {136, 112, 137, 33}},
    {"Dpi120Unscaled", {1024, 768, 120, true, false}, {0, 0, 1024, 768}, 12, {170, 140, 171, 41}},
    {"Dpi192ScaledTwice", {1920, 1080, 192, true, true}, {0, 0, 960, 540}, 15, {136, 112, 137, 33}},
};

class ScreenSizes : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenSizes, AfterLoadTheFrameCoversTheScreenAndControlsKeepTheirTwips) {
    const ScreenCase c = GetParam();
    StartFolder folder;
    const ChildOutcome outcome = runInWindow(c.screen, folder.start(), [](Scene& scene) {
        scene.start();
        // The window system may still be placing the window after start(), so its geometry is read
        // once that has settled.
        scene.settle();
        qt::Form1Window& window = scene.window();
        qt::QtForms& forms = scene.program().forms();
        scene.report(rectLine("screen", window.screen()->geometry()));
        scene.report(rectLine("frame", window.frameGeometry()));
        scene.report(rectLine("outer-twips", 0, 0, static_cast<int>(forms.Width()), static_cast<int>(forms.Height())));
        scene.report(rectLine("screen-twips", 0, 0, forms.screenWidth(), forms.screenHeight()));
        scene.report(rectLine("install", window.button(ControlId::Command1)->geometry()));
    });
    // The window covers the whole screen, so one rectangle serves for both its outer size and the
    // screen's: 1024 x 768 at 12 twips gives 12288 x 9216.
    const QRect twips(0, 0, c.logicalScreen.width() * c.twipsPerPixel, c.logicalScreen.height() * c.twipsPerPixel);
    // The space at the end of the prefix keeps the "screen-twips" line out of this list.
    EXPECT_EQ(outcome.linesStartingWith("screen "), std::vector<std::string>{rectLine("screen", c.logicalScreen)});
    EXPECT_EQ(outcome.linesStartingWith("frame"), std::vector<std::string>{rectLine("frame", c.logicalScreen)});
    EXPECT_EQ(outcome.linesStartingWith("screen-twips"), std::vector<std::string>{rectLine("screen-twips", twips)});
    EXPECT_EQ(outcome.linesStartingWith("outer-twips"), std::vector<std::string>{rectLine("outer-twips", twips)});
    EXPECT_EQ(outcome.linesStartingWith("install"), std::vector<std::string>{rectLine("install", c.install)});
    EXPECT_TRUE(outcome.returned());
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizes, ::testing::ValuesIn(kScreenCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& instance) {
                             return std::string(instance.param.name);
                         });

// The point must lie inside the image; the callers take width and height minus 1 for the last
// column and row.
std::string pixelLine(const char* what, const QImage& image, QPoint at) {
    const QColor colour = image.pixelColor(at);
    std::ostringstream line;
    line << what << " " << colour.red() << " " << colour.green() << " " << colour.blue();
    return line.str();
}

// A hidden window gets no resize event: each setter must paint by itself,
// so that the bands are there before the window first shows.
TEST(SizeSetters, PaintTheBandsWhileTheWindowIsStillHidden) {
    StartFolder folder;
    const ChildOutcome outcome = runInWindow({1024, 768, 96, true, true}, folder.start(), [](Scene& scene) {
        qt::Form1Window& window = scene.window();
        qt::QtForms& forms = scene.program().forms();
        // There is no scene.start() in this test, so the window stays hidden and the surface is
        // still as the constructor left it, black in this corner.
        scene.report(pixelLine("created top-left", window.surface(), {0, 0}));
        forms.setWidth(forms.screenWidth());
        // The pixel is read before the height changes, so it shows what setWidth painted by
        // itself. The surface is fetched again after setHeight for the same reason.
        const QImage& afterWidth = window.surface();
        scene.report(pixelLine("width top-right", afterWidth, {afterWidth.width() - 1, 0}));
        scene.report("width outer " + std::to_string(static_cast<int>(forms.Width())));
        forms.setHeight(forms.screenHeight());
        const QImage& afterHeight = window.surface();
        scene.report(
            pixelLine("height bottom-right", afterHeight, {afterHeight.width() - 1, afterHeight.height() - 1}));
        scene.report("height outer " + std::to_string(static_cast<int>(forms.Height())));
        // Confirms the premise: had a setter shown the window, a resize event could have done the
        // painting.
        scene.report(window.isVisible() ? "visible" : "hidden");
    });
    // 1024 * 15 = 15360 and 768 * 15 = 11520. Blue goes from 255 in band 1 to 15 in band 61, which
    // is 240 over 60 steps, or 4 for each band.
    const std::vector<std::string> expected = {
        "created top-left 0 0 0",
        "width top-right 0 0 255",
        "width outer 15360",
        // Bands are 183 twips; the client's last row, 741 - 1 pixels down
        // under the designed frame, lies at 11100 twips, in band 61.
        "height bottom-right 0 0 15",
        "height outer 11520",
        "hidden",
    };
    // A child that returns adds one closing line of its own, which is cut off here. All other
    // lines are compared, so an unexpected report fails the test too.
    std::vector<std::string> seen(outcome.lines.begin(), outcome.lines.end() - (outcome.returned() ? 1 : 0));
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(outcome.returned());
}

}  // namespace
}  // namespace velk::qt_testing
