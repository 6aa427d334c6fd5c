#include "platform/linux/file_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace velk {
namespace {

// The kernel caps one call a little below 2 GiB anyway; asking for a lot at
// once keeps the number of calls, and so the overhead, small.
constexpr std::uint64_t kKernelChunk = std::uint64_t{1} << 30;
constexpr std::size_t kBufferChunk = std::size_t{1} << 20;

// Errors that say "not between these two", not "the copy went wrong": another
// file system, an old kernel, a pipe or a file system without the call.
bool kernelCopyRefused(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A read that comes back empty before the end is the source having shrunk.
bool copyThroughBuffer(int from, int to, std::uint64_t left) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kBufferChunk, left)));
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left));
        const ssize_t got = read(from, buffer.data(), want);
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!writeAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
        left -= static_cast<std::uint64_t>(got);
    }
    return true;
}

enum class KernelCopy { Finished, Refused, Failed };

// Both positions move with the data, so whatever follows a refusal carries
// on exactly where the kernel stopped, with what is left.
KernelCopy copyInKernel(int from, int to, std::uint64_t& left) {
    while (left > 0) {
        const ssize_t moved = copy_file_range(from, nullptr, to, nullptr,
                                              static_cast<std::size_t>(std::min(kKernelChunk, left)), 0);
        if (moved > 0) {
            left -= static_cast<std::uint64_t>(moved);
            continue;
        }
        // Some file systems report 0 where they cannot copy in the kernel;
        // only a read can tell that apart from a source that shrank.
        if (moved == 0) return KernelCopy::Refused;
        if (errno == EINTR) continue;
        return kernelCopyRefused(errno) ? KernelCopy::Refused : KernelCopy::Failed;
    }
    return KernelCopy::Finished;
}

}  // namespace

bool copyContents(int from, int to, std::uint64_t size) {
    std::uint64_t left = size;
    switch (copyInKernel(from, to, left)) {
        case KernelCopy::Finished: return true;
        case KernelCopy::Failed: return false;
        case KernelCopy::Refused: break;
    }
    return copyThroughBuffer(from, to, left);
}

}  // namespace velk
