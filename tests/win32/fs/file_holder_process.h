/*
 * Starts a second program that holds a file open, and points TMP at another folder; the
 * destructors undo both. The holder's constructor creates a named event, passes its name last on
 * the command line and waits until the child sets it, so the hold is in place before the test goes
 * on. Check holding() first, since heldToTheEnd() waits on a process handle that stays null when
 * the start failed.
 */
#pragma once
#include <windows.h>

#include <string>

#include "tests/win32/fs/temp_folder.h"

namespace velk::wintest {

inline std::wstring besideThisProgram(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// Another program (win32_file_holder.exe) holding a file with the access
// and sharing asked, started and holding it; ended and reaped on every path.
class FileHolderProcess {
public:
    FileHolderProcess(const std::string& file, const char* access, const char* sharing, unsigned milliseconds) {
        // The process id keeps test programs running side by side from setting one another's
        // event.
        const std::wstring event = L"velk-file-holder-" + std::to_wstring(GetCurrentProcessId());
        // Created before the child starts, because the child opens the event by name and does not
        // create it.
        HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        std::wstring command = L"\"" + besideThisProgram(L"win32_file_holder.exe") + L"\" \"" + wide(file) + L"\" " +
                               wide(access) + L" " + wide(sharing) + L" - " + std::to_wstring(milliseconds) + L" " +
                               event;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (holding && CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &startup, &started)) {
            CloseHandle(started.hThread);
            process_ = started.hProcess;
            holding_ = WaitForSingleObject(holding, 20000) == WAIT_OBJECT_0;
        }
        if (holding) CloseHandle(holding);
    }
    ~FileHolderProcess() {
        if (!process_) return;
        TerminateProcess(process_, 3);
        CloseHandle(process_);
    }
    FileHolderProcess(const FileHolderProcess&) = delete;
    FileHolderProcess& operator=(const FileHolderProcess&) = delete;

    bool holding() const { return holding_; }
    // Whether it held the file for the whole time asked and let it go.
    bool heldToTheEnd() {
        // The exit code counts after the wait has succeeded; a process still running would report
        // STILL_ACTIVE (259).
        DWORD status = 1;
        return WaitForSingleObject(process_, 30000) == WAIT_OBJECT_0 && GetExitCodeProcess(process_, &status) &&
               status == 0;
    }

private:
    HANDLE process_ = nullptr;
    bool holding_ = false;
};

// The temporary folder that GetTempPathW names (TMP comes first), put back
// afterwards.
class TemporaryFolderSetting {
public:
    explicit TemporaryFolderSetting(const std::string& folder) {
        wchar_t previous[MAX_PATH + 1];
        // On success this returns the length without the terminator, at most MAX_PATH here; a
        // larger result is the size needed, with nothing usable in the buffer.
        const DWORD length = GetEnvironmentVariableW(L"TMP", previous, MAX_PATH + 1);
        had_ = length > 0 && length <= MAX_PATH;
        if (had_) previous_.assign(previous, length);
        SetEnvironmentVariableW(L"TMP", wide(folder).c_str());
    }
    // A null value deletes TMP, which differs from setting it to an empty text.
    ~TemporaryFolderSetting() { SetEnvironmentVariableW(L"TMP", had_ ? previous_.c_str() : nullptr); }
    TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
    TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;

private:
    bool had_ = false;
    std::wstring previous_;
};

}  // namespace velk::wintest
