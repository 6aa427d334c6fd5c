#include "platform/linux/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/record_format.h"

namespace velk {
namespace {

// The day, then the number: printf's form (see hasForm).
constexpr const char* kRecordName = "%04u-%02u-%02u-%u.log";
constexpr const char* kRecordFolder = "velk-setup";

// Keeps errno as the program had it: the record never changes what a caller
// reads of the last failure.
class KeptErrno {
public:
    KeptErrno() : error_(errno) {}
    ~KeptErrno() { errno = error_; }
    KeptErrno(const KeptErrno&) = delete;
    KeptErrno& operator=(const KeptErrno&) = delete;

private:
    int error_;
};

struct LocalTime {
    tm fields;
    unsigned millisecond;
};

LocalTime now() {
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    LocalTime time{};
    localtime_r(&clock.tv_sec, &time.fields);
    time.millisecond = static_cast<unsigned>(clock.tv_nsec / 1000000);
    return time;
}

unsigned yearOf(const tm& fields) {
    return static_cast<unsigned>(fields.tm_year + 1900);
}
unsigned monthOf(const tm& fields) {
    return static_cast<unsigned>(fields.tm_mon + 1);
}

// The folder `name` in `at`, made 0700 when missing; `at` is closed either
// way. One made here is entered without following a link, so that nothing
// put in its place meanwhile is. `flags` tell how an existing one is opened.
int enter(int at, const char* name, int flags) {
    int next = openat(at, name, flags);
    if (next < 0 && errno == ENOENT && (mkdirat(at, name, 0700) == 0 || errno == EEXIST))
        next = openat(at, name, (flags & ~O_PATH) | O_NOFOLLOW);
    close(at);
    return next;
}

// The record folder, opened for listing and writing; -1 where there is none
// to be had. The state folder is the user's own setting: it is walked as the
// system resolves a path, a link on the way followed, and what is missing of
// it is made. The record folder in it is the program's: no link is followed
// there, and it must be the running user's.
int openRecordFolder() {
    std::string state;
    if (const char* set = std::getenv("XDG_STATE_HOME"); set && set[0] == '/') {
        state = set;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    } else {
        return -1;
    }
    int at = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t begin = 1; at >= 0 && begin < state.size();) {
        std::size_t end = state.find('/', begin);
        if (end == std::string::npos) end = state.size();
        if (end > begin) at = enter(at, state.substr(begin, end - begin).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        begin = end + 1;
    }
    if (at < 0) return -1;
    const int folder = enter(at, kRecordFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (folder >= 0 && (fstat(folder, &status) != 0 || status.st_uid != geteuid())) {
        close(folder);
        return -1;
    }
    return folder;
}

// The run's record under the first free name of the day; the descriptor, or
// -1. O_EXCL refuses any existing name, a link (even a dangling one) and a
// folder included.
int createRecord(int folder, const tm& today, std::string& name) {
    for (unsigned number = 1; number <= kRecordNameTries; ++number) {
        char text[64];
        std::snprintf(text, sizeof text, kRecordName, yearOf(today), monthOf(today),
                      static_cast<unsigned>(today.tm_mday), number);
        const int file = openat(folder, text, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file >= 0) {
            name = text;
            return file;
        }
    }
    return -1;
}

bool writtenBefore(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes the records written least recently, other than the current one,
// until kRecordsKept remain with it. Only plain files of the record's name
// form count; unlinkat removes a name, never what a link names.
void keepNewestRecords(int folder, const std::string& current) {
    const int listed = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0) close(listed);
        return;
    }
    rewinddir(listing);  // the position is shared with the folder's descriptor
    std::vector<std::pair<timespec, std::string>> records;
    while (const dirent* entry = readdir(listing)) {
        struct stat status {};
        if (hasForm(entry->d_name, kRecordName) && entry->d_name != current &&
            fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
            records.emplace_back(status.st_mtim, entry->d_name);
    }
    closedir(listing);
    if (records.size() < kRecordsKept) return;
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return writtenBefore(a.first, b.first) || (!writtenBefore(b.first, a.first) && a.second < b.second);
    });
    for (std::size_t i = 0; i + kRecordsKept <= records.size(); ++i)
        if (unlinkat(folder, records[i].second.c_str(), 0) != 0) return;
}

// Whole UTF-8 sequences and printable ASCII stand as they are: names on
// Linux may hold any byte but '/' and zero. No overlong form, no surrogate,
// nothing beyond U+10FFFF.
std::size_t keptAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    if (lead < 0xC2 || lead > 0xF4) return 0;
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

std::string recordLine(std::string_view text) {
    const LocalTime time = now();
    char stamp[64];
    const int stamped = std::snprintf(
        stamp, sizeof stamp, kRecordTimeFormat, yearOf(time.fields), monthOf(time.fields),
        static_cast<unsigned>(time.fields.tm_mday), static_cast<unsigned>(time.fields.tm_hour),
        static_cast<unsigned>(time.fields.tm_min), static_cast<unsigned>(time.fields.tm_sec), time.millisecond);
    std::string line(stamp, static_cast<std::size_t>(std::clamp(stamped, 0, static_cast<int>(sizeof stamp) - 1)));
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t kept = keptAt(text, at);
        if (kept > 0) {
            line.append(text.substr(at, kept));
            at += kept;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, kRecordByteFormat, static_cast<unsigned char>(text[at++]));
            line += escaped;
        }
    }
    return line += '\n';
}

// All of it, or as much as the file takes: a record that cannot be written
// is passed over.
void writeAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

LinuxRecordFile::LinuxRecordFile() {
    const KeptErrno kept;
    toTerminal_ = isatty(STDERR_FILENO) == 1;
    folder_ = openRecordFolder();
    if (folder_ < 0) return;
    std::string name;
    file_ = createRecord(folder_, now().fields, name);
    if (file_ >= 0) keepNewestRecords(folder_, name);
}

LinuxRecordFile::~LinuxRecordFile() {
    if (file_ >= 0) close(file_);
    if (folder_ >= 0) close(folder_);
}

void LinuxRecordFile::line(std::string_view text, std::string_view more) {
    if (file_ < 0 && !toTerminal_) return;
    const KeptErrno kept;
    const std::string line = recordLine(std::string(text).append(more));
    if (file_ >= 0) writeAll(file_, line);
    if (toTerminal_) writeAll(STDERR_FILENO, line);
}

void LinuxRecordFile::lineWithError(std::string_view text) {
    const int error = errno;
    if (error == 0) {
        line(text);
    } else {
        line(text, "; errno " + std::to_string(error) + ", " + std::strerror(error));
    }
    errno = 0;
}

// The folder too, so that the record's name lasts with its lines.
void LinuxRecordFile::flush() {
    if (file_ < 0) return;
    const KeptErrno kept;
    fsync(file_);
    fsync(folder_);
}

}  // namespace velk
