#include "platform/win32/file_copy.h"

#include <cstdlib>

#include "platform/win32/imported.h"

namespace velk::win32 {

// A read that comes back empty before the end is the source having shrunk.
bool copyContents(HANDLE from, HANDLE to, ULONGLONG size) {
    constexpr DWORD kChunk = 1 << 16;
    void* buffer = std::malloc(kChunk);
    if (!buffer) return false;
    bool copied = true;
    while (size > 0) {
        const DWORD want = size < kChunk ? static_cast<DWORD>(size) : kChunk;
        DWORD got = 0;
        DWORD written = 0;
        if (!ReadFile(from, buffer, want, &got, nullptr) || got == 0 ||
            !WriteFile(to, buffer, got, &written, nullptr) || written != got) {
            copied = false;
            break;
        }
        size -= got;
    }
    std::free(buffer);
    return copied;
}

}  // namespace velk::win32
