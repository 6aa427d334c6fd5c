// The record of a whole install under wine, through the core, the Win32 file
// system and the Win32 record file, read back from the temporary folder:
// each failure route tells its stage, its route with the system's error
// (the Win32 error code, a native status mapped to one, and
// FormatMessageW's text) and the ending; a completed run its six stages.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/held_file_wait.h"
#include "platform/win32/record_file.h"
#include "platform/win32/win32_file_system.h"
#include "tests/win32/fs/check.h"
#include "tests/win32/fs/file_holder_process.h"
#include "tests/win32/fs/temp_folder.h"
#include "tests/win32/fs/thread_forms.h"

namespace velk::wintest {
namespace {

const std::string kNew = "new program";
const std::string kOld = "old program";

// The Unix path of an entry of the temporary folder, as wine maps it.
std::wstring unixPath(const TempFolder& temp, const std::string& relative) {
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(wide(temp.path(relative)).c_str()) : nullptr;
    const std::wstring path = wide(name ? name : "");
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

// Whether the entry is immutable, as Windows programs meet it: no file can
// be made in such a folder, nor such a file opened for writing.
bool immutable(const TempFolder& temp, const std::string& relative, bool folder) {
    const std::wstring path = wide(temp.path(folder ? relative + "\\probe" : relative));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, folder ? CREATE_NEW : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | (folder ? FILE_FLAG_DELETE_ON_CLOSE : 0), nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    CloseHandle(file);
    return false;
}

// chattr on the Unix side: wine runs as root here, whom no permission
// binds, but an immutable file or folder refuses even root. Wine gives a
// Unix program's handle no end to wait for: the change is waited for.
bool chattr(const TempFolder& temp, const std::string& relative, bool folder, bool set) {
    std::wstring command = std::wstring(L"chattr ") + (set ? L"+i" : L"-i") + L" \"" + unixPath(temp, relative) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\usr\\bin\\chattr", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int tries = 0; tries < 500; ++tries) {
        if (immutable(temp, relative, folder) == set) return true;
        Sleep(10);
    }
    return false;
}

// The texts of the record's lines, past the time of each.
std::vector<std::string> recordLines(const TempFolder& temp) {
    const std::vector<std::wstring> names = temp.namesIn("tmp");
    if (names.size() != 1) return {"(not one record in the temporary folder)"};
    const std::string content = temp.contentOf("tmp\\" + utf8(names[0])).value_or("");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < content.size();) {
        std::size_t end = content.find("\r\n", at);
        if (end == std::string::npos) end = content.size();
        lines.push_back(content.substr(at + 24 < end ? at + 24 : end, end - (at + 24 < end ? at + 24 : end)));
        at = end + 2;
    }
    return lines;
}

// Each text at the start of a line of its own, after the one before.
bool tellsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& texts, std::string& told) {
    std::size_t line = 0;
    for (const std::string& text : texts) {
        while (line < lines.size() && lines[line].rfind(text, 0) != 0) ++line;
        if (line == lines.size()) {
            told = "no line, in order, starting with: " + text + "\nthe record:\n";
            for (const std::string& each : lines) told += each + "\n";
            return false;
        }
        ++line;
    }
    return true;
}

enum class Arrange { Nothing, SourceMissing, ImmutableFolder, HeldPastTheWait, ImmutableTarget, FolderMissing };

struct RouteCase {
    const char* what;
    Arrange arrange;
    const char* box;
    const std::string* installed;
    std::vector<std::string> told;
};

const std::string kFailed = "end: failed (1603)";

