#pragma once
#include "platform/file_system.h"
#include "platform/forms.h"

namespace velk {

// The window's handlers, raised from the window's events
// (window_events.cpp). Form1_Resize lives with the gradient painter
// (paint/form1_resize.h).
void Form1_Load(Forms& form);
void Command1_Click(Forms& form, FileSystem& files);  // Install
void Command2_Click(Forms& form);                     // Cancel

}  // namespace velk
