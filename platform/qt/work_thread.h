#pragma once
#include "platform/work.h"

namespace velk::qt {

class Form1Window;

// Runs the work on a thread of its own while this thread serves the event
// loop for the window, deaf to input while working; returns once the work
// has ended, with its result.
Result keepAliveWhile(Form1Window& window, Work& work);
// Starts the thread that the work runs on, where a press does not wait for
// it; keepAliveWhile starts it itself if need be.
void startWorkThread();

}  // namespace velk::qt
