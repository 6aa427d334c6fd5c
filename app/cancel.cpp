#include "app/form1_events.h"
#include "app/upgrade_texts.h"

namespace velk {

void Command2_Click(Forms& form) {
    // Nothing is left to do when the box cannot show: the user asked to stop.
    static_cast<void>(form.messageBox(kAborted, kApplicationTitle));
    form.end(Outcome::Cancelled);
}

}  // namespace velk
