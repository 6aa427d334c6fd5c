#include "platform/win32/file_copy.h"

#include <cstdlib>

namespace velk::win32 {

bool copyContents(HANDLE from, HANDLE to) {
    constexpr DWORD kChunk = 1 << 16;
    void* buffer = std::malloc(kChunk);
    if (!buffer) return false;
    bool copied = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer, kChunk, &got, nullptr)) {
            copied = false;
            break;
        }
        if (got == 0) break;
        DWORD written = 0;
        if (!WriteFile(to, buffer, got, &written, nullptr) || written != got) {
            copied = false;
            break;
        }
    }
    std::free(buffer);
    return copied;
}

}  // namespace velk::win32
