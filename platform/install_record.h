#pragma once
#include <string_view>

namespace velk {

// What the install tells whoever reads its record afterwards: support, an
// admin who deployed it, the user attaching it to a bug report. One call,
// one line; the record stamps each with the time. Writing never fails from
// the caller's view: a record that could not be opened or written is passed
// over, and the install goes on and ends exactly as it would without one.
// Lines come from one thread at a time. Never deleted through this type.
class InstallRecord {
public:
    // Plain UTF-8 text, `more` right after `text`: a line in two parts
    // needs no string joined for it. A control character is written as
    // \xNN, so that every event stays one readable line, and so is any byte
    // that is no part of UTF-8 where texts may hold such bytes (names on
    // Linux).
    virtual void line(std::string_view text, std::string_view more = {}) = 0;
    // The line, then the system's own error of the last call that failed on
    // this thread (errno, or Windows' last error, which the Win32 file
    // system sets from a native call's status too): its number and its
    // text, where there is one. The error is cleared then, so that no later
    // line tells it again.
    virtual void lineWithError(std::string_view text) = 0;
    // Makes every line so far durable; the end of the run.
    virtual void flush() = 0;

protected:
    ~InstallRecord() = default;
};

}  // namespace velk
