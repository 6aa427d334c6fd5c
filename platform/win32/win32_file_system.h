#pragma once
#include <windows.h>
#include <winternl.h>

#include <string>

#include "platform/file_system.h"
#include "platform/held_file_wait.h"

namespace velk::win32 {

// The install's primitives on Windows. The held folder is a handle that
// refuses others the right to delete, so that the folder cannot be renamed
// or replaced while it is held; the start folder is a handle that shares
// everything. Every entry is reached through the handle of its folder
// (native_file.h: opened, renamed and removed relative to it), never through
// a path, so a step needs no path of the folder and cannot land elsewhere;
// only a removal at the next restart names a path, as the system records
// it. The working directory is never changed: a relative folder text
// resolves in the start folder that way, and a folder longer than a
// working directory may be is taken whole, as a \\?\ path.
class Win32FileSystem final : public FileSystem {
public:
    Win32FileSystem() = default;
    ~Win32FileSystem();
    Win32FileSystem(const Win32FileSystem&) = delete;
    Win32FileSystem& operator=(const Win32FileSystem&) = delete;

    Result holdStartFolder() override;
    Result startFolderHeld() override;
    Result holdFolder(const std::string& folder) override;
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override;
    Exclusive copyToNew(std::string_view source, std::string_view to, std::string_view like) override;
    Result replace(std::string_view from, std::string_view to) override;
    Result flushFolder() override;
    Result removeFile(std::string_view name) override;
    Result removeAtRestart(std::string_view name) override;
    Result sameEntry(std::string_view source, std::string_view name) override;

    // The tests read how long an install paused, which Setup.exe never needs.
    friend struct HeldFileWaitSeen;

private:
    // The plain file `name` of `folder` (no folder, no link), opened itself;
    // waits while another program holds it, as far as heldForAMoment says.
    HANDLE openPlainFile(HANDLE folder, std::string_view name, ACCESS_MASK access, ULONG share, bool ownFile,
                         ULONG& attributes);
    HANDLE openSource(std::string_view name);
    // The path that a removal at the next restart is recorded under, of an
    // entry (from entryName) of the held folder, and whether the system is
    // to remove or rename what has that name then.
    std::wstring restartPath(std::wstring_view entry) const;
    bool pendingAtRestart(std::wstring_view entry) const;
    // After a refused call: whether it may be a hold for a moment and there
    // is time left to wait, having paused.
    bool waitedForHold(NTSTATUS status, bool ownFile);
    template <typename Call>
    NTSTATUS whileHeld(bool ownFile, Call call);

    HANDLE start_ = INVALID_HANDLE_VALUE;
    HANDLE folder_ = INVALID_HANDLE_VALUE;
    bool renameFlushed_ = true;  // whether the file that took a name last was flushed after
    HeldFileWait wait_;
};

}  // namespace velk::win32
