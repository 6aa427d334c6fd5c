#include "app/closing_outcome.h"
#include "app/form1_events.h"
#include "app/upgrade_texts.h"

namespace velk {

void Command2_Click(Forms& form) {
    // Nothing is left to do when the box cannot show: the user asked to stop.
    // Spelled out as pointer and length, the texts go in as immediates; a
    // copy of each whole view costs Setup.exe more code and relocations.
    static_cast<void>(
        form.messageBox({kAborted.data(), kAborted.size()}, {kApplicationTitle.data(), kApplicationTitle.size()}));
    endProgram(form, Outcome::Cancelled);
}

}  // namespace velk
