#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/win32/file_answers.h"
#include "platform/win32/file_copy.h"
#include "platform/win32/native_file.h"
#include "platform/win32/utf.h"

namespace velk::win32 {
namespace {

// One place that closes, rather than a call of the import at each; whether
// it closed (writes may fail here).
[[gnu::noinline]] bool closeHandle(HANDLE handle) {
    return handle != INVALID_HANDLE_VALUE && CloseHandle(handle);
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
    // Closes now, reporting whether the close worked.
    bool close() { return closeHandle(release()); }
    // The handle, to be closed by whoever takes it.
    HANDLE release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The entry itself: a reparse point opened rather than followed, a folder refused.
constexpr ULONG kFileItself = FILE_OPEN_REPARSE_POINT | FILE_NON_DIRECTORY_FILE;
// Each path is asked for in one call, into room for the longest that
// Windows takes, 32,767 characters and the terminating one.
constexpr DWORD kLongestPath = 32768;
// No attributes of a plain file are all of them.
constexpr ULONG kNoPlainFile = INVALID_FILE_ATTRIBUTES;

bool isDirectory(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Every folder opened by its path, at one call site of the import.
[[gnu::noinline]] HANDLE openFolder(const wchar_t* path, DWORD access, DWORD share) {
    return CreateFileW(path, access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The room in front of a full path for the prefix that lifts its length
// limit, so that the path gets it where it stands, with no second string.
constexpr std::size_t kPrefixRoom = 8;

// The full path at `full` (in a buffer with kPrefixRoom before it), in the
// form that no length limit applies to: a drive's path or a share's behind
// \\?\, a device's or one already so as it is. Where it starts now.
const wchar_t* longForm(wchar_t* full) {
    static constexpr wchar_t kPrefix[] = L"\\\\?\\UNC";  // a share's; its first four, a drive's
    if (full[0] != L'\\' || full[1] != L'\\') return std::copy_n(kPrefix, 4, full - 4) - 4;
    if ((full[2] == L'?' || full[2] == L'.') && full[3] == L'\\') return full;
    // The share's first backslash gives way to the prefix's last letter.
    return std::copy_n(kPrefix, 7, full - 6) - 7;
}

// Windows marks a link as a reparse point; wine opens a Unix link as the
// file it names instead, which shows only in the name that the system gives
// what was opened: that of another folder, or another name. Where the system
// names either the entry or its folder not, the mark alone decides.
bool namedAsOpened(HANDLE entry, HANDLE folder, std::wstring_view name) {
    std::wstring room(2 * kNameRoom, L'\0');
    const std::wstring_view actual = objectName(entry, room.data());
    std::wstring_view place = objectName(folder, room.data() + kNameRoom);
    if (actual.empty() || place.empty()) return true;
    if (place.back() == L'\\') place.remove_suffix(1);
    const std::size_t split = place.size();
    return actual.size() == split + 1 + name.size() && actual[split] == L'\\' &&
           sameText({actual.data(), split}, place) && sameText({actual.data() + split + 1, name.size()}, name);
}

// What the system tells of an open file, at one call site of the import.
[[gnu::noinline]] bool informationOf(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) {
    return GetFileInformationByHandleEx(file, kind, information, size);
}

[[gnu::noinline]] DWORD attributesOf(HANDLE entry, DWORD& reparseTag) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!informationOf(entry, FileAttributeTagInfo, &tag, sizeof tag)) return kNoPlainFile;
    reparseTag = tag.ReparseTag;
    return tag.FileAttributes;
}

// The attributes of the entry opened as `name` of `folder` when it is a
// plain file there, else kNoPlainFile: no folder, and no link.
ULONG plainFileAttributes(HANDLE entry, HANDLE folder, std::wstring_view name) {
    DWORD tag = 0;
    const DWORD attributes = attributesOf(entry, tag);
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && namesAnotherEntry(tag);
    return attributes == kNoPlainFile || (attributes & FILE_ATTRIBUTE_DIRECTORY) || link ||
                   !namedAsOpened(entry, folder, name)
               ? kNoPlainFile
               : attributes;
}

// Whether both open files are one, by their ids: one place that asks, for
// both callers.
[[gnu::noinline]] bool sameOpenFile(HANDLE one, HANDLE other) {
    FileId oneId{}, otherId{};
    return informationOf(one, kFileIdInfo, &oneId, sizeof oneId) &&
           informationOf(other, kFileIdInfo, &otherId, sizeof otherId) && sameFile(oneId, otherId);
}

// Every flush of a file to disk, at one call site of the import.
[[gnu::noinline]] bool flushed(HANDLE file) {
    return FlushFileBuffers(file);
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

}  // namespace

Win32FileSystem::~Win32FileSystem() {
    closeHandle(start_);
    closeHandle(folder_);
}

// Shared in every way, and as the link it may be reached through leads.
Result Win32FileSystem::holdStartFolder() {
    const wchar_t here[] = L".";  // written by the code itself, where a constant would need its address
    if (start_ == INVALID_HANDLE_VALUE) start_ = openFolder(here, 0, kShareAll);
    return start_ != INVALID_HANDLE_VALUE;
}

// The working directory never left it.
Result Win32FileSystem::startFolderHeld() {
    return start_ != INVALID_HANDLE_VALUE;
}

// The folder is opened, not entered: Windows keeps a working directory of
// less than MAX_PATH characters, and wine, which takes a longer one, then
// faults or spins at the program's end. Without FILE_SHARE_DELETE nobody may
// rename or remove it from here on; reading it shares everything else, so
// the user's programs go on. A device name (NUL, CON) is no folder, though
// wine opens it as one. The text is the one thing taken as a path; every
// name from here on is looked up through this handle.
Result Win32FileSystem::holdFolder(const std::string& folder) {
    // A name that does not convert names no file; an empty one never reaches Windows.
    const std::wstring wide = wideFromUtf8(folder);
    if (wide.empty()) return false;
    std::wstring room(kPrefixRoom + kLongestPath, L'\0');
    wchar_t* const full = room.data() + kPrefixRoom;
    const DWORD length = GetFullPathNameW(wide.c_str(), kLongestPath, full, nullptr);
    if (length == 0 || length >= kLongestPath) return false;
    const wchar_t* const path = longForm(full);
    if (!isDirectory(path)) return false;
    HANDLE opened = openFolder(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (opened == INVALID_HANDLE_VALUE) return false;
    closeHandle(folder_);
    folder_ = opened;
    wait_ = HeldFileWait();
    return true;
}

// Another program has the file open without the sharing that the call
// needs (a scanner, an indexer, a download being finished), or a scanner
// denies a file of the program's own for a moment (heldForAMoment).
bool Win32FileSystem::waitedForHold(NTSTATUS status, bool ownFile) {
    const unsigned pause = heldForAMoment(status, ownFile) ? wait_.nextPause() : 0;
    if (pause > 0) Sleep(pause);
    return pause > 0;
}

// The call, made again while its answer is such a hold and there is time
// left; its last answer.
template <typename Call>
NTSTATUS Win32FileSystem::whileHeld(bool ownFile, Call call) {
    NTSTATUS status;
    while ((status = call()) < 0 && waitedForHold(status, ownFile)) {
    }
    return status;
}

HANDLE Win32FileSystem::openPlainFile(HANDLE folder, std::string_view name, ACCESS_MASK access, ULONG share,
                                      bool ownFile, ULONG& attributes) {
    const std::wstring wide = entryName(name);
    HANDLE entry;
    if (whileHeld(ownFile, [&] { return openIn(folder, wide, access, share, FILE_OPEN, kFileItself, entry); }) < 0)
        return INVALID_HANDLE_VALUE;
    attributes = plainFileAttributes(entry, folder, wide);
    if (attributes != kNoPlainFile) return entry;
    closeHandle(entry);
    return INVALID_HANDLE_VALUE;
}

// The start folder's entry, shared for reading only, so that no other
// program may change it while it is copied. A reparse point that is no link
// (a cloud file's placeholder, a deduplicated or compressed file) is read
// through the tag's owner, which serves its data, as opened without
// FILE_OPEN_REPARSE_POINT: read as itself, it may give what is on disk, a
// stub. That second opening is taken only when it is the very file judged.
HANDLE Win32FileSystem::openSource(std::string_view name) {
    ULONG attributes;
    Handle judged(openPlainFile(start_, name, GENERIC_READ, FILE_SHARE_READ, false, attributes));
    if (!judged.valid() || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return judged.release();
    HANDLE served;
    if (openIn(start_, entryName(name), GENERIC_READ, FILE_SHARE_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE, served) < 0)
        return INVALID_HANDLE_VALUE;
    if (sameOpenFile(judged.get(), served)) return served;
    closeHandle(served);
    return INVALID_HANDLE_VALUE;
}

// The held folder's path as the system tells it, a \\?\ path, and the name;
// empty where the system cannot tell (wine beyond MAX_PATH characters, a
// share that lets one pass through a folder above but not list it).
std::wstring Win32FileSystem::restartPath(std::wstring_view entry) const {
    std::wstring path(kLongestPath + 1 + entry.size(), L'\0');
    std::size_t length = GetFinalPathNameByHandleW(folder_, path.data(), kLongestPath, FILE_NAME_NORMALIZED);
    // One string returned on every path, so that it is returned in place.
    if (length == 0 || length >= kLongestPath || entry.empty()) {
        length = 0;
    } else {
        if (path[length - 1] != L'\\') path[length++] = L'\\';
        std::char_traits<wchar_t>::copy(path.data() + length, entry.data(), entry.size());  // as renameIn
        length += entry.size();
    }
    path.erase(length);
    return path;
}

// A path there is "\??\" and the DOS path, where ours is "\\?\" and it.
bool Win32FileSystem::pendingAtRestart(std::wstring_view entry) const {
    std::wstring path = restartPath(entry);
    if (path.size() < 4) return false;
    path[1] = L'?';
    return listedForRestart(path);
}

// Without replacing: an existing target makes the rename fail. So does a
// name that the system is to remove or rename at the next restart: whatever
// had it then would go, such as the old program moved aside by a run killed
// before its copy took velk.exe's name. A rename is never refused for a
// running program, and its source may be velk.exe: access denied here is
// not waited for.
FileSystem::Exclusive Win32FileSystem::renameNoReplace(std::string_view from, std::string_view to) {
    ULONG attributes;
    Handle entry(openPlainFile(folder_, from, DELETE, kShareAll, false, attributes));
    const std::wstring target = entryName(to);
    if (!entry.valid()) return Exclusive::Failed;
    if (pendingAtRestart(target)) return Exclusive::NameTaken;
    const NTSTATUS status = renameIn(entry.get(), folder_, target, false);
    return status >= 0 ? Exclusive::Done : nameTaken(status) ? Exclusive::NameTaken : Exclusive::Failed;
}

// The new file is marked for deletion while it is written, so that the system
// discards it if the process dies; the mark goes only once it is complete.
// What changes the source meanwhile shows in its size or its time, and a
// copy miscounted on the way shows in the copy's own size. The new file
// takes the folder's inherited security, as any new file there, and none of
// the old one's attributes: read-only on Windows is no permission (the
// security is), and would send every later upgrade the way of a running
// program's, the old file moved aside.
FileSystem::Exclusive Win32FileSystem::copyToNew(std::string_view source, std::string_view to, std::string_view) {
    Handle input(openSource(source));
    FileState opened{}, written{};
    if (!input.valid() || GetFileType(input.get()) != FILE_TYPE_DISK || !stateOf(input.get(), opened))
        return Exclusive::Failed;
    // A link at the name counts as taken instead of being written through.
    HANDLE created;
    const NTSTATUS status = openIn(folder_, entryName(to), GENERIC_WRITE | DELETE, 0, FILE_CREATE,
                                   FILE_OPEN_REPARSE_POINT | FILE_NON_DIRECTORY_FILE, created);
    if (status < 0) return nameTaken(status) ? Exclusive::NameTaken : Exclusive::Failed;
    Handle output(created);
    if (markForRemoval(output.get(), true) < 0) return Exclusive::Failed;
    const bool copied = copyContents(input.get(), output.get(), opened.size.QuadPart) &&
                        unchanged(input.get(), opened) && flushed(output.get()) && stateOf(output.get(), written) &&
                        written.size.QuadPart == opened.size.QuadPart && markForRemoval(output.get(), false) >= 0;
    const bool closed = output.close();
    if (copied && closed) return Exclusive::Done;
    if (copied) static_cast<void>(removeFile(to));  // no longer marked, yet not complete; else the next run clears it
    return Exclusive::Failed;
}

// The name is taken from whatever entry has it, a link included, but never
// from a folder. Windows refuses to replace a read-only file, or one that
// another program has open, as access denied; wine replaces both. So a
// read-only one, and one held without leave to delete it, are refused here
// at once, and the caller moves the file aside first, as a running
// program's, which waits out a hold. Access denied, where an entry had the
// name, is that entry's refusal; with the name free, it can only be the
// moved file's: a scanner's moment.
Result Win32FileSystem::replace(std::string_view from, std::string_view to) {
    const std::wstring target = entryName(to);
    HANDLE existing;
    const NTSTATUS found = openIn(folder_, target, DELETE, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, existing);
    if (found >= 0) {
        DWORD tag;
        const DWORD attributes = attributesOf(existing, tag);
        closeHandle(existing);
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
    } else if (found != kStatusObjectNameNotFound) {
        return false;
    }
    ULONG attributes;
    Handle entry(openPlainFile(folder_, from, DELETE | GENERIC_WRITE, kShareAll, true, attributes));
    if (!entry.valid()) return false;
    if (whileHeld(found < 0, [&] { return renameIn(entry.get(), folder_, target, true); }) < 0) return false;
    renameFlushed_ = flushed(entry.get());
    return true;
}

// What is durable on Windows: the new file's data, flushed as it was
// copied, and then its metadata, its new name included, flushed through its
// own handle right after it took the name, with the disk's cache (replace).
// A flush that failed is the copy failure, as the folder's is on Linux.
Result Win32FileSystem::flushFolder() {
    return folder_ != INVALID_HANDLE_VALUE && renameFlushed_;
}

// The install removes only its own scratch files: access denied is a
// scanner's, for a moment. A read-only one, the backup of a read-only old
// velk.exe, first loses its attributes, for which Windows would refuse.
Result Win32FileSystem::removeFile(std::string_view name) {
    ULONG attributes;
    Handle entry(openPlainFile(folder_, name, DELETE | FILE_WRITE_ATTRIBUTES, kShareAll, true, attributes));
    if (!entry.valid()) return false;
    // A failure shows as the removal's.
    if (attributes & FILE_ATTRIBUTE_READONLY) static_cast<void>(setAttributes(entry.get(), FILE_ATTRIBUTE_NORMAL));
    return whileHeld(true, [&] { return removeOnClose(entry.get()); }) >= 0 && entry.close();
}

// The system records the path and removes what has it when it next starts,
// long after any handle: the one step that names a path. The program runs
// elevated, as MOVEFILE_DELAY_UNTIL_REBOOT requires.
Result Win32FileSystem::removeAtRestart(std::string_view name) {
    ULONG attributes;
    Handle entry(openPlainFile(folder_, name, 0, kShareAll, false, attributes));
    const std::wstring path = restartPath(entryName(name));
    return entry.valid() && !path.empty() && MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Both must be plain files at their names: wine opens a Unix link as the file
// it names, which would make a link to the source look like the source.
Result Win32FileSystem::sameEntry(std::string_view source, std::string_view name) {
    ULONG attributes;
    Handle one(openPlainFile(start_, source, 0, kShareAll, false, attributes)),
        other(openPlainFile(folder_, name, 0, kShareAll, false, attributes));
    return one.valid() && other.valid() && sameOpenFile(one.get(), other.get());
}

}  // namespace velk::win32
