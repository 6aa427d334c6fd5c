#pragma once
#include <windows.h>

#include <string>

#include "platform/file_system.h"

namespace velk::win32 {

// The install's primitives on the wide Windows file functions. The held
// folder is a handle that refuses others the right to delete, so that the
// folder cannot be renamed or replaced while it is held; names are joined to
// the handle's final path, and each entry acted on is checked to be in it.
class Win32FileSystem final : public FileSystem {
public:
    Win32FileSystem() = default;
    ~Win32FileSystem() override;
    Win32FileSystem(const Win32FileSystem&) = delete;
    Win32FileSystem& operator=(const Win32FileSystem&) = delete;

    Maybe<std::string> currentDirectory() override;
    Result changeDirectory(const std::string& folder) override;
    Result holdFolder() override;
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override;
    Exclusive copyToNew(const std::string& source, std::string_view to, std::string_view like) override;
    Result replace(std::string_view from, std::string_view to) override;
    Result flushFolder() override;
    Result removeFile(std::string_view name) override;
    Result removeAtRestart(std::string_view name) override;
    Finding sameEntry(const std::string& source, std::string_view name) override;

private:
    bool inFolder(std::string_view name, std::wstring& path) const;
    HANDLE openPlainFile(std::string_view name, DWORD access, std::wstring& path) const;

    HANDLE folder_ = INVALID_HANDLE_VALUE;
    std::wstring path_;  // where the handle really is, with a final backslash
};

}  // namespace velk::win32
