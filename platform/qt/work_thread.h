#pragma once
#include "platform/work.h"

namespace velk::qt {

class Form1Window;

// Runs the work on a thread of its own while this thread serves the event
// loop for the window, deaf to input while working; returns once the work
// has ended, with its result.
Result keepAliveWhile(Form1Window& window, Work& work);

}  // namespace velk::qt
