#pragma once
#include "platform/forms.h"

namespace velk {

// What a close of the window ends the program with: the user's cancel, until
// the running install has reached its outcome; from then on, while only its
// box is left to confirm, that outcome. A deployment tool must never read an
// install that completed or failed as cancelled.
void reachOutcome(Forms& form, Outcome outcome);

// Ends the program with the outcome, once the record has told it with its
// exit status and been flushed.
void endProgram(Forms& form, Outcome outcome);

}  // namespace velk
