// What the screen shows of the window: the bands, behind the labels too, at
// the display's device resolution, and a label after its text changed.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <cmath>
#include <map>

#include "app/form1_layout.h"
#include "app/upgrade_texts.h"
#include "tests/qt/band_geometry.h"
#include "tests/qt/start_folder.h"
#include "tests/qt/window_child.h"

namespace velk::qt_testing {
namespace {

// Each of the four values is rounded by itself to the nearest device pixel: at 12 twips per pixel,
// a width of 2055 is 171.25 and gives 171.
QRect deviceRectOf(ControlId id, double twipsPerDevicePixel) {
    const ControlLayout& control = kForm1.control(id);
    auto px = [&](int twips) { return static_cast<int>(std::lrint(twips / twipsPerDevicePixel)); };
    return QRect(px(control.left), px(control.top), px(control.width), px(control.height));
}

enum class Grab { Screen, Paint };

// The child process draws and saves the picture, and the test reads it back from the PNG in the
// folder. Shots in the same folder therefore need different names. A function that returns a value
// cannot use ASSERT, so a failed grab is noted here and comes back as a null image, which callers
// must check before they read pixels.
QImage shotOf(const ScreenSetup& screen, const StartFolder& folder, const std::string& name, Grab grab,
              const std::function<void(Scene&)>& prepare) {
    const std::string path = folder.root() + "/" + name + ".png";
    const ChildOutcome outcome = runInWindow(screen, folder.start(), [&](Scene& scene) {
        scene.start();
        prepare(scene);
        scene.settle();
        if (grab == Grab::Screen) scene.grabScreenTo(path);
        if (grab == Grab::Paint) scene.grabPaintTo(path);
    });
    EXPECT_TRUE(outcome.returned()) << name;
    QImage shot(QString::fromStdString(path));
    EXPECT_FALSE(shot.isNull()) << name;
    // One common format lets images be compared pixel by pixel whatever format the PNG was loaded
    // in.
    return shot.convertToFormat(QImage::Format_RGB32);
}

struct BandCase {
    const char* name;
    ScreenSetup screen;
    // 1440 twips to the inch divided by the dpi: 15 at 96, 12 at 120, 10 at 144 and 7.5 at 192.
    double twipsPerDevicePixel;
    // The screen's height in device pixels times the twips per pixel, such as 1080 * 7.5 = 8100.
    int outerHeightTwips;
};

std::ostream& operator<<(std::ostream& out, const BandCase& c) {
    return out << c.name;
}

const BandCase kBandCases[] = {
    {"Vga", {640, 480, 96, true, true}, 15.0, 7200},
    {"FullHd", {1920, 1080, 96, true, true}, 15.0, 16200},
    {"Dpi120Unscaled", {1024, 768, 120, true, false}, 12.0, 9216},
    // Twice the pixels for the same twips: a band edge falls on half a logical pixel.
    {"Dpi192ScaledTwice", {1920, 1080, 192, true, true}, 7.5, 8100},
    // Beyond 32767 twips across, where 16-bit band geometry stopped short of the right edge.
    {"Qhd", {2560, 1440, 96, true, true}, 15.0, 21600},
    {"Uhd", {3840, 2160, 96, true, true}, 15.0, 32400},
    {"Uhd8k", {7680, 4320, 96, true, true}, 15.0, 64800},
    {"Uhd144Scaled", {3840, 2160, 144, true, true}, 10.0, 21600},
};

class Bands : public ::testing::TestWithParam<BandCase> {};

TEST_P(Bands, FillTheClientAreaAtDevicePixelsAndShowBehindTheLabels) {
    const BandCase c = GetParam();
    StartFolder folder;
    const QImage shot = shotOf(c.screen, folder, "bands", Grab::Paint, [](Scene&) {});
    ASSERT_FALSE(shot.isNull());
    const BandGeometry bands(c.outerHeightTwips, c.twipsPerDevicePixel);
    const int clearColumn = shot.width() - 2;  // right of every control

    int rowsChecked = 0;
    for (int row = 0; row < shot.height(); ++row) {
        const std::optional<int> band = bands.bandWellInside(row);
        // Rows for which the geometry names no band are left out here; the band edges get their
        // own check below.
        if (!band) continue;
        ASSERT_EQ(shot.pixelColor(clearColumn, row), BandGeometry::colourOf(*band)) << "row " << row;
        ++rowsChecked;
    }
    // Keeps the loop from passing with hardly a row compared.
    EXPECT_GT(rowsChecked, shot.height() / 2);
    EXPECT_NE(shot.pixelColor(clearColumn, shot.height() - 1), QColor(Qt::black)) << "the last row has a band";

    for (int band = 2; band <= 63; ++band) {
        // The first row whose centre lies on or below the edge: a band that starts at 12.2 gives
        // ceil(11.7) = 12, one that starts at 12.6 gives ceil(12.1) = 13.
        const int row = static_cast<int>(std::ceil(bands.startRow(band) - 0.5));
        if (row >= shot.height()) break;
        const double exact = bands.startRow(band);
        // The search starts two rows early so that a band drawn too high is found where it really
        // begins. If the colour never appears, the search runs to the bottom of the shot, and the
        // distance check reports it unless the edge lies there too.
        int firstOfBand = row - 2;
        while (firstOfBand < shot.height() && shot.pixelColor(clearColumn, firstOfBand) != BandGeometry::colourOf(band))
            ++firstOfBand;
        // An edge may move by at most half a row, the most that rounding to whole rows can do. The
        // tiny addition absorbs floating-point error when the edge falls exactly on a half.
        EXPECT_LE(std::abs(firstOfBand - exact), 0.5 + 1e-9) << "band " << band << " starts at row " << firstOfBand;
    }

    for (ControlId id : {ControlId::Label2, ControlId::Label4, ControlId::Label3}) {
        // A label can reach beyond a small screen, and only pixels inside the shot can be read.
        const QRect area = deviceRectOf(id, c.twipsPerDevicePixel).intersected(shot.rect());
        bool textDrawn = false;
        for (int row = area.top(); row <= area.bottom(); ++row) {
            // Letters cover the smaller part of a row, so the most frequent colour in it is the
            // background behind the text.
            std::map<QRgb, int> counts;
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = shot.pixelColor(x, row);
                // The bands are shades of blue without red, so a strong red part can only come
                // from the white text. This runs before any row is skipped, so every row of the
                // label counts for textDrawn.
                if (pixel.red() > 128) textDrawn = true;
                ++counts[pixel.rgb()];
            }
            const std::optional<int> band = bands.bandWellInside(row);
            // From the top of Command2 downwards the buttons cover part of Label4, and their
            // colour could be the most frequent one.
            if (!band || row >= deviceRectOf(ControlId::Command2, c.twipsPerDevicePixel).top()) continue;
            const auto mostCommon = std::max_element(counts.begin(), counts.end(),
                                                     [](auto& a, auto& b) { return a.second < b.second; });
            ASSERT_EQ(QColor(mostCommon->first), BandGeometry::colourOf(*band))
                << kForm1.control(id).name << " row " << row;
        }
        EXPECT_TRUE(textDrawn) << kForm1.control(id).name << " shows white text";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Bands, ::testing::ValuesIn(kBandCases),
                         [](const ::testing::TestParamInfo<BandCase>& instance) {
                             return std::string(instance.param.name);
                         });

// After a change the label must look as if it had never shown anything else.
struct ChangeCase {
    const char* name;
    std::function<void(Scene&)> change;  // ends with Label3 showing finalText
    std::string finalText;
};

std::ostream& operator<<(std::ostream& out, const ChangeCase& c) {
    return out << c.name;
}

// Sets the text through the program's forms and repaints at once, so each text really reaches the
// window before the next one replaces it. The results are dropped on purpose; the pictures decide.
void showStatus(Scene& scene, std::string_view text) {
    static_cast<void>(scene.program().forms().setCaption(ControlId::Label3, text));
    static_cast<void>(scene.program().forms().repaint(ControlId::Label3));
}

const ChangeCase kChangeCases[] = {
    {"LongerTextReplaced",
     [](Scene& scene) {
         // The first text leaves pixels that the second must clear away; without a repaint in
         // between, the first would never be drawn.
         showStatus(scene, kProcessing60);
         showStatus(scene, kDone100);
     },
     std::string(kDone100)},
    {"AfterTheFolderErrorBox",
     [](Scene& scene) {
         // The folder does not exist, so Return brings up the folder error box, after which Label3
         // shows kReenter. The box has also lain over the window by then.
         scene.window().textBox(ControlId::Text1)->setText("/no/such/velk/folder/");
         scene.press(Qt::Key_Return);
     },
     std::string(kReenter)},
};

class LabelChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LabelChange, LooksLikeAFreshWindowShowingOnlyTheNewText) {
    const ChangeCase c = GetParam();
    const ScreenSetup screen{640, 480, 96, true, true};
    StartFolder folder;
    // The three shots come from three separate runs: one with the change, one that only ever
    // showed the final text, and one left as it started.
    const QImage changed = shotOf(screen, folder, "changed", Grab::Screen, c.change);
    const QImage fresh = shotOf(screen, folder, "fresh", Grab::Screen,
                                [&](Scene& scene) { showStatus(scene, c.finalText); });
    const QImage initial = shotOf(screen, folder, "initial", Grab::Screen, [](Scene&) {});
    ASSERT_FALSE(changed.isNull() || fresh.isNull() || initial.isNull());

    // 15 twips per pixel, since this test's screen has 96 dpi.
    const QRect status = deviceRectOf(ControlId::Label3, 15.0);
    EXPECT_EQ(changed.copy(status), fresh.copy(status));
    // Without this, a label that never repainted would pass, because changed and fresh could both
    // still show the starting text.
    EXPECT_NE(changed.copy(status), initial.copy(status)) << "the new text is on screen";
    // The other labels must come out of the change untouched, with no trace of a box or of a
    // repaint that went too far.
    for (ControlId id : {ControlId::Label2, ControlId::Label4}) {
        const QRect area = deviceRectOf(id, 15.0);
        EXPECT_EQ(changed.copy(area), fresh.copy(area)) << kForm1.control(id).name;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, LabelChange, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& instance) {
                             return std::string(instance.param.name);
                         });

}  // namespace
}  // namespace velk::qt_testing
