#pragma once
#include <windows.h>

namespace velk::win32 {

// The messages that Form1Window posts to itself, to act once the message at
// hand is over. One list, so that no two share a value.
enum PrivateMessage : UINT {
    // A control has the focus; see Form1Window::defaultFollowsFocus.
    kDefaultFollowsFocus = WM_APP + 1,
    // A stale size came in; see Form1Window::keepOuterSize.
    kRestoreOuterSize = WM_APP + 2,
};

}  // namespace velk::win32
