// The long labels show their whole texts in the font the window uses,
// measured with Qt's own text metrics as a word-wrapping label lays them out:
// Label2 inside its box, Label4 above the buttons that cover its lowest part.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <iostream>
#include <sstream>

#include "tests/qt/start_folder.h"
#include "tests/qt/window_child.h"

namespace velk::qt_testing {
namespace {

// The name becomes the last part of the test's name, so it must be unique in the table and hold
// only characters that gtest accepts there.
struct FitCase {
    const char* name;
    ScreenSetup screen;
};

// gtest prints a parameter through this operator, so a failing case shows its name instead of the
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FitCase& c) {
    return out << c.name;
}

const FitCase kFitCases[] = {
    {"Dpi96", {1024, 768, 96, true, true}},
    {"Dpi120Unscaled", {1024, 768, 120, true, false}},
    {"Dpi120Scaled", {1280, 960, 120, true, true}},
};

// "<name> <family>|<pixels>|<lines>|<height>|<room>" for a label,
// "<name> <family>|<pixels>" for the other controls. The font's size in
// whole pixels, as both toolkits give 8 points: 11 at 96 dpi, 13 at 120.
std::string fontLine(const QWidget& widget) {
    const QFontInfo info(widget.font());
    std::ostringstream line;
    line << widget.objectName().toStdString() << " " << info.family().toStdString() << "|" << info.pixelSize();
    return line.str();
}

// With scaling on, Qt works in logical pixels at 96 dpi whatever the display's resolution: 8 * 96
// / 72 = 10.67 gives 11. Without it the display's own dpi counts: 8 * 120 / 72 = 13.33 gives 13.
// Hence Dpi120Scaled expects 11 and Dpi120Unscaled 13.
int eightPointsInPixels(const ScreenSetup& screen) {
    const double logicalDpi = screen.highDpiScaling ? 96.0 : screen.logicalDpi;
    return static_cast<int>(std::lrint(8 * logicalDpi / 72));
}

std::string fitLine(const QLabel& label, int room) {
    const QFontMetrics metrics(label.font());
    // The width is the label's real one, so the lines break where the label breaks them, while the
    // height of 100000 leaves the text free to grow past the room that it has.
    const QRect laid = metrics.boundingRect(QRect(0, 0, label.contentsRect().width(), 100000),
                                            static_cast<int>(label.alignment()) | Qt::TextWordWrap, label.text());
    std::ostringstream line;
    // The integer division turns the laid-out height into a number of lines; the fields keep the
    // order in which the test parses them.
    line << fontLine(label) << "|" << laid.height() / metrics.lineSpacing() << "|" << laid.height() << "|" << room;
    return line.str();
}

class LabelFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(LabelFit, LongLabelsShowTheirWholeTextsInAnEightPointFont) {
    StartFolder folder;
    const ChildOutcome outcome = runInWindow(GetParam().screen, folder.start(), [](Scene& scene) {
        scene.start();
        qt::Form1Window& window = scene.window();
        const QLabel& intro = *window.label(ControlId::Label2);
        const QLabel& instruction = *window.label(ControlId::Label4);
        scene.report("fit " + fitLine(intro, intro.height()));
        // Both y values count from the parent's top edge, so their difference is the part of
        // Label4 that stays free above Command1. Its own height would include the strip under the
        // buttons.
        scene.report("fit " + fitLine(instruction, window.button(ControlId::Command1)->y() - instruction.y()));
        for (ControlId id : {ControlId::Label3, ControlId::Command1, ControlId::Command2})
            scene.report("font " + fontLine(id == ControlId::Label3 ? static_cast<QWidget&>(*window.label(id))
                                                                    : *window.button(id)));
        scene.report("font " + fontLine(*window.textBox(ControlId::Text1)));
    });
    ASSERT_TRUE(outcome.returned());

    const std::vector<std::string> fits = outcome.linesStartingWith("fit ");
    const std::vector<std::string> fonts = outcome.linesStartingWith("font ");
    ASSERT_EQ(fits.size(), 2u);
    ASSERT_EQ(fonts.size(), 4u);
    for (const std::string& line : fits) {
        // The search starts after the four characters of "fit ", so it finds the space behind the
        // control's name. The family has spaces of its own and is therefore read up to the first
        // '|'.
        std::istringstream in(line.substr(line.find(' ', 4) + 1));
        std::string family;
        std::getline(in, family, '|');
        int pixels = 0, lines = 0, height = 0, room = 0;
        in >> pixels;
        // Each ignore() drops one '|' before the next number. If a number does not parse, the
        // later ones stay 0 and the check on the lines fails.
        in.ignore() >> lines;
        in.ignore() >> height;
        in.ignore() >> room;
        std::cout << GetParam().name << " " << line << "\n";
        EXPECT_EQ(family, "DejaVu Sans Condensed") << line;
        EXPECT_EQ(pixels, eightPointsInPixels(GetParam().screen)) << line << ": 8 points";
        // A text on one line would leave the word wrapping unmeasured.
        EXPECT_GT(lines, 1) << line << ": the text wraps";
        EXPECT_LE(height, room) << line << ": the whole text shows";
    }
    // The leading space belongs to the comparison: the substr below starts at the space behind the
    // control's name, as in " DejaVu Sans Condensed|11".
    const std::string everyControl = " DejaVu Sans Condensed|" + std::to_string(eightPointsInPixels(GetParam().screen));
    for (const std::string& line : fonts) EXPECT_EQ(line.substr(line.find(' ', 5)), everyControl) << line;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LabelFit, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& instance) {
                             return std::string(instance.param.name);
                         });

}  // namespace
}  // namespace velk::qt_testing
