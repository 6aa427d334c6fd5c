#pragma once
#include <cstdint>

namespace velk {

// Copies exactly `size` bytes from the read position of `from` onto `to`;
// false when the source ends before that (it shrank, or a read came back
// short of it) or a call fails. Flushing is the caller's part.
[[nodiscard]] bool copyContents(int from, int to, std::uint64_t size);

}  // namespace velk
