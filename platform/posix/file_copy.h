#pragma once

namespace velk {

// Copies everything from the read position of `from` to its end onto `to`.
// Flushing is the caller's part.
[[nodiscard]] bool copyContents(int from, int to);

}  // namespace velk
