#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <string_view>

#include "platform/win32/file_copy.h"
#include "platform/win32/utf.h"

namespace velk::win32 {
namespace {

// One place that closes, rather than a call of the import at each.
[[gnu::noinline]] void closeHandle(HANDLE handle) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

// Closes the handle when the scope ends, on every path.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { closeHandle(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes now, reporting whether the close worked (writes may fail here).
    [[gnu::noinline]] bool close() {
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name that does not convert names no file; an empty one never reaches Windows.
bool toWide(const std::string& path, std::wstring& wide) {
    wide = wideFromUtf8(path);
    return !wide.empty();
}

// Out of line, as each helper that more than one place calls: every inlined
// call of an import costs Setup.exe a relocation.
[[gnu::noinline]] bool isDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

[[gnu::noinline]] bool nameTaken() {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// The parts one after the other, made at their joint length at once, so
// that no string has to grow.
std::wstring joined(std::wstring_view first, std::wstring_view second = {}) {
    std::wstring text(first.size() + second.size(), L'\0');
    first.copy(text.data(), first.size());
    second.copy(text.data() + first.size(), second.size());
    return text;
}

// The entry itself, never what a link there points to.
HANDLE openEntry(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::wstring finalPathOf(HANDLE handle) {
    const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (needed == 0) return {};
    std::wstring path(needed, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), needed, FILE_NAME_NORMALIZED);
    path.erase(length < needed ? length : 0);
    return path;
}

// With a final backslash, so that a name can follow.
std::wstring folderPathOf(HANDLE folder) {
    std::wstring path = finalPathOf(folder);
    if (!path.empty() && path.back() != L'\\') path = joined(path, L"\\");
    return path;
}

// Whether the open entry is a plain file whose final path is the one given.
// Windows marks a link as a reparse point; wine opens a Unix link as the file
// it names instead, which shows only in where the handle really is: in
// another folder, or under another name.
bool isPlainFileAt(HANDLE entry, const std::wstring& expected) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    const std::wstring actual = finalPathOf(entry);
    return !actual.empty() && CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()), actual.c_str(),
                                                   static_cast<int>(actual.size()), TRUE) == CSTR_EQUAL;
}

// The same for a path: its folder is opened by the path's text.
bool isPlainFileAtPath(HANDLE entry, const std::wstring& path) {
    const std::wstring_view whole = path;
    const std::size_t slash = whole.find_last_of(L"\\/");
    const std::wstring_view name = slash == whole.npos ? whole : whole.substr(slash + 1);
    const std::wstring_view folderPath = slash == whole.npos                      ? std::wstring_view(L".")
                                         : slash == 0 || whole[slash - 1] == L':' ? whole.substr(0, slash + 1)
                                                                                  : whole.substr(0, slash);
    Handle folder(openEntry(joined(folderPath), 0));
    const std::wstring folderFinal = folder.valid() ? folderPathOf(folder.get()) : std::wstring();
    return !folderFinal.empty() && isPlainFileAt(entry, joined(folderFinal, name));
}

struct FileState {
    ULARGE_INTEGER size;
    FILETIME written;
};

bool stateOf(HANDLE file, FileState& state) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return false;
    state.size.HighPart = info.nFileSizeHigh;
    state.size.LowPart = info.nFileSizeLow;
    state.written = info.ftLastWriteTime;
    return true;
}

// The source is still what it was when opened: its size and its time.
bool unchanged(HANDLE file, const FileState& opened) {
    FileState now{};
    return stateOf(file, now) && now.size.QuadPart == opened.size.QuadPart &&
           now.written.dwLowDateTime == opened.written.dwLowDateTime &&
           now.written.dwHighDateTime == opened.written.dwHighDateTime;
}

bool setDeleteOnClose(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

Win32FileSystem::~Win32FileSystem() {
    closeHandle(folder_);
}

Maybe<std::string> Win32FileSystem::currentDirectory() {
    for (;;) {
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) return std::nullopt;
        std::wstring folder(needed, L'\0');
        const DWORD length = GetCurrentDirectoryW(needed, folder.data());
        if (length == 0) return std::nullopt;
        if (length < needed) {
            folder.erase(length);
            return utf8FromWide(folder);
        }
        // The directory changed in between to a longer name: ask again.
    }
}

// Windows keeps a working directory of less than MAX_PATH characters, its
// final backslash included, and refuses a longer one; wine takes it, and its
// own later path handling then faults or spins at the program's end. A
// device name (NUL, CON) is no folder, though wine takes that too.
Result Win32FileSystem::changeDirectory(const std::string& folder) {
    std::wstring wide;
    if (!toWide(folder, wide)) return false;
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return false;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return false;
    full.erase(length);
    const std::size_t withBackslash = full.back() == L'\\' ? length : length + 1;
    return withBackslash < MAX_PATH && isDirectory(full) && SetCurrentDirectoryW(full.c_str());
}

