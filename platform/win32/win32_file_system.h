#pragma once
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/held_file_wait.h"

namespace velk::win32 {

// The install's primitives on the wide Windows file functions. The held
// folder is a handle that refuses others the right to delete, so that the
// folder cannot be renamed or replaced while it is held; the start folder is
// a handle that shares everything. Names are joined to a handle's final path,
// taken anew for the start folder at each use since the user may rename it,
// and each entry acted on is checked to be there. The working directory is
// never changed: a relative folder text resolves in the start folder that
// way, and a folder longer than a working directory may be is taken whole,
// as a \\?\ path.
class Win32FileSystem final : public FileSystem {
public:
    Win32FileSystem() = default;
    ~Win32FileSystem() override;
    Win32FileSystem(const Win32FileSystem&) = delete;
    Win32FileSystem& operator=(const Win32FileSystem&) = delete;

    Result holdStartFolder() override;
    Result changeDirectory(const std::string& folder) override;
    Result returnToStartFolder() override;
    Result holdFolder() override;
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override;
    Exclusive copyToNew(std::string_view source, std::string_view to, std::string_view like) override;
    Result replace(std::string_view from, std::string_view to) override;
    Result flushFolder() override;
    Result removeFile(std::string_view name) override;
    Result removeAtRestart(std::string_view name) override;
    Result sameEntry(std::string_view source, std::string_view name) override;

    // How long this install has paused for files held elsewhere, in
    // milliseconds.
    unsigned waitedForHeldFiles() const { return wait_.spent(); }

private:
    bool inFolder(std::string_view name, std::wstring& path) const;
    HANDLE openPlainFile(std::string_view name, DWORD access, std::wstring& path) const;
    HANDLE openSource(std::string_view name, DWORD access, DWORD share, std::wstring& path) const;
    // After a failed call: whether another program holds the file for a
    // moment and there is time left to wait, having paused.
    bool waitedForHold();

    HANDLE start_ = INVALID_HANDLE_VALUE;
    HANDLE changed_ = INVALID_HANDLE_VALUE;  // the folder of the last change, until it is held
    HANDLE folder_ = INVALID_HANDLE_VALUE;
    std::wstring path_;  // where the handle really is, with a final backslash
    HeldFileWait wait_;
};

}  // namespace velk::win32
