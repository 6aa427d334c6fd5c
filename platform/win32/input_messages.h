#pragma once
#include <windows.h>

namespace velk::win32 {

// What counts as the user's input in the queue, first and last message of
// each range: keys, the client area's mouse, the frame's mouse. Read by the
// work thread, which drops it while the install works, and by the message
// box, which drops what came before it showed.
inline constexpr UINT kInputMessages[][2] = {
    {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}, {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
using InputRanges = const UINT (&)[3][2];

// The table read through a register: each loop's two bounds then cost
// Setup.exe one relocation rather than two.
inline InputRanges inputRanges() {
    const UINT(*table)[3][2] = &kInputMessages;
    asm("" : "+r"(table));
    return *table;
}

}  // namespace velk::win32
