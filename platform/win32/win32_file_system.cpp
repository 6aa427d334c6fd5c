#include "platform/win32/win32_file_system.h"

#include <windows.h>
#include <winternl.h>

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

// Every file and folder is opened here, at one call site of the import.
[[gnu::noinline]] HANDLE openFile(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    return CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}

// Every rename at one call site of the import.
[[gnu::noinline]] bool moveFile(const std::wstring& from, const wchar_t* to, DWORD flags) {
    return MoveFileExW(from.c_str(), to, flags);
}

// The entry itself, never what a link there points to.
HANDLE openEntry(const std::wstring& path, DWORD access) {
    return openFile(path.c_str(), access, kShareAll, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
}

// An entry opened that is no plain file, closed: as no file of that name,
// which no wait changes.
[[gnu::noinline]] HANDLE noPlainFile(HANDLE entry) {
    closeHandle(entry);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

// Wine's GetFinalPathNameByHandleW asks for the object's name, "\\??\\" and
// the DOS path, into a buffer of MAX_PATH characters, and fails beyond; asked
// for here at the most a name can hold, it is the same path. Windows answers
// every length above and names the volume's device here instead.
std::wstring longFinalPathOf(HANDLE handle) {
    std::wstring buffer(32768 + sizeof(OBJECT_NAME_INFORMATION), L'\0');
    auto* name = reinterpret_cast<OBJECT_NAME_INFORMATION*>(buffer.data());
    if (NtQueryObject(handle, ObjectNameInformation, name, static_cast<ULONG>(buffer.size() * sizeof(wchar_t)),
                      nullptr) < 0)
        return {};
    const std::wstring_view found(name->Name.Buffer, name->Name.Length / sizeof(wchar_t));
    if (found.rfind(L"\\??\\", 0) != 0) return {};
    return joined(L"\\\\?\\", found.substr(4));
}

std::wstring finalPathOf(HANDLE handle) {
    const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (needed == 0) return longFinalPathOf(handle);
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

// A name is one entry: nothing that could lead out of the folder.
bool entryPath(const std::wstring& folder, std::string_view name, std::wstring& path) {
    const std::wstring wide = wideFromUtf8(name);
    if (folder.empty() || wide.empty() || wide.find_first_of(L"\\/:") != std::wstring::npos) return false;
    path = joined(folder, wide);
    return true;
}

// A full path in the form that no length limit applies to: a drive's path
// or a share's behind \\?\, a device's or one already so as it is.
std::wstring longForm(const std::wstring& full) {
    if (full.rfind(L"\\\\", 0) != 0) return joined(L"\\\\?\\", full);
    if (full.size() > 3 && (full[2] == L'?' || full[2] == L'.') && full[3] == L'\\') return full;
    return joined(L"\\\\?\\UNC", std::wstring_view(full).substr(1));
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
    closeHandle(start_);
    closeHandle(changed_);
    closeHandle(folder_);
}

// Shared in every way, and as the link it may be reached through leads.
Result Win32FileSystem::holdStartFolder() {
    if (start_ == INVALID_HANDLE_VALUE)
        start_ = openFile(L".", 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    return start_ != INVALID_HANDLE_VALUE;
}

// The folder is opened, not entered: Windows keeps a working directory of
// less than MAX_PATH characters, and wine, which takes a longer one, then
// faults or spins at the program's end. Without FILE_SHARE_DELETE nobody may
// rename or remove it from here on; reading it shares everything else, so
// the user's programs go on. A device name (NUL, CON) is no folder, though
// wine opens it as one.
Result Win32FileSystem::changeDirectory(const std::string& folder) {
    std::wstring wide;
    if (!toWide(folder, wide)) return false;
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return false;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return false;
    full.erase(length);
    const std::wstring path = longForm(full);
    if (!isDirectory(path)) return false;
    HANDLE opened = openFile(path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (opened == INVALID_HANDLE_VALUE) return false;
    closeHandle(changed_);
    changed_ = opened;
    return true;
}

// The working directory never left it.
Result Win32FileSystem::returnToStartFolder() {
    return start_ != INVALID_HANDLE_VALUE;
}

// Names are joined to where the handle really is.
Result Win32FileSystem::holdFolder() {
    if (changed_ == INVALID_HANDLE_VALUE) return false;
    closeHandle(folder_);
    folder_ = changed_;
    changed_ = INVALID_HANDLE_VALUE;
    path_ = folderPathOf(folder_);
    wait_ = HeldFileWait();
    return !path_.empty();
}

// Another program has the file open without the sharing that the call
// needs: a scanner, an indexer, a download being finished. A replace over a
// file held so is refused as access denied, as a refusal is; the move aside
// that follows it then meets the hold as a sharing violation and waits. The
// last error stays the call's.
bool Win32FileSystem::waitedForHold() {
    const DWORD error = GetLastError();
    const unsigned pause = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? wait_.nextPause() : 0;
    if (pause > 0) Sleep(pause);
    return pause > 0;
}

bool Win32FileSystem::inFolder(std::string_view name, std::wstring& path) const {
    return folder_ != INVALID_HANDLE_VALUE && entryPath(path_, name, path);
}

// The entry itself, opened with the access given, when it is a plain file
// under that name in the held folder.
HANDLE Win32FileSystem::openPlainFile(std::string_view name, DWORD access, std::wstring& path) const {
    if (!inFolder(name, path)) return INVALID_HANDLE_VALUE;
    HANDLE entry = openEntry(path, access);
    return entry != INVALID_HANDLE_VALUE && !isPlainFileAt(entry, path) ? noPlainFile(entry) : entry;
}

// The start folder's entry itself, where the folder is now, when it is a
// plain file there: a link is never read. Windows marks one as a reparse
// point; wine opens a Unix link as the file it names, which shows in the
// final path.
HANDLE Win32FileSystem::openSource(std::string_view name, DWORD access, DWORD share, std::wstring& path) const {
    if (start_ == INVALID_HANDLE_VALUE || !entryPath(folderPathOf(start_), name, path)) return INVALID_HANDLE_VALUE;
    HANDLE entry = openFile(path.c_str(), access, share, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT);
    return entry != INVALID_HANDLE_VALUE && !isPlainFileAt(entry, path) ? noPlainFile(entry) : entry;
}

FileSystem::Exclusive Win32FileSystem::renameNoReplace(std::string_view from, std::string_view to) {
    std::wstring source, target;
    // Held open, sharing everything, so that the entry checked is the one moved.
    Handle entry(openPlainFile(from, 0, source));
    if (!entry.valid() || !inFolder(to, target)) return Exclusive::Failed;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
    while (!moveFile(source, target.c_str(), MOVEFILE_WRITE_THROUGH))
        if (!waitedForHold()) return nameTaken() ? Exclusive::NameTaken : Exclusive::Failed;
    return Exclusive::Done;
}

// The new file is marked for deletion while it is written, so that the system
// discards it if the process dies; the mark goes only once it is complete.
// The source is shared for reading only, so that no other program may change
// it meanwhile; what changes it all the same shows in its size or its time,
// and a copy miscounted on the way shows in the copy's own size.
// The new file takes the folder's inherited security, as any new file there.
FileSystem::Exclusive Win32FileSystem::copyToNew(std::string_view source, std::string_view to, std::string_view) {
    std::wstring from, target;
    if (!inFolder(to, target)) return Exclusive::Failed;
    HANDLE opening;
    while ((opening = openSource(source, GENERIC_READ, FILE_SHARE_READ, from)) == INVALID_HANDLE_VALUE)
        if (from.empty() || !waitedForHold()) return Exclusive::Failed;
    Handle input(opening);
    FileState opened{}, written{};
    if (!input.valid() || GetFileType(input.get()) != FILE_TYPE_DISK || !stateOf(input.get(), opened))
        return Exclusive::Failed;
    // CREATE_NEW refuses any existing name; opening the reparse point itself
    // means a link there counts as taken instead of being written through.
    Handle output(openFile(target.c_str(), GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!output.valid()) return nameTaken() ? Exclusive::NameTaken : Exclusive::Failed;
    if (!setDeleteOnClose(output.get(), true)) return Exclusive::Failed;
    const bool copied = copyContents(input.get(), output.get(), opened.size.QuadPart) &&
                        unchanged(input.get(), opened) && FlushFileBuffers(output.get()) &&
                        stateOf(output.get(), written) && written.size.QuadPart == opened.size.QuadPart &&
                        setDeleteOnClose(output.get(), false);
    const bool closed = output.close();
    if (copied && closed) return Exclusive::Done;
    if (copied) DeleteFileW(target.c_str());  // no longer marked, yet not complete
    return Exclusive::Failed;
}

// The file that took the name must be in the held folder, under that name.
Result Win32FileSystem::replace(std::string_view from, std::string_view to) {
    std::wstring source, target;
    if (!inFolder(from, source) || !inFolder(to, target) || isDirectory(target)) return false;
    while (!moveFile(source, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        if (!waitedForHold()) return false;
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
    HANDLE opened;
    while ((opened = openPlainFile(name, DELETE, path)) == INVALID_HANDLE_VALUE)
        if (path.empty() || !waitedForHold()) return false;
    Handle entry(opened);
    return setDeleteOnClose(entry.get(), true) && entry.close();
}

// The program runs elevated, as MOVEFILE_DELAY_UNTIL_REBOOT requires.
Result Win32FileSystem::removeAtRestart(std::string_view name) {
    std::wstring path;
    Handle entry(openPlainFile(name, 0, path));
    return entry.valid() && moveFile(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Both must be plain files at their names: wine opens a Unix link as the file
// it names, which would make a link to the source look like the source.
Result Win32FileSystem::sameEntry(std::string_view source, std::string_view name) {
    std::wstring from, path;
    Handle one(openSource(source, 0, kShareAll, from)), other(openPlainFile(name, 0, path));
    BY_HANDLE_FILE_INFORMATION oneInfo{}, otherInfo{};
    return one.valid() && other.valid() && GetFileInformationByHandle(one.get(), &oneInfo) &&
           GetFileInformationByHandle(other.get(), &otherInfo) &&
           oneInfo.dwVolumeSerialNumber == otherInfo.dwVolumeSerialNumber &&
           oneInfo.nFileIndexHigh == otherInfo.nFileIndexHigh && oneInfo.nFileIndexLow == otherInfo.nFileIndexLow;
}

}  // namespace velk::win32
