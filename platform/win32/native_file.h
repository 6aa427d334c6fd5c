#pragma once
#include <windows.h>
#include <winternl.h>

#include <string>
#include <string_view>

namespace velk::win32 {

// The native calls that reach an entry through the handle of its folder,
// where the Win32 functions take only paths. Each is made at one call site.
// A refused one leaves its status, mapped to a Win32 error
// (RtlNtStatusToDosError), as the thread's last error, as a refused Win32
// function does.

// The UTF-8 name as the system takes it, when it is one entry of a folder:
// nothing that leads out of it, up or into a stream. Empty otherwise.
std::wstring entryName(std::string_view name);

// Opens the entry `name` of `folder` (from entryName; an empty one names
// nothing) with NtCreateFile relative to the folder's handle, in any case of
// the name, for synchronous use and always able to read its attributes.
// `options` are NtCreateFile's: FILE_OPEN_REPARSE_POINT among them opens a
// reparse point itself instead of what it leads to. The status; `opened`
// is the handle when it succeeds.
NTSTATUS openIn(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                ULONG options, HANDLE& opened);

// Gives the open file the name `name` (from entryName) in `folder`,
// replacing an entry of that name or not: one rename through its handle.
NTSTATUS renameIn(HANDLE file, HANDLE folder, std::wstring_view name, bool replace);

// Deletes the open file once its last handle is closed, or keeps it again.
NTSTATUS markForRemoval(HANDLE file, bool remove);
// The same removal, taking the name away at once where the system offers it.
NTSTATUS removeOnClose(HANDLE file);

// Sets the attributes given, keeping the times.
NTSTATUS setAttributes(HANDLE file, ULONG attributes);

// The name that the system gives the open file or folder ("\??\C:\..."
// under wine, "\Device\HarddiskVolume1\..." on Windows), written into the
// room given; empty when it gives none.
inline constexpr std::size_t kNameRoom = 32768 + 8;
std::wstring_view objectName(HANDLE handle, wchar_t* room);

// Whether the system's list of what it removes or renames at the next
// restart, where MoveFileExW's MOVEFILE_DELAY_UNTIL_REBOOT writes, names the
// path (in its form there, "\??\C:\..."). False where it cannot be read.
bool listedForRestart(std::wstring_view path);

}  // namespace velk::win32
