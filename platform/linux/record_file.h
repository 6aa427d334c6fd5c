#pragma once
#include "platform/install_record.h"

namespace velk {

// The install's record as a file of its own for each run, YYYY-MM-DD-N.log
// in $XDG_STATE_HOME/velk-setup/ (~/.local/state/velk-setup/ when that is
// not set, empty or not an absolute path), and the same lines on standard
// error when that is a terminal. The state folder is walked one name at a
// time, what exists of it entered as the system resolves a path (it is the
// user's own setting); velk-setup, and every folder made on the way, is made
// 0700 and entered without following a link, and velk-setup must belong to
// the user running the program.
// The file is made new (0600), exclusively and not through a link, under the
// first free number of the day: a name taken by anything (a file, a link, a
// folder) takes the next. Each line goes straight to the file, so a killed
// run leaves every line written before the kill. Records beyond kRecordsKept
// are removed, the least recently written first: plain files of the record's
// own name form only. Nothing of it changes errno, but lineWithError, which
// clears it.
class LinuxRecordFile final : public InstallRecord {
public:
    LinuxRecordFile();
    ~LinuxRecordFile();
    LinuxRecordFile(const LinuxRecordFile&) = delete;
    LinuxRecordFile& operator=(const LinuxRecordFile&) = delete;

    void line(std::string_view text, std::string_view more = {}) override;
    // The error as errno's number and strerror's text.
    void lineWithError(std::string_view text) override;
    void flush() override;

private:
    int folder_ = -1;
    int file_ = -1;
    bool toTerminal_ = false;
};

}  // namespace velk