// Without FILE_SHARE_DELETE nobody may rename or remove the folder while it
// is held; reading it shares everything else, so the user's programs go on.
// Names are joined to where the handle really is.
Result Win32FileSystem::holdFolder() {
    HANDLE held = CreateFileW(L".", FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
    if (held == INVALID_HANDLE_VALUE) return false;
    closeHandle(folder_);
    folder_ = held;
    path_ = folderPathOf(held);
    return !path_.empty();
}

// A name is one entry: nothing that could lead out of the folder.
bool Win32FileSystem::inFolder(std::string_view name, std::wstring& path) const {
    const std::wstring wide = wideFromUtf8(name);
    if (folder_ == INVALID_HANDLE_VALUE || wide.empty() || wide.find_first_of(L"\\/:") != std::wstring::npos)
        return false;
    path = joined(path_, wide);
    return true;
}

// The entry itself, opened with the access given, when it is a plain file
// under that name in the held folder.
HANDLE Win32FileSystem::openPlainFile(std::string_view name, DWORD access, std::wstring& path) const {
    if (!inFolder(name, path)) return INVALID_HANDLE_VALUE;
    HANDLE entry = openEntry(path, access);
    if (entry != INVALID_HANDLE_VALUE && !isPlainFileAt(entry, path)) {
        closeHandle(entry);
        return INVALID_HANDLE_VALUE;
    }
    return entry;
}

FileSystem::Exclusive Win32FileSystem::renameNoReplace(std::string_view from, std::string_view to) {
    std::wstring source, target;
    // Held open, sharing everything, so that the entry checked is the one moved.
    Handle entry(openPlainFile(from, 0, source));
    if (!entry.valid() || !inFolder(to, target)) return Exclusive::Failed;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return Exclusive::Done;
    return nameTaken() ? Exclusive::NameTaken : Exclusive::Failed;
}

// The new file is marked for deletion while it is written, so that the system
// discards it if the process dies; the mark goes only once it is complete.
// The source is shared for reading only, so that no other program may change
// it meanwhile; what changes it all the same shows in its size or its time.
// The new file takes the folder's inherited security, as any new file there.
FileSystem::Exclusive Win32FileSystem::copyToNew(const std::string& source, std::string_view to, std::string_view) {
    std::wstring from, target;
    if (!toWide(source, from) || !inFolder(to, target)) return Exclusive::Failed;
    Handle input(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    FileState opened{};
    if (!input.valid() || GetFileType(input.get()) != FILE_TYPE_DISK || !stateOf(input.get(), opened))
        return Exclusive::Failed;
    // CREATE_NEW refuses any existing name; opening the reparse point itself
    // means a link there counts as taken instead of being written through.
    Handle output(CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!output.valid()) return nameTaken() ? Exclusive::NameTaken : Exclusive::Failed;
    if (!setDeleteOnClose(output.get(), true)) return Exclusive::Failed;
    const bool copied = copyContents(input.get(), output.get(), opened.size.QuadPart) &&
                        unchanged(input.get(), opened) && FlushFileBuffers(output.get()) &&
                        setDeleteOnClose(output.get(), false);
    const bool closed = output.close();
    if (copied && closed) return Exclusive::Done;
    if (copied) DeleteFileW(target.c_str());  // no longer marked, yet not complete
    return Exclusive::Failed;
}

// The file that took the name must be in the held folder, under that name.
Result Win32FileSystem::replace(std::string_view from, std::string_view to) {
    std::wstring source, target;
    if (!inFolder(from, source) || !inFolder(to, target) || isDirectory(target) ||
        !MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    Handle entry(openEntry(target, 0));
    return entry.valid() && isPlainFileAt(entry.get(), target);
}

// Every rename was written through as it was made.
Result Win32FileSystem::flushFolder() {
    return folder_ != INVALID_HANDLE_VALUE;
}

// Through a handle on the entry itself: wine's DeleteFileW on a Unix link
// removes the file that the link names.
Result Win32FileSystem::removeFile(std::string_view name) {
    std::wstring path;
    Handle entry(openPlainFile(name, DELETE, path));
    return entry.valid() && setDeleteOnClose(entry.get(), true) && entry.close();
}

// The program runs elevated, as MOVEFILE_DELAY_UNTIL_REBOOT requires.
Result Win32FileSystem::removeAtRestart(std::string_view name) {
    std::wstring path;
    Handle entry(openPlainFile(name, 0, path));
    return entry.valid() && MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Both must be plain files at their names: wine opens a Unix link as the file
// it names, which would make a link to the source look like the source.
Finding Win32FileSystem::sameEntry(const std::string& source, std::string_view name) {
    std::wstring first, second;
    if (!toWide(source, first)) return false;
    Handle one(openEntry(first, 0)), other(openPlainFile(name, 0, second));
    BY_HANDLE_FILE_INFORMATION oneInfo{}, otherInfo{};
    return one.valid() && other.valid() && GetFileInformationByHandle(one.get(), &oneInfo) &&
           GetFileInformationByHandle(other.get(), &otherInfo) &&
           oneInfo.dwVolumeSerialNumber == otherInfo.dwVolumeSerialNumber &&
           oneInfo.nFileIndexHigh == otherInfo.nFileIndexHigh && oneInfo.nFileIndexLow == otherInfo.nFileIndexLow &&
           isPlainFileAtPath(one.get(), first);
}

}  // namespace velk::win32
