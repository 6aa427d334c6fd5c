#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace velk {

// The parts one after the other, made at their whole length at once, so
// that no string has to grow (in Setup.exe, none of a string's growth code).
inline std::string joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    std::string text(size, '\0');
    char* end = text.data();
    for (const std::string_view part : parts) end += part.copy(end, part.size());
    return text;
}

// The number in decimal digits.
inline std::string decimal(unsigned value) {
    char digits[10];
    char* first = digits + sizeof digits;
    do *--first = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    return std::string(first, static_cast<std::size_t>(digits + sizeof digits - first));
}

}  // namespace velk
