// A real program running from the target folder as the old velk.exe: Windows
// lets its file be renamed but not replaced, so the install moves it aside
// and has its backup removed at the next restart; the next run after it has
// ended clears the backup and leaves velk.exe the new program.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "tests/win32/fs/check.h"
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

VELK_TEST(runningOldProgramIsMovedAsideAndClearedByTheNextRun) {
    TempFolder temp;
    if (!CHECK(temp.folder("start") && temp.file("start\\velk.exe", "new program") && temp.folder("Velk") &&
                   CopyFileW(oldProgram().c_str(), wide(temp.path("Velk\\velk.exe")).c_str(), TRUE) &&
                   SetCurrentDirectoryW(wide(temp.path("start")).c_str()),
               "setting up, with " + describe(oldProgram())))
        return;
    const std::optional<std::string> oldContent = temp.contentOf("Velk\\velk.exe");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION running{};
    const std::wstring started = L"velk-old-program-" + std::to_wstring(GetCurrentProcessId());
    HANDLE runs = CreateEventW(nullptr, TRUE, FALSE, started.c_str());
    std::wstring command = L"\"" + wide(temp.path("Velk\\velk.exe")) + L"\" " + started;
    if (!CHECK(runs && CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                      wide(temp.path("Velk")).c_str(), &startup, &running),
               "starting the old program"))
        return;
    CloseHandle(running.hThread);
    const bool ran = WaitForSingleObject(runs, 20000) == WAIT_OBJECT_0;
    CloseHandle(runs);
    if (!CHECK(ran, "the old program did not start")) {
        TerminateProcess(running.hProcess, 0);
        CloseHandle(running.hProcess);
        return;
    }
    ThreadForms first(temp.path("Velk\\"));
    win32::Win32FileSystem files;
    CHECK(first.pressInstall(files), "the first run");
    // A running program refuses its replacement for good: no wait helps.
    CHECK(files.waitedForHeldFiles() == 0, "the first run waited for a running program");
    CHECK_EQ(first.lastBoxTitle(), std::string("Setup"), "the first run");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe"), std::string("new program"), "the first run");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe.setup-old"), oldContent, "the old program, moved aside");
    CHECK_EQ(temp.namesIn("Velk"), (std::vector<std::wstring>{L"velk.exe", L"velk.exe.setup-old"}), "the first run");
    CHECK(temp.pendingRemovalAtRestart("Velk\\velk.exe.setup-old"), describe(pendingRemovalsAtRestart()));
    CHECK(WaitForSingleObject(running.hProcess, 0) == WAIT_TIMEOUT, "the old program runs on");

    TerminateProcess(running.hProcess, 0);
    CHECK(WaitForSingleObject(running.hProcess, 10000) == WAIT_OBJECT_0, "the old program ended");
    CloseHandle(running.hProcess);

    ThreadForms next(temp.path("Velk\\"));
    win32::Win32FileSystem again;
    CHECK(next.pressInstall(again), "the next run");
    CHECK_EQ(next.lastBoxTitle(), std::string("Setup"), "the next run");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe"), std::string("new program"), "the next run");
    CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, "the next run");
}

}  // namespace
}  // namespace velk::wintest
