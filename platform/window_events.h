#pragma once
#include "platform/file_system.h"
#include "platform/form_layout.h"
#include "platform/forms.h"

namespace velk {

// What a window system reports of the window, each as it happens. The
// program defines these and alone decides what an event means; a backend
// reports every one and then carries out what the handlers ask of `form`.

// Created, not yet shown.
void formLoaded(Forms& form);
// Its size was set or changed, by the program or the window system.
void formResized(Forms& form);
// By mouse or key.
void buttonPressed(Forms& form, FileSystem& files, ControlId button);
// Through the window system (its close button, Alt+F4).
void closeRequested(Forms& form);

}  // namespace velk
