#include <optional>
#include <string>

#include "app/closing_outcome.h"
#include "app/failure_route.h"
#include "app/form1_events.h"
#include "app/form1_layout.h"
#include "app/program_file_swap.h"
#include "app/record_line.h"
#include "app/upgrade_texts.h"

namespace velk {
namespace {

constexpr ControlId kStatus = ControlId::Label3;
constexpr ControlId kFolderBox = ControlId::Text1;

// One press of Install. Every value is fresh for each press.
class UpgradeRun {
public:
    UpgradeRun(Forms& form, FileSystem& files) : form_(form), files_(files), swap_(files) {}

    void run();

private:
    // The failure routine: true when the run goes on with the next step;
    // a failure that is no longer passed over shows its box, and the copy
    // failure ends the program.
    bool goesOn(Result step);
    void copyFailure();  // ends the program
    void folderError();

    // The first press holds the folder the program started in (the program
    // itself may have done so at its start already), and every later press
    // keeps that one: the new file is read from it alone.
    Result recordStartDir() { return files_.holdStartFolder(); }
    Result changeIntoFolder();
    // The status label's text, told in the record as it is shown.
    Result showStage(std::string_view stage) {
        tell(form_, "stage: ", stage);
        return form_.setCaption(kStatus, stage);
    }
    // The new file is read from the start folder: it must still be there.
    Result changeBack() { return files_.startFolderHeld(); }
    // A file step that can take long (a slow disk, a share): the window
    // stays alive while it runs.
    template <class Step>
    Result keepAliveWhile(Step step) {
        WorkOf<Step> work(step);
        return form_.keepAliveWhile(work);
    }

    Forms& form_;
    FileSystem& files_;
    ProgramFileSwap swap_;
    bool removingOld_ = false;
    std::optional<bool> copyingNew_;
};

void UpgradeRun::run() {
    removingOld_ = false;
    if (!goesOn(showStage(spelled(kGathering0)))) return;
    if (!goesOn(form_.repaint(kStatus))) return;
    if (!goesOn(recordStartDir())) return;
    if (!goesOn(showStage(spelled(kGathering20)))) return;
    if (!goesOn(form_.repaint(kStatus))) return;
    if (!goesOn(changeIntoFolder())) return;
    if (!goesOn(showStage(spelled(kRemoving40)))) return;
    removingOld_ = true;
    if (!goesOn(form_.repaint(kStatus))) return;
    if (!goesOn(keepAliveWhile([this] { return swap_.clearLeftovers(); }))) return;
    removingOld_ = false;
    if (!goesOn(showStage(spelled(kProcessing60)))) return;
    if (!goesOn(form_.repaint(kStatus))) return;
    if (!goesOn(changeBack())) return;
    if (!goesOn(showStage(spelled(kCopying80)))) return;
    if (!goesOn(form_.repaint(kStatus))) return;
    copyingNew_ = true;
    if (!goesOn(keepAliveWhile([this] { return swap_.installNew(); }))) return;
    copyingNew_ = false;
    if (!goesOn(showStage(spelled(kDone100)))) return;
    if (!goesOn(form_.repaint(kStatus))) return;
    reachOutcome(form_, Outcome::Installed);
    if (!goesOn(form_.messageBox(spelled(kCompleted), spelled(kApplicationTitle)))) return;
    endProgram(form_, Outcome::Installed);
}

// The record tells the route, with the system's last error where the file
// system has not told it at the failed step itself.
bool UpgradeRun::goesOn(Result step) {
    if (step) return true;
    const FailureRoute route = routeFailure(removingOld_, copyingNew_);
    tellWithError(form_, route == FailureRoute::GoOn          ? "route: passed over"
                         : route == FailureRoute::CopyFailure ? "route: copy failure"
                                                              : "route: folder error");
    switch (route) {
        case FailureRoute::GoOn: return true;
        case FailureRoute::CopyFailure: copyFailure(); return false;
        case FailureRoute::FolderError: folderError(); return false;
    }
    return false;
}

void UpgradeRun::copyFailure() {
    // The program ends as failed whether or not the box could show.
    reachOutcome(form_, Outcome::Failed);
    static_cast<void>(form_.messageBox(spelled(kCopyFailure), spelled(kCopyFailureTitle)));
    endProgram(form_, Outcome::Failed);
}

// The next press starts afresh: it resolves its text and reads the new file
// in the held start folder, never where this press ended. This is already
// the failure's own route: each part goes as far as it can, with nothing
// further to fall back on.
void UpgradeRun::folderError() {
    static_cast<void>(form_.messageBox(spelled(kFolderError), spelled(kApplicationTitle)));
    static_cast<void>(form_.setCaption(kStatus, spelled(kReenter)));
}

// The folder is resolved here, once: the folder that the text led to, held
// open, is the folder of the removal and of the copy alike, whatever the
// text looked like (no separator, relative, a drive alone, trimmed blanks)
// and whatever later becomes of its path.
Result UpgradeRun::changeIntoFolder() {
    const std::optional<std::string> text = form_.text(kFolderBox);
    return text && files_.holdFolder(*text);
}

}  // namespace

void Command1_Click(Forms& form, FileSystem& files) {
    UpgradeRun(form, files).run();
}

}  // namespace velk
