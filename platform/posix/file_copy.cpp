#include "platform/posix/file_copy.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace velk {
namespace {

// The kernel caps one call a little below 2 GiB anyway; asking for a lot at
// once keeps the number of calls, and so the overhead, small.
constexpr std::size_t kKernelChunk = std::size_t{1} << 30;
constexpr std::size_t kBufferChunk = std::size_t{1} << 20;

// Errors that say "not between these two", not "the copy went wrong": another
// file system, an old kernel, a pipe or a file system without the call.
bool kernelCopyRefused(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, static_cast<std::size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool copyThroughBuffer(int from, int to) {
    std::vector<char> buffer(kBufferChunk);
    for (;;) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!writeAll(to, buffer.data(), got)) return false;
    }
}

enum class KernelCopy { Finished, Refused, Failed };

// Both positions move with the data, so whatever follows a refusal carries
// on exactly where the kernel stopped.
KernelCopy copyInKernel(int from, int to) {
    bool movedAny = false;
    for (;;) {
        const ssize_t moved = copy_file_range(from, nullptr, to, nullptr, kKernelChunk, 0);
        if (moved > 0) {
            movedAny = true;
            continue;
        }
        // Some file systems report 0 for files whose size they do not know
        // in advance; only a read can tell that apart from an empty file.
        if (moved == 0) return movedAny ? KernelCopy::Finished : KernelCopy::Refused;
        if (errno == EINTR) continue;
        return kernelCopyRefused(errno) ? KernelCopy::Refused : KernelCopy::Failed;
    }
}

}  // namespace

bool copyContents(int from, int to) {
    switch (copyInKernel(from, to)) {
        case KernelCopy::Finished: return true;
        case KernelCopy::Failed: return false;
        case KernelCopy::Refused: break;
    }
    return copyThroughBuffer(from, to);
}

}  // namespace velk
