// The new program read from the held start folder and never through a link,
// and folders of any length that Windows can open, on Win32FileSystem
// against real folders.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "tests/win32/fs/check.h"
#include "tests/win32/fs/temp_folder.h"
#include "tests/win32/fs/thread_forms.h"

namespace velk::wintest {
namespace {

const std::string kNew = "new program";
const std::string kOld = "old program";

bool prepare(const TempFolder& temp) {
    return temp.created() && temp.file("start\\velk.exe", kNew) && temp.file("Velk\\velk.exe", kOld) &&
           temp.file("secret", "someone else's") && temp.file("own", "the runner's own") &&
           SetCurrentDirectoryW(wide(temp.path("start")).c_str());
}

// Whoever may write the start folder would otherwise have the elevated
// installer copy any file into the folder.
VELK_TEST(sourceThatIsALinkIsACopyFailureThatCopiesNothing) {
    const struct {
        const char* what;
        const char* target;
    } cases[] = {
        {"a link to someone else's file", "secret"},
        {"a link to a file of the runner's own", "own"},
        {"a link to a folder", "Velk"},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        if (!CHECK(prepare(temp) && DeleteFileW(wide(temp.path("start\\velk.exe")).c_str()) &&
                       unixLink(temp, c.target, "start\\velk.exe"),
                   c.what))
            return;
        ThreadForms form(temp.path("Velk\\"));
        win32::Win32FileSystem files;
        if (!CHECK(form.pressInstall(files), c.what)) return;
        CHECK_EQ(form.lastBoxTitle(), std::string("Error"), c.what);
        CHECK_EQ(temp.contentOf("Velk\\velk.exe"), kOld, c.what);
        CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, c.what);
    }
}

// Renamed away after the first press, the start folder gives the new program
// (Windows tells where the held folder now is) or the copy failure (wine
// keeps telling the old place), never a success that keeps the old one.
VELK_TEST(startFolderRenamedBetweenPressesStillGivesTheNewProgram) {
    TempFolder temp;
    if (!CHECK(prepare(temp), "")) return;
    win32::Win32FileSystem files;
    ThreadForms first(temp.path("nowhere\\"));
    if (!CHECK(files.holdStartFolder() && first.pressInstall(files) && !first.ended(), "the first press")) return;
    // Windows keeps a process's working directory from being renamed; wine
    // lets its Unix side do it.
    if (!CHECK(SetCurrentDirectoryW(wide(temp.path()).c_str()) &&
                   MoveFileExW(wide(temp.path("start")).c_str(), wide(temp.path("start.moved")).c_str(), 0),
               "could not rename the start folder"))
        return;
    ThreadForms second(temp.path("Velk\\"));
    if (!CHECK(second.pressInstall(files), "")) return;
    CHECK(second.ended(), "");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe"), second.lastBoxTitle() == "Setup" ? kNew : kOld, second.lastBoxTitle());
    CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, "");
}

// A folder whose path is as long as given, made as a \\?\ path: its path.
std::string deepFolder(const TempFolder& temp, std::size_t length) {
    std::wstring path = wide(temp.path("deep"));
    if (!CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)) return "";
    while (path.size() < length) {
        path += L"\\" + std::wstring(std::min<std::size_t>(100, length - path.size() - 1), L'd');
        if (!CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)) return "";
    }
    HANDLE old = CreateFileW((L"\\\\?\\" + path + L"\\velk.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool wrote = old != INVALID_HANDLE_VALUE &&
                       WriteFile(old, kOld.data(), static_cast<DWORD>(kOld.size()), &written, nullptr) &&
                       written == kOld.size();
    if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
    return wrote ? utf8(path) : "";
}

std::string contentAt(const std::string& path) {
    HANDLE file = CreateFileW((L"\\\\?\\" + wide(path)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    char content[64] = {};
    DWORD got = 0;
    const bool read = file != INVALID_HANDLE_VALUE && ReadFile(file, content, sizeof content, &got, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return read ? std::string(content, got) : "nothing";
}

// Around the 260 characters of a classic path and beyond, with and without
// a trailing backslash, and as a \\?\ text: each installs.
VELK_TEST(folderOfAnyLengthIsInstalledInto) {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 250; length <= 270; ++length) lengths.push_back(length);
    lengths.push_back(300);
    lengths.push_back(1100);
    for (const std::size_t length : lengths) {
        for (const char* form : {"", "\\", "\\\\?\\"}) {
            const std::string what = std::to_string(length) + " characters, written \"" + form + "\"";
            TempFolder temp;
            if (!CHECK(prepare(temp), what)) return;
            const std::string deep = deepFolder(temp, length);
            if (!CHECK_EQ(static_cast<long long>(deep.size()), static_cast<long long>(length), what)) return;
            const std::string typed = std::string(form) == "\\\\?\\" ? form + deep : deep + form;
            ThreadForms box(typed);
            win32::Win32FileSystem files;
            if (!CHECK(box.pressInstall(files), what)) return;
            CHECK_EQ(box.lastBoxTitle(), std::string("Setup"), what);
            CHECK(box.ended(), what);
            CHECK_EQ(contentAt(deep + "\\velk.exe"), kNew, what);
            CHECK_EQ(contentAt(deep + "\\velk.exe.setup-new"), std::string("nothing"), what);
        }
    }
}

}  // namespace
}  // namespace velk::wintest
