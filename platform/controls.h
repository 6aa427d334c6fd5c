#pragma once

namespace velk {

// The window's controls, from the top of the window down.
enum class ControlId { Label2, Label4, Text1, Command2, Command1, Label3 };

}  // namespace velk
