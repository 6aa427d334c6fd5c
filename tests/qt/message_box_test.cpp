// The message boxes as the user meets them, a close by the window system,
// and the status label during a blocking Install.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <optional>

#include "app/upgrade_texts.h"
#include "tests/qt/start_folder.h"
#include "tests/qt/window_child.h"

namespace velk::qt_testing {
namespace {

// What the disk holds when the key is pressed. InstallReady has the new file and the folder,
// FolderMissing names a folder that does not exist, and NewFileMissing leaves the start folder
// without velk.exe.
enum class Setting { InstallReady, FolderMissing, NewFileMissing };

struct BoxCase {
    const char* name;
    Setting setting;
    // Pressed in the main window to bring up the box: Escape leads to Cancel, Return to Install.
    int key;
    std::string title;
    std::string text;
    std::optional<Outcome> ending;  // none: the window waits again
};

std::ostream& operator<<(std::ostream& out, const BoxCase& c) {
    return out << c.name;
}

const BoxCase kBoxCases[] = {
    {"Cancel", Setting::InstallReady, Qt::Key_Escape, "Setup", "Installation Aborted.", Outcome::Cancelled},
    {"Completed", Setting::InstallReady, Qt::Key_Return, "Setup", std::string(kCompleted), Outcome::Installed},
    {"FolderError", Setting::FolderMissing, Qt::Key_Return, "Setup", std::string(kFolderError), std::nullopt},
    {"CopyFailure", Setting::NewFileMissing, Qt::Key_Return, std::string(kCopyFailureTitle), std::string(kCopyFailure),
     Outcome::Failed},
};

class MessageBoxes : public ::testing::TestWithParam<BoxCase> {};

// While the box shows, Escape is sent to the main window: were the box not
// modal, Cancel would run and a second box would show.
TEST_P(MessageBoxes, ShowTheTextWithOneOkAndNoIconAndBlockTheWindowUntilDismissed) {
    const BoxCase c = GetParam();
    StartFolder folder;
    // FolderMissing gets the new file too, so that the folder is the one thing wrong in that case.
    if (c.setting != Setting::NewFileMissing) folder.write(folder.start() + "/velk.exe", "new");
    folder.write(folder.installation() + "/velk.exe", "old");
    // StartFolder creates no "gone" folder, so this path is certain to be missing while its parent
    // exists.
    const std::string target = c.setting == Setting::FolderMissing ? folder.root() + "/gone/" : folder.installation();

    const ChildOutcome outcome = runInWindow({}, folder.start(), [&](Scene& scene) {
        scene.start();
        scene.window().textBox(ControlId::Text1)->setText(QString::fromStdString(target));
        // The hook must be set before the key press, because the box opens and is dismissed while
        // press() is still running.
        scene.whileFirstBoxShows = [&scene] {
            // The key goes to the window handle, not to a widget, so it takes the way of a key
            // from the window system, where Qt holds back input for a window that a modal one
            // blocks. An event sent straight to a widget would pass that check by.
            QTest::keyClick(scene.window().windowHandle(), Qt::Key_Escape);
            scene.settle();
            scene.report("still showing");
        };
        scene.press(c.key);
        // Reached only if the program outlives the box; the absence of this line is how the test
        // sees that the program ended inside press().
        scene.report("after the box " + scene.window().label(ControlId::Label3)->text().toStdString());
    });

    const std::vector<std::string> expected = {describeBoxLine(c.title, c.text),
                                               "box-details icon=none buttons=OK modality=window owner=window",
                                               "still showing", "dismiss"};
    // The kept lines stay in their order, so the comparison also proves that "still showing" came
    // before "dismiss". A second box would add lines that start with "box" and make the lists
    // differ.
    std::vector<std::string> seen;
    for (const std::string& line : outcome.lines)
        if (line.rfind("box", 0) == 0 || line == "still showing" || line == "dismiss") seen.push_back(line);
    EXPECT_EQ(seen, expected);
    // With an ending, the child must stop with that outcome before its last report. Without one,
    // the callback must run to its end and Label3 must ask for the folder again.
    if (c.ending) {
        EXPECT_TRUE(outcome.endedAs(*c.ending))
            << "exit status " << outcome.exitCode << "; the program ends once the box is dismissed";
        EXPECT_TRUE(outcome.linesStartingWith("after the box").empty());
    } else {
        EXPECT_TRUE(outcome.returned());
        EXPECT_EQ(outcome.linesStartingWith("after the box"),
                  std::vector<std::string>{"after the box " + std::string(kReenter)});
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxes, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& instance) {
                             return std::string(instance.param.name);
                         });

TEST(WindowSystemClose, EndsTheProgramWithNoMessageAndNoFileTouched) {
    StartFolder folder;
    folder.write(folder.start() + "/velk.exe", "new");
    folder.write(folder.installation() + "/velk.exe", "old");
    // Taken after the files are written and before the child starts, so any file that the child
    // adds, removes or changes makes the later snapshot differ.
    const auto before = folder.snapshot();
    const std::string target = folder.installation();

    const ChildOutcome outcome = runInWindow({}, folder.start(), [&](Scene& scene) {
        scene.start();
        scene.window().textBox(ControlId::Text1)->setText(QString::fromStdString(target));
        scene.window().windowHandle()->close();
        // Gives the program the chance to act on the close. Only if it survives that does the next
        // line get reported.
        scene.settle();
        scene.report("still running after the close");
    });

    EXPECT_TRUE(outcome.endedAs(Outcome::Cancelled));
    EXPECT_TRUE(outcome.linesStartingWith("box").empty());
    EXPECT_TRUE(outcome.linesStartingWith("still running").empty());
    EXPECT_EQ(folder.snapshot(), before);
}

// Records the label's text at each of its paints.
class PaintRecorder : public QObject {
public:
    // The filter sees the label's events before the label does. Scene and label are held by
    // reference and must outlive the recorder, which as a QObject drops out of the label's filters
    // when it is destroyed.
    PaintRecorder(Scene& scene, QLabel& label) : scene_(scene), label_(label) { label.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_ && event->type() == QEvent::Paint) scene_.report("paint " + label_.text().toStdString());
        // False passes the event on, so the label still paints; true would swallow the paint and
        // change what is being tested.
        return false;
    }

private:
    Scene& scene_;
    QLabel& label_;
};

// Install runs to its box without the event loop: only a repaint inside the
// handler can put each stage on screen before the next step.
TEST(StatusLabel, PaintsEachStageInOrderBeforeInstallReachesItsBox) {
    StartFolder folder;
    folder.write(folder.start() + "/velk.exe", "new");
    folder.write(folder.installation() + "/velk.exe", "old");
    const std::string target = folder.installation() + "/";

    const ChildOutcome outcome = runInWindow({}, folder.start(), [&](Scene& scene) {
        scene.start();
        scene.window().textBox(ControlId::Text1)->setText(QString::fromStdString(target));
        // Paints still pending from the start and from the new text are done here, before the
        // recorder exists, so they cannot appear as a first stage.
        scene.settle();
        PaintRecorder recorder(scene, *scene.window().label(ControlId::Label3));
        scene.report("press");
        scene.press(Qt::Key_Return);
    });

    std::vector<std::string> stages;
    for (const std::string& line : outcome.lines) {
        // Paints from the box onwards do not count, since the box itself can cause the label to be
        // painted again.
        if (line.rfind("box", 0) == 0) break;
        // Repeated paints of one text count once, but only when they follow each other: A, A, B
        // becomes A, B, while A, B, A stays as it is and would show a stage that came back.
        if (line.rfind("paint ", 0) == 0 && (stages.empty() || stages.back() != line)) stages.push_back(line);
    }
    const std::vector<std::string> expected = {
        "paint " + std::string(kGathering0), "paint " + std::string(kGathering20),
        "paint " + std::string(kRemoving40), "paint " + std::string(kProcessing60),
        "paint " + std::string(kCopying80),  "paint " + std::string(kDone100)};
    EXPECT_EQ(stages, expected);
    // The space and bracket in the prefix select the line with title and text and leave out the
    // "box-details" line.
    EXPECT_EQ(outcome.linesStartingWith("box ["),
              std::vector<std::string>{describeBoxLine("Setup", std::string(kCompleted))});
    EXPECT_TRUE(outcome.endedAs(Outcome::Installed));
    // The outcome alone does not prove the copy, so the old file's content must have given way to
    // the new one's.
    EXPECT_EQ(folder.read(folder.installation() + "/velk.exe"), std::optional<std::string>("new"));
}

}  // namespace
}  // namespace velk::qt_testing
