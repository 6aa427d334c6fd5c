#include "platform/window_events.h"

#include "app/closing_outcome.h"
#include "app/form1_events.h"
#include "app/record_line.h"
#include "build_settings.h"
#include "paint/form1_resize.h"

namespace velk {
namespace {

// Handlers run one at a time and to their end. A message box's own loop still
// delivers the window's events while the box is up: a press then (a screen
// reader's, or a click sent to the button) must start nothing, as a click of
// the mouse there does nothing.
class RunningHandler {
public:
    explicit RunningHandler(Forms& form) : state_(form.events) { state_.handlerRunning = true; }
    ~RunningHandler() { state_ = Forms::EventState{}; }
    RunningHandler(const RunningHandler&) = delete;
    RunningHandler& operator=(const RunningHandler&) = delete;

private:
    Forms::EventState& state_;
};

}  // namespace

void reachOutcome(Forms& form, Outcome outcome) {
    form.events.outcomeOfClose = outcome;
}

// Each ending's text whole, with its status as outcome.h gives it (the
// Linux build exits with its low byte): no number is made in Setup.exe for
// it, and each text stays under 32 bytes, which a longer string constant
// is aligned to there. A test holds them to outcome.h's statuses.
void endProgram(Forms& form, Outcome outcome) {
    tell(form, outcome == Outcome::Installed   ? "end: installed (0)"
               : outcome == Outcome::Cancelled ? "end: cancelled (1602)"
                                               : "end: failed (1603)");
    if (form.record) form.record->flush();
    form.end(outcome);
}

void formLoaded(Forms& form) {
    tell(form, VELK_RECORDED_VERSION);
    Form1_Load(form);
}

void formResized(Forms& form) {
    Form1_Resize(form);
}

void buttonPressed(Forms& form, FileSystem& files, ControlId button) {
    if (form.events.handlerRunning) return;
    const RunningHandler running(form);
    if (button == ControlId::Command1) Command1_Click(form, files);
    if (button == ControlId::Command2) Command2_Click(form);
}

// No handler runs for a close: the program just ends.
void closeRequested(Forms& form) {
    endProgram(form, form.events.outcomeOfClose);
}

}  // namespace velk
