#include "platform/win32/native_file.h"

#include <windows.h>
#include <winternl.h>

#include <cstdlib>

#include "platform/win32/file_answers.h"
#include "platform/win32/imported.h"
#include "platform/win32/utf.h"

// What mingw-w64's winternl.h lacks, as Microsoft documents it (wdm.h,
// ntddk.h): the two registry calls, and NtSetInformationFile with its class
// as the number it is, since winternl.h's enumeration of the classes ends
// before FileDispositionInformationEx (64); the name is the import's own
// (the compiler puts the import's prefixes before it). Each is imported as
// imported.h says why.
extern "C" {
typedef struct _KEY_VALUE_PARTIAL_INFORMATION {
    ULONG TitleIndex;
    ULONG Type;
    ULONG DataLength;
    UCHAR Data[1];
} KEY_VALUE_PARTIAL_INFORMATION;
__declspec(dllimport) NTSTATUS NTAPI
    setFileInformation(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FileInformation, ULONG Length,
                       ULONG FileInformationClass) __asm__("NtSetInformationFile@20");
__declspec(dllimport) NTSTATUS NTAPI
    NtOpenKey(PHANDLE KeyHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes);
__declspec(dllimport) NTSTATUS NTAPI
    NtQueryValueKey(HANDLE KeyHandle, PUNICODE_STRING ValueName, ULONG KeyValueInformationClass,
                    PVOID KeyValueInformation, ULONG Length, PULONG ResultLength);
}

