#pragma once
#include "platform/work.h"

namespace velk::win32 {

class Form1Window;

// Runs the work on a thread of its own while this thread retrieves the
// window's messages, deaf to input while working; returns once the work has
// ended, with its result.
[[nodiscard]] Result keepAliveWhile(Form1Window& window, Work& work);

}  // namespace velk::win32
