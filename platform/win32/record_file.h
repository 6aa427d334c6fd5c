#pragma once
#include <windows.h>

#include "platform/install_record.h"

namespace velk::win32 {

// The install's record as a file of its own for each run, in the user's
// temporary folder (GetTempPathW, %TEMP%) as installers there keep theirs:
// "Velk Setup YYYY-MM-DD #N.log", under the first free number of the day.
// It is made new and exclusively, and a link there is never followed: a name
// that anything has taken (a file, a link, a folder) takes the next number.
// Lines are UTF-8 ending in CR LF, written straight to the file, so a killed
// run leaves every line written before the kill. Records beyond
// kRecordsKept are removed, the least recently written first: plain files
// of the record's own name form only.
class Win32RecordFile final : public InstallRecord {
public:
    Win32RecordFile();
    ~Win32RecordFile();
    Win32RecordFile(const Win32RecordFile&) = delete;
    Win32RecordFile& operator=(const Win32RecordFile&) = delete;

    void line(std::string_view text, std::string_view more = {}) override;
    // The error as its number and FormatMessageW's text.
    void lineWithError(std::string_view text) override;
    void flush() override;

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace velk::win32
