#include "platform/window_events.h"

#include "app/form1_events.h"
#include "paint/form1_resize.h"

namespace velk {

void formLoaded(Forms& form) {
    Form1_Load(form);
}

void formResized(Forms& form) {
    Form1_Resize(form);
}

void buttonPressed(Forms& form, FileSystem& files, ControlId button) {
    if (button == ControlId::Command1) Command1_Click(form, files);
    if (button == ControlId::Command2) Command2_Click(form);
}

// No handler runs for a close: the program just ends.
void closeRequested(Forms& form) {
    form.end(kOutcomeOfClose);
}

}  // namespace velk
