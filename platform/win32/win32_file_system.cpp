#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include "platform/win32/file_copy.h"
#include "platform/win32/utf.h"

namespace velk::win32 {
namespace {

// Closes the handle when the scope ends, on every path.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes now, reporting whether the close worked (writes may fail here).
    bool close() {
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// A name that does not convert names no file; an empty one never reaches Windows.
bool toWide(const std::string& path, std::wstring& wide) {
    wide = wideFromUtf8(path);
    return !wide.empty();
}

bool isDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool nameTaken() {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// Identity of an existing file or folder, a link resolved to what it names.
bool identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid() && GetFileInformationByHandle(file.get(), &info);
}

}  // namespace

std::optional<std::string> Win32FileSystem::currentDirectory() {
    for (;;) {
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) return std::nullopt;
        std::wstring folder(needed, L'\0');
        const DWORD length = GetCurrentDirectoryW(needed, folder.data());
        if (length == 0) return std::nullopt;
        if (length < needed) {
            folder.resize(length);
            return utf8FromWide(folder);
        }
        // The directory changed in between to a longer name: ask again.
    }
}

bool Win32FileSystem::changeDirectory(const std::string& folder) {
    std::wstring wide;
    return toWide(folder, wide) && SetCurrentDirectoryW(wide.c_str());
}

FileSystem::Exclusive Win32FileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    std::wstring source, target;
    if (!toWide(from, source) || !toWide(to, target)) return Exclusive::Failed;
    const DWORD attributes = GetFileAttributesW(source.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Exclusive::Failed;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return Exclusive::Done;
    return nameTaken() ? Exclusive::NameTaken : Exclusive::Failed;
}

FileSystem::Exclusive Win32FileSystem::copyToNew(const std::string& source, const std::string& to) {
    std::wstring from, target;
    if (!toWide(source, from) || !toWide(to, target)) return Exclusive::Failed;
    Handle input(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!input.valid() || GetFileType(input.get()) != FILE_TYPE_DISK) return Exclusive::Failed;
    // CREATE_NEW refuses any existing name; opening the reparse point itself
    // means a link there counts as taken instead of being written through.
    Handle output(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!output.valid()) return nameTaken() ? Exclusive::NameTaken : Exclusive::Failed;
    const bool copied = copyContents(input.get(), output.get()) && FlushFileBuffers(output.get());
    const bool closed = output.close();
    if (copied && closed) return Exclusive::Done;
    DeleteFileW(target.c_str());
    return Exclusive::Failed;
}

bool Win32FileSystem::replace(const std::string& from, const std::string& to) {
    std::wstring source, target;
    if (!toWide(from, source) || !toWide(to, target) || isDirectory(target)) return false;
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool Win32FileSystem::removeFile(const std::string& path) {
    std::wstring wide;
    return toWide(path, wide) && !isDirectory(wide) && DeleteFileW(wide.c_str());
}

bool Win32FileSystem::sameFile(const std::string& a, const std::string& b) {
    std::wstring first, second;
    BY_HANDLE_FILE_INFORMATION one{}, other{};
    return toWide(a, first) && toWide(b, second) && identity(first, one) && identity(second, other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
           one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace velk::win32
