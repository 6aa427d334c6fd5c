#pragma once
#include <windows.h>
#include <winternl.h>

#include <string_view>

namespace velk::win32 {

// What the file system's answers mean, decided on the values Microsoft
// documents for them, one function a decision: wine gives few of these
// answers, so each is tested on the documented values themselves.

// The NTSTATUS values acted on (ntstatus.h, which clashes with windows.h).
inline constexpr NTSTATUS kStatusAccessDenied = static_cast<NTSTATUS>(0xC0000022);
inline constexpr NTSTATUS kStatusObjectNameNotFound = static_cast<NTSTATUS>(0xC0000034);
inline constexpr NTSTATUS kStatusObjectNameCollision = static_cast<NTSTATUS>(0xC0000035);
inline constexpr NTSTATUS kStatusSharingViolation = static_cast<NTSTATUS>(0xC0000043);
inline constexpr NTSTATUS kStatusFileLockConflict = static_cast<NTSTATUS>(0xC0000054);
inline constexpr NTSTATUS kStatusLockNotGranted = static_cast<NTSTATUS>(0xC0000055);
inline constexpr NTSTATUS kStatusDeletePending = static_cast<NTSTATUS>(0xC0000056);
inline constexpr NTSTATUS kStatusBufferOverflow = static_cast<NTSTATUS>(0x80000005);
inline constexpr NTSTATUS kStatusBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);

// A reparse point whose tag carries the name-surrogate bit stands for
// another entry: a symbolic link, a junction, a mount point. Any other tag
// (a cloud file's placeholder, a deduplicated or a WOF-compressed file)
// marks a file that is itself, whose data the tag's owner serves.
constexpr bool namesAnotherEntry(DWORD reparseTag) {
    return (reparseTag & 0x20000000) != 0;
}

// A name that cannot be created because an entry has it: one that is there,
// or one deleted while another program still holds it, which keeps its name
// until that program lets go.
constexpr bool nameTaken(NTSTATUS status) {
    return status == kStatusObjectNameCollision || status == kStatusDeletePending;
}

// Whether a refusal may be another program holding the file for a moment,
// so that trying again after a pause can change it. Sharing and lock
// violations always may. A virus scanner or the indexer also denies access
// outright, for a moment, to a file freshly written: that is waited for on
// the program's own files only, since on velk.exe itself access denied is
// a running program's refusal, which no wait changes. A running program's
// file, or a read-only one, refuses its removal as "cannot delete", another
// status, never waited for.
constexpr bool heldForAMoment(NTSTATUS status, bool ownFile) {
    return status == kStatusSharingViolation || status == kStatusFileLockConflict || status == kStatusLockNotGranted ||
           (ownFile && status == kStatusAccessDenied);
}

// FILE_ID_INFO and its class of GetFileInformationByHandleEx, as documented:
// this build's headers, written for Vista, declare them only for Windows 8
// on, which first answers them (earlier ones refuse the class).
struct FileId {
    ULONGLONG volumeSerialNumber;
    FILE_ID_128 id;
};
inline constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

// Whether both are the same file: the same volume and the same 128-bit id.
// A file system without such ids gives 0, which says nothing, and the
// 64-bit index of older calls is not unique on ReFS; an id that is not
// known makes them not the same.
bool sameFile(const FileId& one, const FileId& other);

// Whether two names are the same in any case, as the file system takes them.
[[gnu::noinline]] bool sameText(std::wstring_view one, std::wstring_view other);

// Whether the system's list of what to remove or rename at the next restart
// (PendingFileRenameOperations: texts each ended by a NUL, a source and its
// target in turn, an empty target for a removal and "!" before a target that
// replaces) names the path given in its form there ("\??\C:\..."), as a
// source or as a target, in any case.
bool listsPath(std::wstring_view list, std::wstring_view path);

}  // namespace velk::win32