namespace velk::win32 {
namespace {

constexpr ULONG kFileDispositionInformationEx = 64;
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;
constexpr ULONG kKeyValuePartialInformation = 2;
// NTFS and ReFS take no longer name.
constexpr std::size_t kLongestName = 255;

UNICODE_STRING counted(std::wstring_view text) {
    const auto bytes = static_cast<USHORT>(text.size() * sizeof(wchar_t));
    return {bytes, bytes, const_cast<PWSTR>(text.data())};
}

// A native call's refusal as the thread's last error, in the Win32 terms
// that the install's record tells (Win32RecordFile::lineWithError).
[[gnu::noinline]] NTSTATUS answered(NTSTATUS status) {
    if (status < 0) SetLastError(RtlNtStatusToDosError(status));
    return status;
}

// Every change of a file, at one call site of the import. The refusal of
// the POSIX-style removal is no failure of a step (removeOnClose falls
// back), and so leaves no error behind for the record.
[[gnu::noinline]] NTSTATUS setInformation(HANDLE file, void* information, ULONG size, ULONG kind) {
    IO_STATUS_BLOCK done{};
    const NTSTATUS status = setFileInformation(file, &done, information, size, kind);
    return kind == kFileDispositionInformationEx ? status : answered(status);
}

}  // namespace

std::wstring entryName(std::string_view name) {
    std::wstring wide = wideFromUtf8(name);
    // Dots alone are the folder itself or the one above where a file system
    // keeps them as entries, as FAT does. Each character is looked at here,
    // rather than searched for in a text of them (a constant and its length
    // counted at run time, in Setup.exe).
    bool oneEntry = wide.size() <= kLongestName;
    bool dotsOnly = true;
    for (const wchar_t c : wide) {
        oneEntry = oneEntry && c != L'\\' && c != L'/' && c != L':';
        dotsOnly = dotsOnly && c == L'.';
    }
    if (!oneEntry || dotsOnly) wide.clear();
    return wide;
}

NTSTATUS openIn(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                ULONG options, HANDLE& opened) {
    UNICODE_STRING text = counted(name);
    OBJECT_ATTRIBUTES attributes{sizeof attributes, folder, &text, OBJ_CASE_INSENSITIVE, nullptr, nullptr};
    IO_STATUS_BLOCK done{};
    if (name.empty() || folder == INVALID_HANDLE_VALUE) return kStatusObjectNameNotFound;
    return answered(NtCreateFile(&opened, access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &done, nullptr,
                                 FILE_ATTRIBUTE_NORMAL, share, disposition, options | FILE_SYNCHRONOUS_IO_NONALERT,
                                 nullptr, 0));
}

NTSTATUS renameIn(HANDLE file, HANDLE folder, std::wstring_view name, bool replace) {
    struct {
        FILE_RENAME_INFORMATION head;
        WCHAR rest[kLongestName];
    } rename{};
    if (name.empty()) return kStatusObjectNameNotFound;
    rename.head.ReplaceIfExists = replace;
    rename.head.RootDirectory = folder;
    rename.head.FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    // Copied as characters: string_view::copy's check of a start that is 0
    // anyway brings an out-of-line function into Setup.exe.
    std::char_traits<wchar_t>::copy(rename.head.FileName, name.data(), name.size());
    return setInformation(file, &rename, sizeof rename, FileRenameInformation);
}

NTSTATUS markForRemoval(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFORMATION disposition{remove};
    return setInformation(file, &disposition, sizeof disposition, FileDispositionInformation);
}

// Windows 10 and later take the name away at once (a POSIX-style delete),
// even while a scanner still has the file open, so that the name is free for
// the next run; older systems, file systems without it and wine refuse the
// class, and the file goes once its last handle is closed.
NTSTATUS removeOnClose(HANDLE file) {
    ULONG flags = kDispositionDelete | kDispositionPosixSemantics;
    const NTSTATUS status = setInformation(file, &flags, sizeof flags, kFileDispositionInformationEx);
    return status >= 0 ? status : markForRemoval(file, true);
}

NTSTATUS setAttributes(HANDLE file, ULONG attributes) {
    FILE_BASIC_INFORMATION basic{};
    basic.FileAttributes = attributes;
    return setInformation(file, &basic, sizeof basic, FileBasicInformation);
}

std::wstring_view objectName(HANDLE handle, wchar_t* room) {
    auto* name = reinterpret_cast<OBJECT_NAME_INFORMATION*>(room);
    if (NtQueryObject(handle, ObjectNameInformation, name, kNameRoom * sizeof(wchar_t), nullptr) < 0) return {};
    return {name->Name.Buffer, name->Name.Length / sizeof(wchar_t)};
}

// Read again into the room the system asks for as long as the list outgrows
// the room given: Windows Update may leave a long one.
// The names are kept as 8-bit text, half the bytes in Setup.exe, the key's
// and the value's in one text, converted at once.
bool listedForRestart(std::wstring_view path) {
    static constexpr char kNames[] =
        "\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\0PendingFileRenameOperations";
    constexpr std::size_t kKeyLength = std::char_traits<char>::length(kNames);
    const std::wstring names = wideFromUtf8({kNames, sizeof kNames - 1});
    UNICODE_STRING key = counted({names.data(), kKeyLength});
    UNICODE_STRING value = counted({names.data() + kKeyLength + 1, sizeof kNames - 2 - kKeyLength});
    OBJECT_ATTRIBUTES attributes{sizeof attributes, nullptr, &key, OBJ_CASE_INSENSITIVE, nullptr, nullptr};
    HANDLE opened;
    if (NtOpenKey(&opened, KEY_QUERY_VALUE, &attributes) < 0) return false;
    void* room = nullptr;
    ULONG size = 1 << 16;
    NTSTATUS status;
    do {
        std::free(room);
        room = std::malloc(size);
        status = room ? NtQueryValueKey(opened, &value, kKeyValuePartialInformation, room, size, &size) : -1;
    } while (status == kStatusBufferOverflow || status == kStatusBufferTooSmall);
    CloseHandle(opened);
    const auto* list = static_cast<const KEY_VALUE_PARTIAL_INFORMATION*>(room);
    const bool listed = status >= 0 &&
                        listsPath({reinterpret_cast<const wchar_t*>(list->Data), list->DataLength / sizeof(wchar_t)},
                                  path);
    std::free(room);
    return listed;
}

}  // namespace velk::win32
