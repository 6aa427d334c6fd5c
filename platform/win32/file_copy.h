#pragma once
#include <windows.h>

namespace velk::win32 {

// Copies exactly `size` bytes from the file pointer of `from` onto `to`;
// false when the source ends before that or a call fails. Flushing is the
// caller's part.
[[nodiscard]] bool copyContents(HANDLE from, HANDLE to, ULONGLONG size);

}  // namespace velk::win32