VELK_TEST(eachRouteTellsItsStageTheSystemsErrorAndItsEnding) {
    const RouteCase cases[] = {
        {"a completed run",
         Arrange::Nothing,
         "Setup",
         &kNew,
         {"stage: Gathering Information... 0%", "stage: Gathering Information... 20%",
          "stage: Removing Old Files... 40%", "route: passed over; error 2, ", "stage: Processing Information... 60%",
          "stage: Copying Files...  80%", "stage: Done!  100%", "end: installed (0)"}},
        {"the new velk.exe missing",
         Arrange::SourceMissing,
         "Error",
         &kOld,
         {"stage: Copying Files...  80%", "route: copy failure; error 2, ", kFailed}},
        // Root under wine, whom a folder's permissions do not bind: an
        // immutable folder refuses what a folder without write permission
        // refuses a user.
        {"a folder that takes no new file",
         Arrange::ImmutableFolder,
         "Error",
         &kOld,
         {"stage: Copying Files...  80%", "route: copy failure; error 5, ", kFailed}},
        {"the old velk.exe held past the wait",
         Arrange::HeldPastTheWait,
         "Error",
         &kOld,
         {"stage: Copying Files...  80%", "route: copy failure; error 32, ", kFailed}},
        {"an immutable velk.exe",
         Arrange::ImmutableTarget,
         "Error",
         &kOld,
         {"stage: Copying Files...  80%", "route: copy failure; error 5, ", kFailed}},
        {"a folder that does not exist",
         Arrange::FolderMissing,
         "Setup",
         &kOld,
         {"stage: Gathering Information... 20%", "route: folder error; error "}},
    };
    for (const RouteCase& c : cases) {
        TempFolder temp;
        if (!CHECK(temp.created() && temp.folder("start") && temp.file("start\\velk.exe", kNew) &&
                       temp.folder("Velk") && temp.file("Velk\\velk.exe", kOld) && temp.folder("tmp") &&
                       SetCurrentDirectoryW(wide(temp.path("start")).c_str()),
                   c.what))
            return;
        bool arranged = true;
        if (c.arrange == Arrange::SourceMissing) arranged = DeleteFileW(wide(temp.path("start\\velk.exe")).c_str());
        if (c.arrange == Arrange::ImmutableFolder) arranged = chattr(temp, "Velk", true, true);
        if (c.arrange == Arrange::ImmutableTarget) arranged = chattr(temp, "Velk\\velk.exe", false, true);
        // Another program holding the old velk.exe without leave to delete
        // it, for longer than the install waits.
        std::optional<FileHolderProcess> holder;
        if (c.arrange == Arrange::HeldPastTheWait)
            arranged = holder
                           .emplace(temp.path("Velk\\velk.exe"), "read", "rw", HeldFileWait::kTotalMilliseconds + 2000)
                           .holding();
        ThreadForms form(temp.path(c.arrange == Arrange::FolderMissing ? "nowhere\\" : "Velk\\"));
        {
            const TemporaryFolderSetting setting(temp.path("tmp"));
            win32::Win32RecordFile record;
            win32::Win32FileSystem files;
            form.record = &record;
            if (arranged) CHECK(form.pressInstall(files), c.what);
        }
        holder.reset();
        if (c.arrange == Arrange::ImmutableFolder) CHECK(chattr(temp, "Velk", true, false), c.what);
        if (c.arrange == Arrange::ImmutableTarget) CHECK(chattr(temp, "Velk\\velk.exe", false, false), c.what);
        if (!CHECK(arranged, std::string(c.what) + ": could not arrange it")) continue;
        CHECK_EQ(form.lastBoxTitle(), std::string(c.box), c.what);
        CHECK_EQ(temp.contentOf("Velk\\velk.exe"), *c.installed, c.what);
        CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, c.what);
        std::string told;
        CHECK(tellsInOrder(recordLines(temp), c.told, told), std::string(c.what) + ": " + told);
        // The system's own words follow each error's number.
        for (const std::string& line : recordLines(temp)) {
            const std::size_t error = line.find("; error ");
            if (error != std::string::npos)
                CHECK(line.find(", ", error) != std::string::npos && line.size() > line.find(", ", error) + 2,
                      std::string(c.what) + ": no text after the error's number: " + line);
        }
    }
}

}  // namespace
}  // namespace velk::wintest
