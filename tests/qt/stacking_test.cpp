// The controls' stacking: created in reading order, the labels must still lie
// under every control that they overlap.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/form1_layout.h"
#include "platform/qt/qt_text.h"
#include "tests/qt/start_folder.h"
#include "tests/qt/window_child.h"

namespace velk::qt_testing {
namespace {

TEST(Stacking, LabelsLieUnderTheControlsTheyOverlap) {
    StartFolder folder;
    const ChildOutcome outcome = runInWindow({640, 480, 96, true, true}, folder.start(), [](Scene& scene) {
        qt::Form1Window& window = scene.window();
        // Qt keeps child widgets in stacking order, with a raised one moved to the end, so a lower
        // index means further down.
        QList<QWidget*> bottomFirst;
        // Children that are windows of their own, such as dialogs, do not stack among the controls
        // and are left out.
        for (QObject* child : window.children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) bottomFirst.append(widget);
        for (const ControlLayout& label : kForm1.controls) {
            if (label.kind != ControlKind::Label) continue;
            // The widgets carry the layout's names as object names. Each control needs its widget,
            // since the pointers are used without a check.
            QWidget* under = window.findChild<QWidget*>(qt::toQString(label.name));
            for (const ControlLayout& other : kForm1.controls) {
                QWidget* over = window.findChild<QWidget*>(qt::toQString(other.name));
                // Labels that overlap each other do not matter here. Both geometries count from
                // the parent's corner, so they can be compared directly.
                if (other.kind == ControlKind::Label || !under->geometry().intersects(over->geometry())) continue;
                // The lines follow the order of kForm1.controls, which is why Command2 is expected
                // before Command1.
                scene.report("overlap " + std::string(label.name) + " " + std::string(other.name) + " " +
                             (bottomFirst.indexOf(under) < bottomFirst.indexOf(over) ? "under" : "over"));
            }
        }
    });
    ASSERT_TRUE(outcome.returned());
    // Label4's lowest part lies under both buttons; nothing else overlaps.
    EXPECT_EQ(outcome.linesStartingWith("overlap "),
              (std::vector<std::string>{"overlap Label4 Command2 under", "overlap Label4 Command1 under"}));
}

}  // namespace
}  // namespace velk::qt_testing
