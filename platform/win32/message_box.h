#pragma once
#include <windows.h>

#include <string_view>

namespace velk::win32 {

// A box with the text and one OK button, no icon, modal to its owner.
// Returns once the user has dismissed it; false when it could not show.
[[nodiscard]] bool showMessageBox(HWND owner, std::string_view prompt, std::string_view title);

}  // namespace velk::win32
