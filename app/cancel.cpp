#include "app/closing_outcome.h"
#include "app/form1_events.h"
#include "app/upgrade_texts.h"

namespace velk {

void Command2_Click(Forms& form) {
    // Nothing is left to do when the box cannot show: the user asked to stop.
    static_cast<void>(form.messageBox(spelled(kAborted), spelled(kApplicationTitle)));
    endProgram(form, Outcome::Cancelled);
}

}  // namespace velk
