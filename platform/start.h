#pragma once
#include "platform/form_layout.h"

namespace velk {

// Hands the program to the window system: builds the window from its layout,
// runs Load, shows it and handles events until the program ends.
int startForms(int argc, char** argv, const FormLayout& layout);

}  // namespace velk
