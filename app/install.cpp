#include <optional>
#include <string>

#include "app/failure_route.h"
#include "app/form1_events.h"
#include "app/form1_layout.h"
#include "app/program_file_swap.h"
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
    // The failure routine: true when the run goes on with the next step.
    bool check(Result step);
    void copyFailure();  // ends the program
    void folderError();

    Result recordStartDir();
    Result changeIntoFolder();
    Result changeBack() { return files_.changeDirectory(startDir_); }
    // A file step that can take long (a slow disk, a share): the window
    // stays alive while it runs.
    template <class Step>
    Result keepingAlive(Step step) {
        WorkOf<Step> work(step);
        return form_.keepAliveWhile(work);
    }

    Forms& form_;
    FileSystem& files_;
    ProgramFileSwap swap_;
    bool removingOld_ = false;
    std::optional<bool> copyingNew_;
    std::string startDir_;
};

void UpgradeRun::run() {
    removingOld_ = false;
    if (!check(form_.setCaption(kStatus, kGathering0))) return;
    if (!check(form_.repaint(kStatus))) return;
    if (!check(recordStartDir())) return;
    if (!check(form_.setCaption(kStatus, kGathering20))) return;
    if (!check(form_.repaint(kStatus))) return;
    if (!check(changeIntoFolder())) return;
    if (!check(form_.setCaption(kStatus, kRemoving40))) return;
    removingOld_ = true;
    if (!check(form_.repaint(kStatus))) return;
    if (!check(keepingAlive([this] { return swap_.clearLeftovers(); }))) return;
    removingOld_ = false;
    if (!check(form_.setCaption(kStatus, kProcessing60))) return;
    if (!check(form_.repaint(kStatus))) return;
    if (!check(changeBack())) return;
    if (!check(form_.setCaption(kStatus, kCopying80))) return;
    if (!check(form_.repaint(kStatus))) return;
    copyingNew_ = true;
    if (!check(keepingAlive([this] { return swap_.installNew(); }))) return;
    copyingNew_ = false;
    if (!check(form_.setCaption(kStatus, kDone100))) return;
    if (!check(form_.repaint(kStatus))) return;
    if (!check(form_.messageBox(kCompleted, kApplicationTitle))) return;
    form_.end(Outcome::Installed);
}

bool UpgradeRun::check(Result step) {
    if (step) return true;
    switch (routeFailure(removingOld_, copyingNew_)) {
        case FailureRoute::GoOn: return true;
        case FailureRoute::CopyFailure: copyFailure(); return false;
        case FailureRoute::FolderError: folderError(); return false;
    }
    return false;
}

void UpgradeRun::copyFailure() {
    // The program ends as failed whether or not the box could show.
    static_cast<void>(form_.messageBox(kCopyFailure, kCopyFailureTitle));
    form_.end(Outcome::Failed);
}

// The next press must find the new file where this one did, so it starts
// from the same place. This is already the failure's own route: each part
// goes as far as it can, with nothing further to fall back on.
void UpgradeRun::folderError() {
    if (!startDir_.empty()) static_cast<void>(files_.changeDirectory(startDir_));
    static_cast<void>(form_.messageBox(kFolderError, kApplicationTitle));
    static_cast<void>(form_.setCaption(kStatus, kReenter));
}

Result UpgradeRun::recordStartDir() {
    std::optional<std::string> current = files_.currentDirectory();
    if (!current) return false;
    startDir_ = std::move(*current);
    return true;
}

// The folder is resolved here, once: the working directory that the change
// led to, held open, is the folder of the removal and of the copy alike,
// whatever the text looked like (no separator, relative, a drive alone,
// trimmed blanks) and whatever later becomes of its path.
Result UpgradeRun::changeIntoFolder() {
    const std::optional<std::string> text = form_.text(kFolderBox);
    return text && files_.changeDirectory(*text) && files_.holdFolder();
}

}  // namespace

void Command1_Click(Forms& form, FileSystem& files) {
    UpgradeRun(form, files).run();
}

}  // namespace velk
