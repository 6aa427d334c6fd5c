#pragma once
#include <windows.h>

namespace velk::win32 {

// Copies everything from the file pointer of `from` to its end onto `to`.
// Flushing is the caller's part.
[[nodiscard]] bool copyContents(HANDLE from, HANDLE to);

}  // namespace velk::win32
