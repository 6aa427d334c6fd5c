// What the Win32 file system decides on the system's answers, tested on the
// values Microsoft documents for them: wine gives few of these answers (no
// reparse tags but its own, 64-bit ids, no scanner), Windows gives them all.
#include <windows.h>

#include <string>

#include "platform/win32/file_answers.h"
#include "tests/win32/fs/check.h"

namespace velk::win32 {
namespace {

// NTSTATUS values as ntstatus.h has them, written out: the contract is the
// system's, not our header's.
constexpr NTSTATUS kSuccess = 0;
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kObjectNameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS kObjectNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043);
constexpr NTSTATUS kFileLockConflict = static_cast<NTSTATUS>(0xC0000054);
constexpr NTSTATUS kLockNotGranted = static_cast<NTSTATUS>(0xC0000055);
constexpr NTSTATUS kDeletePending = static_cast<NTSTATUS>(0xC0000056);
constexpr NTSTATUS kFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS kCannotDelete = static_cast<NTSTATUS>(0xC0000121);

// The reparse tags of winnt.h and ntifs.h.
VELK_TEST(onlyANameSurrogateStandsForAnotherEntry) {
    const struct {
        const char* what;
        DWORD tag;
        bool namesAnother;
    } cases[] = {
        {"IO_REPARSE_TAG_SYMLINK", 0xA000000C, true},
        {"IO_REPARSE_TAG_MOUNT_POINT: a junction or a mounted volume", 0xA0000003, true},
        {"IO_REPARSE_TAG_LX_SYMLINK: a WSL link", 0xA000001D, true},
        {"IO_REPARSE_TAG_CLOUD: a cloud file's placeholder", 0x9000001A, false},
        {"IO_REPARSE_TAG_CLOUD_6: OneDrive's placeholder", 0x9000601A, false},
        {"IO_REPARSE_TAG_DEDUP: a deduplicated file", 0x80000013, false},
        {"IO_REPARSE_TAG_WOF: a compressed system file", 0x80000017, false},
        {"IO_REPARSE_TAG_HSM: a file moved to other storage", 0xC0000004, false},
        {"IO_REPARSE_TAG_APPEXECLINK: an app's execution alias", 0x8000001B, false},
        {"IO_REPARSE_TAG_AF_UNIX: a Unix socket", 0x80000023, false},
    };
    for (const auto& c : cases) CHECK_EQ(namesAnotherEntry(c.tag), c.namesAnother, c.what);
}

VELK_TEST(aNameIsTakenWhileAnEntryHasIt) {
    const struct {
        const char* what;
        NTSTATUS status;
        bool taken;
    } cases[] = {
        {"STATUS_OBJECT_NAME_COLLISION: an entry is there", kObjectNameCollision, true},
        {"STATUS_DELETE_PENDING: deleted while another program holds it", kDeletePending, true},
        {"STATUS_ACCESS_DENIED", kAccessDenied, false},
        {"STATUS_OBJECT_NAME_NOT_FOUND", kObjectNameNotFound, false},
        {"STATUS_SHARING_VIOLATION", kSharingViolation, false},
        {"success", kSuccess, false},
    };
    for (const auto& c : cases) CHECK_EQ(nameTaken(c.status), c.taken, c.what);
}

// Whether a refusal is waited for, on the program's own scratch file and on
// velk.exe itself: access denied is a scanner's moment on the first, a
// running program on the second.
VELK_TEST(onlyAHoldForAMomentIsWaitedFor) {
    const struct {
        const char* what;
        NTSTATUS status;
        bool onOwnFile;
        bool onVelkExe;
    } cases[] = {
        {"STATUS_SHARING_VIOLATION", kSharingViolation, true, true},
        {"STATUS_FILE_LOCK_CONFLICT", kFileLockConflict, true, true},
        {"STATUS_LOCK_NOT_GRANTED", kLockNotGranted, true, true},
        {"STATUS_ACCESS_DENIED", kAccessDenied, true, false},
        {"STATUS_CANNOT_DELETE: read-only, or a running program's file", kCannotDelete, false, false},
        {"STATUS_DELETE_PENDING", kDeletePending, false, false},
        {"STATUS_OBJECT_NAME_NOT_FOUND", kObjectNameNotFound, false, false},
        {"STATUS_FILE_IS_A_DIRECTORY", kFileIsADirectory, false, false},
        {"success", kSuccess, false, false},
    };
    for (const auto& c : cases) {
        CHECK_EQ(heldForAMoment(c.status, true), c.onOwnFile, std::string(c.what) + ", the program's own file");
        CHECK_EQ(heldForAMoment(c.status, false), c.onVelkExe, std::string(c.what) + ", velk.exe");
    }
}

FileId fileId(ULONGLONG volume, ULONGLONG low, ULONGLONG high) {
    FileId id{};
    id.volumeSerialNumber = volume;
    for (unsigned i = 0; i < 8; ++i) {
        id.id.Identifier[i] = static_cast<BYTE>(low >> (8 * i));
        id.id.Identifier[8 + i] = static_cast<BYTE>(high >> (8 * i));
    }
    return id;
}

VELK_TEST(theSameFileHasTheSameKnown128BitIdOnTheSameVolume) {
    const struct {
        const char* what;
        FileId one, other;
        bool same;
    } cases[] = {
        {"one file", fileId(0x5A, 0x1122334455667788, 0x99AABBCCDDEEFF00),
         fileId(0x5A, 0x1122334455667788, 0x99AABBCCDDEEFF00), true},
        {"NTFS's 64-bit index in the low half", fileId(7, 0x0005000000000123, 0), fileId(7, 0x0005000000000123, 0),
         true},
        {"a file system without such ids gives 0", fileId(7, 0, 0), fileId(7, 0, 0), false},
        {"one id unknown", fileId(7, 0, 0), fileId(7, 0x123, 0), false},
        {"another volume", fileId(7, 0x123, 0), fileId(8, 0x123, 0), false},
        // ReFS: two files whose 64-bit index is the same.
        {"the same low half, another high half", fileId(7, 0x123, 1), fileId(7, 0x123, 2), false},
        {"the same high half, another low half", fileId(7, 1, 0x123), fileId(7, 2, 0x123), false},
    };
    for (const auto& c : cases) {
        CHECK_EQ(sameFile(c.one, c.other), c.same, c.what);
        CHECK_EQ(sameFile(c.other, c.one), c.same, std::string(c.what) + ", the other way");
    }
}

// PendingFileRenameOperations as MoveFileExW writes it: a source and its
// target in turn, each ended by a NUL, an empty target for a removal and
// "!" before a target that replaces, the list ended by one more NUL.
VELK_TEST(theRestartListNamesAPathAsSourceOrTarget) {
    static const wchar_t kList[] =
        L"\\??\\C:\\Velk\\velk.exe.setup-old\0"
        L"\0"
        L"\\??\\C:\\Temp\\moved\0"
        L"!\\??\\C:\\Velk\\velk.exe.setup-old-2\0"
        L"\0";
    const std::wstring_view list(kList, sizeof kList / sizeof *kList - 1);  // the literal's own NUL left out
    const struct {
        const char* what;
        std::wstring_view list;
        std::wstring_view path;
        bool listed;
    } cases[] = {
        {"a removal", list, L"\\??\\C:\\Velk\\velk.exe.setup-old", true},
        {"a removal, in another case", list, L"\\??\\c:\\velk\\VELK.EXE.SETUP-OLD", true},
        {"a rename's source", list, L"\\??\\C:\\Temp\\moved", true},
        {"a target that replaces", list, L"\\??\\C:\\Velk\\velk.exe.setup-old-2", true},
        {"another name", list, L"\\??\\C:\\Velk\\velk.exe.setup-old-3", false},
        {"the start of a listed name", list, L"\\??\\C:\\Velk\\velk.exe.setup-ol", false},
        {"the folder of a listed name", list, L"\\??\\C:\\Velk", false},
        {"the same path written as a DOS path", list, L"C:\\Velk\\velk.exe.setup-old", false},
        {"an empty list", L"", L"\\??\\C:\\Velk\\velk.exe.setup-old", false},
        {"a list cut short of its NULs", L"\\??\\C:\\a", L"\\??\\C:\\a", true},
    };
    for (const auto& c : cases) CHECK_EQ(listsPath(c.list, c.path), c.listed, c.what);
}

}  // namespace
}  // namespace velk::win32
