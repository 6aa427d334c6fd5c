#pragma once
#include <string>
#include <string_view>

namespace velk::win32 {

// Text crosses the seam as UTF-8; Windows is called only with UTF-16.
// Invalid input gives an empty result (and so a failing call), never a guess.
std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

}  // namespace velk::win32
