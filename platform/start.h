#pragma once

namespace velk {

// Hands the program to the window system: builds the window from its layout,
// runs Load, shows it and handles events until the program ends.
// Returns the exit status.
[[nodiscard]] int startForms(int argc, char** argv);

}  // namespace velk
