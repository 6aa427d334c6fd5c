#include "platform/win32/utf.h"

#include <windows.h>

namespace velk::win32 {

// Each converts in one call into room for the longest result: a UTF-8 byte
// gives at most one UTF-16 unit, a UTF-16 unit at most three UTF-8 bytes.
// A filled buffer is cut to its length with erase, never resize: only
// shortening, it brings none of the strings' growth code into Setup.exe.

std::wstring wideFromUtf8(std::string_view text) {
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    const int length = size == 0
                           ? 0
                           : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), size);
    wide.erase(static_cast<std::size_t>(length > 0 ? length : 0));
    return wide;
}

std::string utf8FromWide(std::wstring_view text) {
    const int size = static_cast<int>(text.size());
    std::string narrow(text.size() * 3, '\0');
    const int length = size == 0 ? 0
                                 : WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(),
                                                       static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.erase(static_cast<std::size_t>(length > 0 ? length : 0));
    return narrow;
}

}  // namespace velk::win32
