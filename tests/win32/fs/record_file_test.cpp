// Setup.exe's record file in real folders under wine: its name in the
// temporary folder, the next number where a name is taken, what is never
// followed or overwritten, how many records stay, and what a line holds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/record_file.h"
#include "tests/win32/fs/check.h"
#include "tests/win32/fs/file_holder_process.h"
#include "tests/win32/fs/temp_folder.h"

namespace velk::wintest {
namespace {

// The day's record of that number, as installers on Windows name theirs.
std::wstring recordName(const SYSTEMTIME& day, unsigned number) {
    char name[64];
    std::snprintf(name, sizeof name, "Velk Setup %04u-%02u-%02u #%u.log", day.wYear, day.wMonth, day.wDay, number);
    return wide(name);
}

SYSTEMTIME today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

void runRecord(const std::vector<std::string>& lines = {"Velk Setup"}) {
    win32::Win32RecordFile record;
    for (const std::string& line : lines) record.line(line);
    record.flush();
}

// Each line: the local time as "YYYY-MM-DD HH:MM:SS.mmm", a blank, the text
// and CR LF. The texts of the lines, or nothing where one is not so.
std::optional<std::vector<std::string>> textsOf(const std::string& content) {
    constexpr char kTime[] = "0000-00-00 00:00:00.000 ";
    std::vector<std::string> texts;
    for (std::size_t at = 0; at < content.size();) {
        const std::size_t end = content.find("\r\n", at);
        if (end == std::string::npos || end - at < sizeof kTime - 1) return std::nullopt;
        for (std::size_t i = 0; i < sizeof kTime - 1; ++i) {
            const char c = content[at + i];
            if (kTime[i] == '0' ? c < '0' || c > '9' : c != kTime[i]) return std::nullopt;
        }
        texts.push_back(content.substr(at + sizeof kTime - 1, end - at - (sizeof kTime - 1)));
        at = end + 2;
    }
    return texts;
}

// The texts of the record's lines; where there is none, or it holds other
// lines, what there is instead.
std::vector<std::string> textsIn(const TempFolder& temp, const std::string& relative) {
    const std::optional<std::string> content = temp.contentOf(relative);
    if (!content) return {"(no file)"};
    const std::optional<std::vector<std::string>> texts = textsOf(*content);
    return texts ? *texts : std::vector<std::string>{"(not lines of a record) " + *content};
}

// A time that many minutes after 2020-01-01 00:00 UTC, as a last write.
bool setWritten(const TempFolder& temp, const std::string& relative, unsigned minutes) {
    HANDLE file = CreateFileW(wide(temp.path(relative)).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const unsigned long long ticks = 132223104000000000ULL + minutes * 600000000ULL;
    const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const bool set = SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    return set;
}

VELK_TEST(RecordTakesTheNextNameOfTheDayInTheTemporaryFolder) {
    TempFolder temp;
    if (!CHECK(temp.created() && temp.folder("tmp"), "could not set up " + temp.path())) return;
    const TemporaryFolderSetting setting(temp.path("tmp"));
    const SYSTEMTIME before = today();
    runRecord({"Velk Setup"});
    runRecord({"Velk Setup"});
    runRecord({"Velk Setup"});
    const SYSTEMTIME day = today().wDay == before.wDay ? before : today();
    CHECK_EQ(temp.namesIn("tmp"),
             (std::vector<std::wstring>{recordName(day, 1), recordName(day, 2), recordName(day, 3)}), "three runs");
    CHECK_EQ(textsIn(temp, "tmp\\" + utf8(recordName(day, 1))), (std::vector<std::string>{"Velk Setup"}),
             "the first run's");
    const std::optional<std::string> content = temp.contentOf("tmp\\" + utf8(recordName(day, 1)));
    char date[16];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u", day.wYear, day.wMonth, day.wDay);
    CHECK(content && content->rfind(date, 0) == 0, "a line's date is the day's: " + content.value_or(""));
}

// What each text becomes: a control character as \xNN, so that an event is
// one line; all else as it is.
struct LineCase {
    const char* what;
    std::string text;
    std::string written;
};

VELK_TEST(EachLineIsItsTimeAndItsText) {
    const LineCase cases[] = {
        {"plain", "Copying Files", "Copying Files"},
        {"empty", "", ""},
        {"a folder", "C:\\Program Files\\Velk\\", "C:\\Program Files\\Velk\\"},
        {"beyond ASCII", "C:\\V\xC3\xA9lk \xC3\x9F\\\xE2\x82\xAC", "C:\\V\xC3\xA9lk \xC3\x9F\\\xE2\x82\xAC"},
        {"line breaks", "a\r\nb\nc", "a\\x0D\\x0Ab\\x0Ac"},
        {"a tab and a delete", "a\tb\x7F", "a\\x09b\\x7F"},
    };
    for (const LineCase& c : cases) {
        TempFolder temp;
        if (!CHECK(temp.created() && temp.folder("tmp"), "could not set up " + temp.path())) return;
        const TemporaryFolderSetting setting(temp.path("tmp"));
        runRecord({"Velk Setup", c.text});
        const std::vector<std::wstring> names = temp.namesIn("tmp");
        if (!CHECK_EQ(static_cast<long long>(names.size()), 1LL, c.what)) continue;
        CHECK_EQ(textsIn(temp, "tmp\\" + utf8(names[0])), (std::vector<std::string>{"Velk Setup", c.written}), c.what);
    }
}

// Something at the day's first name: the record takes the next, and what
// was there stays as it was, a link's target untouched and never made.
struct Planted {
    const char* what;
    bool (*plant)(const TempFolder& temp, const std::string& at);
    bool folder;          // an empty folder stays there
    const char* content;  // what stays there, read through it; nothing: not checked
};

VELK_TEST(SomethingAtTheNameTakesTheRecordToTheNextNumber) {
    const Planted cases[] = {
        {"a folder", [](const TempFolder& temp, const std::string& at) { return temp.folder(at); }, true, nullptr},
        {"a file", [](const TempFolder& temp, const std::string& at) { return temp.file(at, "an earlier run's"); },
         false, "an earlier run's"},
        {"a link to a file",
         [](const TempFolder& temp, const std::string& at) { return unixLink(temp, "victim", at.c_str()); }, false,
         "the user's own"},
        // Made to a file that then goes: wine tells no dangling link from no name.
        {"a dangling link",
         [](const TempFolder& temp, const std::string& at) {
             return temp.file("nowhere", "") && unixLink(temp, "nowhere", at.c_str()) &&
                    DeleteFileW(wide(temp.path("nowhere")).c_str());
         },
         false, nullptr},
    };
    for (const Planted& c : cases) {
        TempFolder temp;
        const SYSTEMTIME day = today();
        const std::string first = "tmp\\" + utf8(recordName(day, 1));
        if (!CHECK(
                temp.created() && temp.folder("tmp") && temp.file("victim", "the user's own") && c.plant(temp, first),
                c.what))
            continue;
        {
            const TemporaryFolderSetting setting(temp.path("tmp"));
            runRecord({"Velk Setup"});
        }
        if (today().wDay != day.wDay) continue;  // past midnight: another day's names
        // Wine lists no dangling link; Windows does.
        std::vector<std::wstring> names = temp.namesIn("tmp");
        names.erase(std::remove(names.begin(), names.end(), recordName(day, 1)), names.end());
        CHECK_EQ(names, (std::vector<std::wstring>{recordName(day, 2)}), c.what);
        CHECK_EQ(textsIn(temp, "tmp\\" + utf8(recordName(day, 2))), (std::vector<std::string>{"Velk Setup"}), c.what);
        CHECK_EQ(temp.contentOf("victim"), std::string("the user's own"), c.what);
        CHECK(!temp.exists("nowhere"), std::string(c.what) + ": the link's target was made");
        if (!c.folder && !c.content) CHECK(!temp.contentOf(first), std::string(c.what) + ": written through");
        if (c.content) CHECK_EQ(temp.contentOf(first), std::string(c.content), c.what);
        if (c.folder) CHECK(temp.exists(first) && temp.namesIn(first).empty(), c.what);
    }
}

// Records of earlier runs, written at the given times: those written least
// recently go, until ten remain with the new one. The times run against the
// names' order, so that the order is the time's. Other names, and a
// record's name on a folder, written long before, stay.
struct BoundCase {
    const char* what;
    unsigned earlier;
    unsigned removed;
};

VELK_TEST(TheLeastRecentlyWrittenRecordsGoBeyondTen) {
    const BoundCase cases[] = {{"none", 0, 0}, {"nine", 9, 0}, {"ten", 10, 1}, {"twelve", 12, 3}, {"forty", 40, 31}};
    const std::vector<std::string> foreign = {
        "Velk Setup 2020-01-01 #01.log",    "Velk Setup 2020-01-01 #0.log",
        "Velk Setup 2020-01-01 #1.log.old", "Velk Setup 2020-1-01 #1.log",
        "Velk Setup 2020-01-01 #.log",      "Velk Setup notes.log",
        "Velk Setup 2020-01-01 1.log",      "other.log",
    };
    for (const BoundCase& c : cases) {
        TempFolder temp;
        bool ready = temp.created() && temp.folder("tmp");
        std::vector<std::wstring> expected;
        for (unsigned i = 0; ready && i < c.earlier; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "Velk Setup 2020-01-%02u #%u.log", 1 + i % 28, 1 + i / 28);
            // The first name is the most recently written.
            ready = temp.file(std::string("tmp\\") + name, "earlier") &&
                    setWritten(temp, std::string("tmp\\") + name, 100000 - i);
            if (i + c.removed < c.earlier) expected.push_back(wide(name));
        }
        for (const std::string& name : foreign) {
            ready = ready && temp.file("tmp\\" + name, "foreign") && setWritten(temp, "tmp\\" + name, 1);
            expected.push_back(wide(name));
        }
        ready = ready && temp.folder("tmp\\Velk Setup 2019-12-30 #1.log") &&
                setWritten(temp, "tmp\\Velk Setup 2019-12-30 #1.log", 1);
        expected.push_back(L"Velk Setup 2019-12-30 #1.log");
        if (!CHECK(ready, std::string(c.what) + ": could not set up " + temp.path())) continue;
        const SYSTEMTIME day = today();
        {
            const TemporaryFolderSetting setting(temp.path("tmp"));
            runRecord();
        }
        expected.push_back(recordName(day, 1));
        std::sort(expected.begin(), expected.end());
        CHECK_EQ(temp.namesIn("tmp"), expected, c.what);
        for (const std::string& name : foreign) CHECK_EQ(temp.contentOf("tmp\\" + name), std::string("foreign"), name);
    }
}

// No temporary folder to write in: no record, and the run goes on.
VELK_TEST(NoUsableTemporaryFolderIsPassedOver) {
    TempFolder temp;
    if (!CHECK(temp.created() && temp.file("a file", "the user's own"), "could not set up " + temp.path())) return;
    for (const char* folder : {"missing", "a file"}) {
        const TemporaryFolderSetting setting(temp.path(folder));
        runRecord({"Velk Setup", "Copying Files"});
        CHECK_EQ(temp.namesIn(""), (std::vector<std::wstring>{L"a file"}), folder);
        CHECK_EQ(temp.contentOf("a file"), std::string("the user's own"), folder);
    }
}

}  // namespace
}  // namespace velk::wintest
