#pragma once
#include <windows.h>
// After windows.h: oleacc.h needs its types.
#include <oleacc.h>

namespace velk::win32 {

// Marks the control a polite live region, so that Narrator announces the
// live region changes it raises while the focus is elsewhere. Without the
// annotation it announces nothing there.
void markPoliteLiveRegion(IAccPropServices& services, HWND control);

// The system's annotation services for the program's windows, or none where
// they cannot be had (then the control stays unmarked: its changes are only
// names). Kept for the program's life: the annotation lives with them.
IAccPropServices* annotationServices();

}  // namespace velk::win32
