#pragma once
#include <windows.h>

namespace velk::win32 {

// The shell's dialog font (what DEFAULT_GUI_FONT names) at 8 points for a
// window of the given resolution: the font the window's layout was made for.
// The caller owns it; null if Windows has none to give.
HFONT dialogFont(int dpi);

}  // namespace velk::win32
