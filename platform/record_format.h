#pragma once
#include <cstddef>

namespace velk {

// What both record files share: the form of a line's time and of a
// record's file name, and how many records stay.

// Records are removed beyond this many, the current run's included, the
// least recently written first.
inline constexpr unsigned kRecordsKept = 10;
// A run's record takes the first free name of the day among these numbers,
// from 1 on: a name taken by anything, or refused, takes the next.
inline constexpr unsigned kRecordNameTries = 32;

// How a line starts, in printf's terms: the local time (year, month, day,
// hour, minute, second, millisecond) and a blank; at most this long, with a
// year of up to five digits, as far as Windows counts.
inline constexpr const char* kRecordTimeFormat = "%04u-%02u-%02u %02u:%02u:%02u.%03u ";
inline constexpr std::size_t kRecordTimeMost = 25;
// A byte of a line's text that is no part of a readable line, as \xNN.
inline constexpr const char* kRecordByteFormat = "\\x%02X";

// The longest number that a record's name may hold, in digits.
inline constexpr int kRecordNumberDigits = 9;

template <class Char>
bool isDigit(Char c) {
    return c >= '0' && c <= '9';
}

// Whether the zero-terminated name is exactly what `format` writes of some
// values: a name's format holds only "%0Nu" (N digits, N from 1 to 9) and
// "%u" (a number from 1 on, without leading zeros, of at most
// kRecordNumberDigits digits) besides its own characters. So one format
// both makes a record's name and tells one, and a name told is short.
template <class Char>
bool hasForm(const Char* name, const char* format) {
    for (; *format; ++format) {
        if (*format != '%') {
            if (*name++ != static_cast<Char>(*format)) return false;
        } else if (*++format == 'u') {
            if (*name == '0') return false;
            int digits = 0;
            while (isDigit(*name)) ++name, ++digits;
            if (digits == 0 || digits > kRecordNumberDigits) return false;
        } else {
            for (int width = *++format - '0'; width > 0; --width)
                if (!isDigit(*name++)) return false;
            ++format;  // the 'u'
        }
    }
    return *name == 0;
}

}  // namespace velk
