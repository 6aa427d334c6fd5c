#pragma once
#include "platform/form_layout.h"

namespace velk {

// Hands the program to the window system: builds the window from its layout,
// runs Load, shows it and handles events until the program ends.
// Returns the exit status.
[[nodiscard]] int startForms(int argc, char** argv, const FormLayout& layout);

}  // namespace velk
