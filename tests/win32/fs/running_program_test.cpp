// A real program running from the target folder as the old velk.exe: Windows
// lets its file be renamed but not replaced, so the install moves it aside
// and has its backup removed at the next restart; the next run after it has
// ended clears the backup and leaves velk.exe the new program.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "tests/win32/fs/check.h"
#include "tests/win32/fs/held_file_wait_seen.h"
#include "tests/win32/fs/temp_folder.h"
#include "tests/win32/fs/thread_forms.h"

namespace velk::wintest {
namespace {

// The stand-in for the old program, built beside this test program.
std::wstring oldProgram() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"win32_old_program.exe";
}

// The old program started from the folder's velk.exe, running until it is
// ended; ended on every path.
class RunningOldProgram {
public:
    explicit RunningOldProgram(const TempFolder& temp) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION running{};
        const std::wstring started = L"velk-old-program-" + std::to_wstring(GetCurrentProcessId());
        HANDLE runs = CreateEventW(nullptr, TRUE, FALSE, started.c_str());
        std::wstring command = L"\"" + wide(temp.path("Velk\\velk.exe")) + L"\" " + started;
        if (runs && CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                   wide(temp.path("Velk")).c_str(), &startup, &running)) {
            CloseHandle(running.hThread);
            process_ = running.hProcess;
            running_ = WaitForSingleObject(runs, 20000) == WAIT_OBJECT_0;
        }
        if (runs) CloseHandle(runs);
    }
    ~RunningOldProgram() { static_cast<void>(end()); }
    RunningOldProgram(const RunningOldProgram&) = delete;
    RunningOldProgram& operator=(const RunningOldProgram&) = delete;

    bool running() const { return running_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    // Whether it has ended.
    bool end() {
        if (!process_) return true;
        TerminateProcess(process_, 0);
        const bool ended = WaitForSingleObject(process_, 10000) == WAIT_OBJECT_0;
        CloseHandle(process_);
        process_ = nullptr;
        return ended;
    }

private:
    HANDLE process_ = nullptr;
    bool running_ = false;
};

bool prepare(const TempFolder& temp) {
    return temp.folder("start") && temp.file("start\\velk.exe", "new program") && temp.folder("Velk") &&
           CopyFileW(oldProgram().c_str(), wide(temp.path("Velk\\velk.exe")).c_str(), TRUE) &&
           SetCurrentDirectoryW(wide(temp.path("start")).c_str());
}

VELK_TEST(runningOldProgramIsMovedAsideAndClearedByTheNextRun) {
    TempFolder temp;
    if (!CHECK(prepare(temp), "setting up, with " + describe(oldProgram()))) return;
    const std::optional<std::string> oldContent = temp.contentOf("Velk\\velk.exe");
    RunningOldProgram running(temp);
    if (!CHECK(running.running(), "the old program did not start")) return;
    ThreadForms first(temp.path("Velk\\"));
    win32::Win32FileSystem files;
    CHECK(first.pressInstall(files), "the first run");
    // A running program refuses its replacement for good: no wait helps.
    CHECK(win32::HeldFileWaitSeen::spent(files) == 0, "the first run waited for a running program");
    CHECK_EQ(first.lastBoxTitle(), std::string("Setup"), "the first run");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe"), std::string("new program"), "the first run");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe.setup-old"), oldContent, "the old program, moved aside");
    CHECK_EQ(temp.namesIn("Velk"), (std::vector<std::wstring>{L"velk.exe", L"velk.exe.setup-old"}), "the first run");
    CHECK(temp.pendingRemovalAtRestart("Velk\\velk.exe.setup-old"), describe(pendingRemovalsAtRestart()));
    CHECK(running.running(), "the old program runs on");
    CHECK(running.end(), "the old program ended");

    ThreadForms next(temp.path("Velk\\"));
    win32::Win32FileSystem again;
    CHECK(next.pressInstall(again), "the next run");
    CHECK_EQ(next.lastBoxTitle(), std::string("Setup"), "the next run");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe"), std::string("new program"), "the next run");
    CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, "the next run");
}

// An earlier run handed its backup to the next restart, and that backup has
// gone since, as the next run removes it once the old program has ended:
// the system still means to remove whatever has that name at the restart.
// The old program, running again, goes to another name, so that a run
// killed before its copy takes velk.exe's name does not lose it at the
// restart.
VELK_TEST(runningOldProgramNeverGoesToANameThatTheRestartRemoves) {
    TempFolder temp;
    if (!CHECK(prepare(temp), "setting up, with " + describe(oldProgram()))) return;
    const std::wstring doomed = wide(temp.path("Velk\\velk.exe.setup-old"));
    if (!CHECK(temp.file("Velk\\velk.exe.setup-old", "an earlier backup") &&
                   MoveFileExW(doomed.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) && DeleteFileW(doomed.c_str()),
               "could not hand a name to the restart"))
        return;
    const std::optional<std::string> oldContent = temp.contentOf("Velk\\velk.exe");
    RunningOldProgram running(temp);
    if (!CHECK(running.running(), "the old program did not start")) return;
    ThreadForms form(temp.path("Velk\\"));
    win32::Win32FileSystem files;
    CHECK(form.pressInstall(files), "");
    CHECK_EQ(form.lastBoxTitle(), std::string("Setup"), "");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe"), std::string("new program"), "");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe.setup-old-2"), oldContent, "the old program, moved aside");
    CHECK_EQ(temp.namesIn("Velk"), (std::vector<std::wstring>{L"velk.exe", L"velk.exe.setup-old-2"}), "");
    CHECK(temp.pendingRemovalAtRestart("Velk\\velk.exe.setup-old-2"), describe(pendingRemovalsAtRestart()));
}

}  // namespace
}  // namespace velk::wintest
