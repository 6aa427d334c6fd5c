// Keys through the window system, in every focus state, against the real
// window and handlers: Install's folder error, Cancel's box and end, or nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "app/upgrade_texts.h"
#include "tests/qt/start_folder.h"
#include "tests/qt/window_child.h"

namespace velk::qt_testing {
namespace {

// The three are told apart by the boxes reported and by how the run ends: Install shows the folder
// error and the window stays, Cancel shows its own box and ends the program, Nothing shows no box.
enum class Pressed { Install, Cancel, Nothing };

struct KeyCase {
    const char* name;
    std::optional<ControlId> focus;  // none: as the window first shows
    int key;
    Qt::KeyboardModifiers modifiers;
    Pressed expected;
};

// Lets GoogleTest print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
    return out << c.name;
}

const KeyCase kKeyCases[] = {
    {"EnterAtStart", std::nullopt, Qt::Key_Return, Qt::NoModifier, Pressed::Install},
    {"KeypadEnterAtStart", std::nullopt, Qt::Key_Enter, Qt::KeypadModifier, Pressed::Install},
    {"SpaceOnInstall", ControlId::Command1, Qt::Key_Space, Qt::NoModifier, Pressed::Install},
    {"EnterOnInstall", ControlId::Command1, Qt::Key_Return, Qt::NoModifier, Pressed::Install},
    {"EscapeOnInstall", ControlId::Command1, Qt::Key_Escape, Qt::NoModifier, Pressed::Cancel},
    {"AltCOnInstall", ControlId::Command1, Qt::Key_C, Qt::AltModifier, Pressed::Cancel},
    {"TabOnInstall", ControlId::Command1, Qt::Key_Tab, Qt::NoModifier, Pressed::Nothing},
    {"EnterOnCancel", ControlId::Command2, Qt::Key_Return, Qt::NoModifier, Pressed::Cancel},
    {"KeypadEnterOnCancel", ControlId::Command2, Qt::Key_Enter, Qt::KeypadModifier, Pressed::Cancel},
    {"SpaceOnCancel", ControlId::Command2, Qt::Key_Space, Qt::NoModifier, Pressed::Cancel},
    {"EscapeOnCancel", ControlId::Command2, Qt::Key_Escape, Qt::NoModifier, Pressed::Cancel},
    {"AltIOnCancel", ControlId::Command2, Qt::Key_I, Qt::AltModifier, Pressed::Install},
    {"EnterInFolderBox", ControlId::Text1, Qt::Key_Return, Qt::NoModifier, Pressed::Install},
    {"KeypadEnterInFolderBox", ControlId::Text1, Qt::Key_Enter, Qt::KeypadModifier, Pressed::Install},
    {"EscapeInFolderBox", ControlId::Text1, Qt::Key_Escape, Qt::NoModifier, Pressed::Cancel},
    {"AltIInFolderBox", ControlId::Text1, Qt::Key_I, Qt::AltModifier, Pressed::Install},
    {"AltCInFolderBox", ControlId::Text1, Qt::Key_C, Qt::AltModifier, Pressed::Cancel},
    {"SpaceInFolderBox", ControlId::Text1, Qt::Key_Space, Qt::NoModifier, Pressed::Nothing},
    {"LetterIInFolderBox", ControlId::Text1, Qt::Key_I, Qt::NoModifier, Pressed::Nothing},
    {"LetterCInFolderBox", ControlId::Text1, Qt::Key_C, Qt::NoModifier, Pressed::Nothing},
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, PressesTheButtonItShould) {
    const KeyCase c = GetParam();
    StartFolder folder;
    // A folder that does not exist makes Install stop at the folder error, so a press is visible
    // without an installation taking place.
    const std::string missing = folder.root() + "/no-such-folder/";
    const ChildOutcome outcome = runInWindow({}, folder.start(), [&](Scene& scene) {
        scene.start();
        scene.window().textBox(ControlId::Text1)->setText(QString::fromStdString(missing));
        // Without a focus in the case nothing is set here, so the key meets the focus that the
        // window chose for itself.
        if (c.focus) {
            // The two branches give pointers to different widget classes; the cast gives the
            // expression the common type.
            QWidget* target = *c.focus == ControlId::Text1
                                  ? static_cast<QWidget*>(scene.window().textBox(ControlId::Text1))
                                  : scene.window().button(*c.focus);
            target->setFocus(Qt::OtherFocusReason);
        }
        scene.press(c.key, c.modifiers);
    });

    // The whole list is compared below, so a key that pressed a button twice, or both buttons,
    // fails as well.
    const std::vector<std::string> boxes = outcome.linesStartingWith("box [");
    switch (c.expected) {
        case Pressed::Install:
            EXPECT_EQ(boxes, std::vector<std::string>{describeBoxLine("Setup", std::string(kFolderError))});
            EXPECT_TRUE(outcome.returned());
            break;
        case Pressed::Cancel:
            EXPECT_EQ(boxes, std::vector<std::string>{describeBoxLine("Setup", "Installation Aborted.")});
            EXPECT_TRUE(outcome.endedAs(Outcome::Cancelled));
            break;
        case Pressed::Nothing:
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(outcome.returned());
            break;
    }
    EXPECT_TRUE(outcome.linesStartingWith("window never").empty());
    // Stands after the switch so that it holds for Install too: the folder error must come before
    // anything is written.
    EXPECT_EQ(folder.snapshot().size(), 2u) << "no file may appear in either folder";
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& instance) {
                             // Becomes part of the test's name, so names in the table must be
                             // unique and made of letters, digits or underscores.
                             return std::string(instance.param.name);
                         });

// Qt gives a null pointer when no widget of the application has the focus, and that is reported as
// a word of its own.
std::string focusName() {
    QWidget* focused = QApplication::focusWidget();
    return focused == nullptr ? "nothing" : focused->objectName().toStdString();
}

// Three presses each way must end where they began, which shows that the cycle holds these three
// controls and no other. Each step is reported as a line, so the order is checked along with the
// members.
TEST(Focus, StartsOnInstallAndTabCyclesTheThreeControlsBothWays) {
    StartFolder folder;
    const ChildOutcome outcome = runInWindow({}, folder.start(), [](Scene& scene) {
        scene.start();
        scene.report("focus " + focusName());
        for (int i = 0; i < 3; ++i) {
            scene.press(Qt::Key_Tab);
            scene.report("focus " + focusName());
        }
        for (int i = 0; i < 3; ++i) {
            // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier
            // still set.
            scene.press(Qt::Key_Backtab, Qt::ShiftModifier);
            scene.report("focus " + focusName());
        }
    });
    // The first entry is the focus at the start, the next three follow Tab, and the last three
    // follow Shift+Tab back through the same controls.
    const std::vector<std::string> expected = {"focus Command1", "focus Command2", "focus Text1",   "focus Command1",
                                               "focus Text1",    "focus Command2", "focus Command1"};
    EXPECT_EQ(outcome.linesStartingWith("focus "), expected);
    EXPECT_TRUE(outcome.returned());
}

}  // namespace
}  // namespace velk::qt_testing
