#pragma once
#include <windows.h>

namespace velk::win32 {

// The font the window's layout was made for: the forms run time's own
// default, MS Sans Serif at 8 points, at the given resolution. That face is
// a bitmap one with a few sizes only; where none of them is 8 points at this
// resolution, the nearest would be smaller, and Tahoma, a scalable dialog
// face that every Windows has, takes its place at 8 points.
// The caller owns it; null if Windows has none to give.
HFONT dialogFont(int dpi);

}  // namespace velk::win32
