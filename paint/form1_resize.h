#pragma once
#include "platform/drawing_target.h"

namespace velk {

// Repaints the window's bands from pure blue, top down, on every size change.
void Form1_Resize(DrawingTarget& form);

}  // namespace velk
