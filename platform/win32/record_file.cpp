#include "platform/win32/record_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/record_format.h"
#include "platform/win32/imported.h"

namespace velk::win32 {
namespace {

// The day, then the number: printf's form (see hasForm).
constexpr const char* kRecordName = "Velk Setup %04u-%02u-%02u #%u.log";
constexpr const char* kAnyRecordName = "Velk Setup *.log";

// The temporary folder's path, with room for a record's name after it, at
// `name`: GetTempPathW gives at most MAX_PATH characters, the final
// backslash included.
struct RecordFolder {
    wchar_t path[MAX_PATH + 1 + 48];
    wchar_t* name;

    // Names are ASCII.
    [[gnu::noinline]] void take(const char* text) {
        for (std::size_t i = 0; (name[i] = static_cast<unsigned char>(text[i])) != 0; ++i) {
        }
    }
};

std::uint64_t ageOf(const FILETIME& time) {
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// Removes the record written least recently where there are more than
// kRecordsKept; whether it did. A link is never a record: Windows marks it
// a reparse point. The current run's record is never removed: it is open
// without sharing the right to delete it.
bool removedOldest(RecordFolder& folder) {
    folder.take(kAnyRecordName);
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(folder.path, &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    unsigned records = 0;
    std::uint64_t oldest = 0;
    do {
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            !hasForm(entry.cFileName, kRecordName))
            continue;
        if (records++ == 0 || ageOf(entry.ftLastWriteTime) < oldest) {
            oldest = ageOf(entry.ftLastWriteTime);
            for (std::size_t i = 0; (folder.name[i] = entry.cFileName[i]) != 0; ++i) {
            }
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return records > kRecordsKept && DeleteFileW(folder.path);
}

}  // namespace

// CREATE_NEW refuses any existing name, and opening a reparse point itself
// never follows a link planted there.
Win32RecordFile::Win32RecordFile() {
    RecordFolder folder;
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder.path);
    if (length == 0 || length > MAX_PATH) return;
    folder.name = folder.path + length;
    SYSTEMTIME today;
    GetLocalTime(&today);
    for (unsigned number = 1; file_ == INVALID_HANDLE_VALUE && number <= kRecordNameTries; ++number) {
        char name[48];
        _snprintf(name, sizeof name, kRecordName, today.wYear, today.wMonth, today.wDay, number);
        folder.take(name);
        file_ = CreateFileW(folder.path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    }
    // Bounded, should a removal be reported that leaves the name there.
    for (unsigned removed = 0; file_ != INVALID_HANDLE_VALUE && removed < 64 && removedOldest(folder); ++removed) {
    }
}

Win32RecordFile::~Win32RecordFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

// Texts on Windows are UTF-8 made from UTF-16, always whole: only a control
// character is written as \xNN. A line that cannot be written is passed over.
void Win32RecordFile::line(std::string_view text, std::string_view more) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    auto* line = static_cast<char*>(std::malloc(kRecordTimeMost + 1 + 4 * (text.size() + more.size()) + 2));
    if (!line) return;
    SYSTEMTIME time;
    GetLocalTime(&time);
    char* end = line + _snprintf(line, kRecordTimeMost + 1, kRecordTimeFormat, time.wYear, time.wMonth, time.wDay,
                                 time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    for (const std::string_view part : {text, more}) {
        for (const char c : part) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F)
                end += _snprintf(end, 5, kRecordByteFormat, byte);
            else
                *end++ = c;
        }
    }
    *end++ = '\r';
    *end++ = '\n';
    DWORD written = 0;
    WriteFile(file_, line, static_cast<DWORD>(end - line), &written, nullptr);
    std::free(line);
}

// The number and the text are written into one buffer, so no string is
// joined; a text longer than the room is left out, the number stays.
void Win32RecordFile::lineWithError(std::string_view text) {
    const DWORD error = GetLastError();
    constexpr DWORD kRoom = 256;
    wchar_t words[kRoom];
    char told[24 + 3 * kRoom];
    int length = 0;
    if (error != 0) {
        // Its line breaks as blanks, so that the text stays on the line; the
        // last one is left out.
        DWORD size = FormatMessageW(
            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, error,
            0, words, kRoom, nullptr);
        while (size > 0 && words[size - 1] == L' ') --size;
        length = _snprintf(told, 24, "; error %lu, ", error);
        length += WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(size), told + length,
                                      static_cast<int>(sizeof told) - length, nullptr, nullptr);
    }
    line(text, {told, static_cast<std::size_t>(length)});
    SetLastError(0);
}

void Win32RecordFile::flush() {
    if (file_ != INVALID_HANDLE_VALUE) FlushFileBuffers(file_);
}

}  // namespace velk::win32
