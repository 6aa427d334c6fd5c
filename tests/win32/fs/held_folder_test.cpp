// The held folder, the whole copy and removal at restart of Win32FileSystem,
// against real folders.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/file_copy.h"
#include "platform/win32/win32_file_system.h"
#include "tests/support/swapping_file_system.h"
#include "tests/win32/fs/check.h"
#include "tests/win32/fs/temp_folder.h"
#include "tests/win32/fs/thread_forms.h"

namespace velk::wintest {
namespace {

using Exclusive = FileSystem::Exclusive;
using testing::SwappingFileSystem;

// With no flags MoveFileExW neither replaces an existing target nor copies to another volume, so a
// folder is renamed in place or the call fails.
bool move(const TempFolder& temp, const char* from, const char* to) {
    return MoveFileExW(wide(temp.path(from)).c_str(), wide(temp.path(to)).c_str(), 0);
}

VELK_TEST(heldFolderCannotBeRenamedOrRemovedUntilItIsLetGo) {
    TempFolder temp;
    if (!CHECK(temp.created() && temp.folder("Velk") && temp.folder("Other"), "")) return;
    {
        // The inner block ends the file system's life before the last check, which shows that its
        // destruction releases the hold.
        win32::Win32FileSystem files;
        if (!CHECK(files.holdFolder(temp.path("Velk")), "")) return;
        CHECK(!move(temp, "Velk", "Velk.moved"), "renamed while held");
        // Velk is empty, so its contents cannot be the reason for a refusal.
        CHECK(!RemoveDirectoryW(wide(temp.path("Velk")).c_str()), "removed while held");
        // A new hold lets the old folder go.
        if (!CHECK(files.holdFolder(temp.path("Other")), "")) return;
        CHECK(move(temp, "Velk", "Velk.moved"), "the folder let go is still held");
        CHECK(!move(temp, "Other", "Other.moved"), "the newly held folder was renamed");
    }
    CHECK(move(temp, "Other", "Other.moved"), "still held after the end");
}

// Before the change into it, the folder's text leads wherever the swap put
// it; from the change on, the folder stays where it is and gets the new file.
VELK_TEST(folderSwappedAtAnyStepGetsNothingElsewhere) {
    // Taken from a run without a swap and used as the bound of the loop below, so that the swap is
    // tried before every call such a run makes.
    int callsInARun = 0;
    {
        TempFolder temp;
        if (!CHECK(temp.folder("start") && temp.file("start\\velk.exe", "new") && temp.file("Velk\\velk.exe", "old") &&
                       SetCurrentDirectoryW(wide(temp.path("start")).c_str()),
                   ""))
            return;
        win32::Win32FileSystem real;
        // The loop numbers calls from 1, so position 0 with an empty action leaves this run
        // undisturbed.
        SwappingFileSystem counting(real, 0, [] {});
        ThreadForms form(temp.path("Velk\\"));
        if (!CHECK(form.pressInstall(counting), "")) return;
        callsInARun = counting.calls();
    }
    // A count of 0 would let the loop pass without testing anything; this floor makes that a
    // failure.
    CHECK(callsInARun > 10, std::to_string(callsInARun));
    for (int before = 1; before <= callsInARun; ++before) {
        const std::string what = "swapped before call " + std::to_string(before);
        TempFolder temp;
        if (!CHECK(temp.folder("start") && temp.file("start\\velk.exe", "new") && temp.file("Velk\\velk.exe", "old") &&
                       temp.file("Other\\velk.exe", "other") && SetCurrentDirectoryW(wide(temp.path("start")).c_str()),
                   what))
            return;
        // Stays false when Velk is held and its rename is refused; the && then skips the second
        // move, so Other keeps its name.
        bool swapped = false;
        win32::Win32FileSystem real;
        SwappingFileSystem swapping(real, before,
                                    [&] { swapped = move(temp, "Velk", "Velk.moved") && move(temp, "Other", "Velk"); });
        // The form gets the path as text, so until the folder is held the same text can come to
        // name the swapped-in folder.
        ThreadForms form(temp.path("Velk\\"));
        if (!CHECK(form.pressInstall(swapping), what)) return;
        CHECK_EQ(form.lastBoxTitle(), std::string("Setup"), what);
        // After a swap, Velk is the former Other and Velk.moved the former Velk. The install must
        // have replaced "other" in the first and left "old" alone in the second.
        if (swapped) {
            // Only before the change: the text then named the other folder.
            CHECK(before <= 2, what + ": the held folder was renamed");
            CHECK_EQ(temp.contentOf("Velk\\velk.exe"), std::string("new"), what);
            CHECK_EQ(temp.contentOf("Velk.moved\\velk.exe"), std::string("old"), what);
            CHECK_EQ(temp.namesIn("Velk.moved"), std::vector<std::wstring>{L"velk.exe"}, what);
        } else {
            // No swap took place: the new program is in the original Velk, and Other shows no
            // trace of the run.
            CHECK_EQ(temp.contentOf("Velk\\velk.exe"), std::string("new"), what);
            CHECK_EQ(temp.contentOf("Other\\velk.exe"), std::string("other"), what);
            CHECK_EQ(temp.namesIn("Other"), std::vector<std::wstring>{L"velk.exe"}, what);
        }
        // Holds in both cases: one velk.exe and no scratch or backup file beside it.
        CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, what);
    }
}

// A copy is exactly the size asked for: a source that ends before is a failure.
VELK_TEST(copyOfASourceThatEndsEarlyFails) {
    TempFolder temp;
    if (!CHECK(temp.created(), "")) return;
    for (const DWORD given : {DWORD{1000}, DWORD{70000}}) {
        // Asks for the exact size and for one byte more: 1000 of 1000 must succeed and 1001 of
        // 1000 must fail, and likewise 70000 and 70001.
        for (const ULONGLONG asked : {ULONGLONG{given}, ULONGLONG{given} + 1}) {
            const std::string what = std::to_string(given) + " given, " + std::to_string(asked) + " asked";
            HANDLE readEnd = nullptr, writeEnd = nullptr;
            // The pipe's buffer of 1 MiB (1 << 20) is far above 70000 bytes, so the write below
            // can finish although nobody reads yet; a small buffer could block this single thread.
            if (!CHECK(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 20), what)) return;
            const std::string data(given, 'x');
            DWORD written = 0;
            const bool fed = WriteFile(writeEnd, data.data(), given, &written, nullptr) && written == given;
            // With the last write end closed, a read past the data ends with an error; left open,
            // the read for the extra byte would wait forever.
            CloseHandle(writeEnd);
            // CREATE_ALWAYS empties the file left by the round before, so the four rounds can
            // share one name.
            HANDLE copy = CreateFileW(wide(temp.path("copy")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            CHECK(fed && copy != INVALID_HANDLE_VALUE, what);
            CHECK_EQ(win32::copyContents(readEnd, copy, asked), asked == given, what);
            CloseHandle(copy);
            CloseHandle(readEnd);
        }
    }
}

// Another program that may write the source keeps it from being copied: the
// copy shares it for reading only.
VELK_TEST(sourceThatAnotherProgramMayWriteIsNotCopied) {
    TempFolder temp;
    if (!CHECK(temp.file("source", "new") && temp.folder("d") && SetCurrentDirectoryW(wide(temp.path()).c_str()), ""))
        return;
    win32::Win32FileSystem files;
    // The source name is looked up in the start folder, here the temporary root, and the copy
    // lands in the held folder d. The working directory therefore has to be set before
    // holdStartFolder.
    if (!CHECK(files.holdStartFolder() && files.holdFolder(temp.path("d")), "")) return;
    // The writer itself shares both reading and writing, so its sharing does not turn the copy
    // away. The refusal comes from the copy's own open, which does not share writing with a handle
    // that already has it.
    HANDLE writer = CreateFileW(wide(temp.path("source")).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!CHECK(writer != INVALID_HANDLE_VALUE, "")) return;
    CHECK_EQ(files.copyToNew("source", "copy", ""), Exclusive::Failed, "");
    CloseHandle(writer);
    // The failed copy must leave no partial file; the same call with the same names then succeeds
    // below once the writer is closed.
    CHECK_EQ(temp.namesIn("d"), std::vector<std::wstring>{}, "");
    CHECK_EQ(files.copyToNew("source", "copy", ""), Exclusive::Done, "once it is let go");
    CHECK_EQ(temp.contentOf("d\\copy"), std::string("new"), "");
}

// Only a plain file is handed over for removal at the next restart.
VELK_TEST(removeAtRestartRefusesALinkAndAFolder) {
    TempFolder temp;
    if (!CHECK(temp.file("d\\file", "F") && temp.folder("d\\sub") && temp.file("elsewhere", "E"), "")) return;
    win32::Win32FileSystem files;
    if (!CHECK(files.holdFolder(temp.path("d")), "")) return;
    // The link lies inside the held folder but leads to a file outside it, so following it would
    // reach something the folder does not contain.
    if (!CHECK(unixLink(temp, "elsewhere", "d\\link"), "could not make a link")) return;

    CHECK(!files.removeAtRestart("link"), "a link");
    CHECK(!files.removeAtRestart("sub"), "a folder");
    CHECK(!files.removeAtRestart("none"), "nothing");
    // Checks the link's target as well, since a removal that followed the link would have queued
    // "elsewhere" instead of the link. This comes before the one accepted request, while nothing
    // of this folder should be queued.
    CHECK(!temp.pendingRemovalAtRestart("d\\link") && !temp.pendingRemovalAtRestart("d\\sub") &&
              !temp.pendingRemovalAtRestart("elsewhere"),
          describe(pendingRemovalsAtRestart()));
    CHECK(files.removeAtRestart("file"), "a file");
    CHECK(temp.pendingRemovalAtRestart("d\\file"), describe(pendingRemovalsAtRestart()));
    // Queuing deletes nothing now: the accepted file, the link, the folder and the link's target
    // are all still there.
    CHECK_EQ(temp.contentOf("elsewhere"), std::string("E"), "");
    CHECK(temp.exists("d\\sub"), "");
    CHECK_EQ(temp.namesIn("d"), (std::vector<std::wstring>{L"file", L"link", L"sub"}), "");
}

}  // namespace
}  // namespace velk::wintest
