// Win32FileSystem's primitives on their own, against real folders.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "tests/win32/fs/check.h"
#include "tests/win32/fs/temp_folder.h"

namespace velk::wintest {
namespace {

using Exclusive = FileSystem::Exclusive;

// A folder "d" holding two small files and an empty folder, held as both the
// start folder and the folder; names outside ASCII make sure that no call
// takes a narrow path.
struct Tree {
    Tree() {
        ready = temp.created() && temp.file("d\\a", "A") && temp.file("d\\Vélk ß.exe", "B") && temp.folder("d\\sub") &&
                SetCurrentDirectoryW(wide(temp.path("d")).c_str()) && files.holdStartFolder() &&
                files.holdFolder(temp.path("d"));
        CHECK(ready, "could not set up " + temp.path());
    }
    TempFolder temp;
    win32::Win32FileSystem files;
    bool ready = false;
};

// One row of the rename and copy tables: the operation's inputs, then three outcomes that are
// checked separately, since a right return value alone would not show that the files were left as
// they should be.
struct ExclusiveCase {
    const char* what;
    const char* from;  // under the tree
    const char* to;
    Exclusive expected;
    const char* contentAtTarget;  // afterwards; nullptr: no file there
    // Whether something exists at from afterwards. It is false for a missing source too, which was
    // never there.
    bool sourceStays;
};

const ExclusiveCase kRenames[] = {
    {"existing target", "d\\a", "d\\Vélk ß.exe", Exclusive::NameTaken, "B", true},
    {"existing target by another case", "d\\a", "d\\VÉLK ß.EXE", Exclusive::NameTaken, "B", true},
    {"a directory", "d\\sub", "d\\moved", Exclusive::Failed, nullptr, true},
    {"missing source", "d\\none", "d\\c", Exclusive::Failed, nullptr, false},
    {"missing target folder", "d\\a", "d\\nowhere\\c", Exclusive::Failed, nullptr, true},
    {"a name that leads up", "d\\a", "d\\..", Exclusive::Failed, nullptr, true},
    {"a stream of a file", "d\\a", "d\\Vélk ß.exe:stream", Exclusive::Failed, nullptr, true},
    {"fresh name", "d\\a", "d\\Prögramme ß", Exclusive::Done, "A", false},
    {"non-ASCII source", "d\\Vélk ß.exe", "d\\c", Exclusive::Done, "B", false},
};

// The name in the held folder of a path under the tree's "d".
std::string inD(const char* path) {
    // Drops the two characters of "d\", so "d\a" becomes "a" and "d\nowhere\c" becomes
    // "nowhere\c". The path must begin with "d\".
    return std::string(path).substr(2);
}

// Runs each case on a fresh tree through one of the two exclusive operations.
template <std::size_t N, typename Operation>
void checkExclusive(const ExclusiveCase (&cases)[N], Operation operation) {
    for (const ExclusiveCase& c : cases) {
        // Built anew for each case, because a case that is Done changes the files that the next
        // one starts from.
        Tree tree;
        if (!tree.ready) return;
        // The target is passed as a name in the held folder, the source still as a path under the
        // tree; the operation shortens the source itself. For "existing target" this asks for "a"
        // onto "Vélk ß.exe" and expects NameTaken, then "B" at the target and "d\a" still there.
        CHECK_EQ(operation(tree, c.from, inD(c.to)), c.expected, c.what);
        // A null pointer becomes nullopt, which is what contentOf gives for a missing file and
        // also for a folder.
        CHECK_EQ(tree.temp.contentOf(c.to),
                 c.contentAtTarget ? std::optional<std::string>(c.contentAtTarget) : std::nullopt, c.what);
        CHECK_EQ(tree.temp.exists(c.from), c.sourceStays, c.what);
    }
}

VELK_TEST(renameNoReplaceNeverOverwritesAndNeverMovesAFolder) {
    checkExclusive(kRenames, [](Tree& tree, const char* from, const std::string& to) {
        return tree.files.renameNoReplace(inD(from), to);
    });
}

// These differ from the renames in that the source stays after Done. A folder as target counts as
// a taken name, and its expected content is null because contentOf cannot read a folder.
const ExclusiveCase kCopies[] = {
    {"existing target", "d\\a", "d\\Vélk ß.exe", Exclusive::NameTaken, "B", true},
    {"existing target by another case", "d\\a", "d\\vélk ß.EXE", Exclusive::NameTaken, "B", true},
    {"a directory as target", "d\\a", "d\\sub", Exclusive::NameTaken, nullptr, true},
    {"a directory as source", "d\\sub", "d\\c", Exclusive::Failed, nullptr, true},
    {"missing source", "d\\none", "d\\c", Exclusive::Failed, nullptr, false},
    {"missing target folder", "d\\a", "d\\nowhere\\c", Exclusive::Failed, nullptr, true},
    {"fresh name", "d\\a", "d\\Prögramme ß", Exclusive::Done, "A", true},
    {"non-ASCII source", "d\\Vélk ß.exe", "d\\c", Exclusive::Done, "B", true},
};

VELK_TEST(copyToNewCreatesOnlyAFreshCompleteFile) {
    checkExclusive(kCopies, [](Tree& tree, const char* from, const std::string& to) {
        return tree.files.copyToNew(inD(from), to, "a");
    });
}

VELK_TEST(copyOfAFileLargerThanOneChunkIsComplete) {
    Tree tree;
    if (!tree.ready) return;
    // 196625 bytes: three full blocks of 65536 and a tail of 17, so that a copy which drops a
    // short last part is noticed.
    std::string large(3 * 65536 + 17, '\0');
    // i * 31 alone repeats every 256 bytes and would make all blocks equal. Adding i / 65536
    // shifts each block by one, so byte 0 is 0 but byte 65536 is 1, and a block that is repeated
    // or out of order changes the content.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 + i / 65536);
    if (!CHECK(tree.temp.file("d\\large", large), "writing the source")) return;
    CHECK_EQ(tree.files.copyToNew("large", "copy", ""), Exclusive::Done, "");
    CHECK_EQ(tree.temp.contentOf("d\\copy"), large, "");
}

// Unlike renameNoReplace, replace may take a name that a file already has: "A" ends up where "B"
// was and the source is gone. A missing source must leave the old target alone, so "B" is still
// expected there.
VELK_TEST(replaceSwapsTheNameButNeverOverAFolder) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        bool expected;
        const char* contentAtTarget;
        bool sourceStays;
    };
    const Case cases[] = {
        {"over a folder", "d\\a", "d\\sub", false, nullptr, true},
        {"over a file", "d\\a", "d\\Vélk ß.exe", true, "A", false},
        {"onto a fresh name", "d\\a", "d\\c", true, "A", false},
        {"missing source", "d\\none", "d\\Vélk ß.exe", false, "B", false},
    };
    for (const Case& c : cases) {
        Tree tree;
        if (!tree.ready) return;
        CHECK_EQ(tree.files.replace(inD(c.from), inD(c.to)), c.expected, c.what);
        CHECK_EQ(tree.temp.contentOf(c.to),
                 c.contentAtTarget ? std::optional<std::string>(c.contentAtTarget) : std::nullopt, c.what);
        CHECK_EQ(tree.temp.exists(c.from), c.sourceStays, c.what);
    }
    Tree tree;
    if (tree.ready) CHECK(tree.temp.exists("d\\sub"), "the folder is still there");
}

// Windows refuses to replace a read-only file, or one that another program
// has open, where wine replaces both: the file is left for the caller to move
// aside, as a running program's, and nothing changes.
VELK_TEST(replaceLeavesAReadOnlyOrHeldFileAsItIs) {
    const struct {
        const char* what;
        bool readOnly;
        DWORD heldWithSharing;  // ~0u: not held
    } cases[] = {
        {"a read-only file", true, ~0u},
        {"a file held open without delete sharing", false, FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (const auto& c : cases) {
        Tree tree;
        if (!tree.ready) return;
        const std::wstring target = wide(tree.temp.path("d\\Vélk ß.exe"));
        if (c.readOnly && !CHECK(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY), c.what)) return;
        HANDLE held = c.heldWithSharing == ~0u ? INVALID_HANDLE_VALUE
                                               : CreateFileW(target.c_str(), GENERIC_READ, c.heldWithSharing, nullptr,
                                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        CHECK(!tree.files.replace("a", "Vélk ß.exe"), c.what);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        CHECK_EQ(tree.temp.contentOf("d\\Vélk ß.exe"), std::string("B"), c.what);
        CHECK_EQ(tree.temp.contentOf("d\\a"), std::string("A"), c.what);
        CHECK_EQ((GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0, c.readOnly, c.what);
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// What makes a replace atomic here is that it is one rename: the file that
// takes the name is the very file that was moved, not a copy of it.
VELK_TEST(replaceMovesTheFileItselfOntoTheName) {
    Tree tree;
    if (!tree.ready) return;
    // Taken before the call, since afterwards nothing is left at "d\a" to ask. Equal content could
    // also come from a copy; volume and file index tell the two apart.
    const std::optional<std::string> moved = tree.temp.identityOf("d\\a");
    CHECK(tree.files.replace("a", "Vélk ß.exe"), "");
    CHECK_EQ(tree.temp.identityOf("d\\Vélk ß.exe"), moved, "");
    // The whole listing, in the sorted order of namesIn: "a" is gone and no helper file is left
    // behind. Capital V sorts before small s.
    CHECK_EQ(tree.temp.namesIn("d"), (std::vector<std::wstring>{L"Vélk ß.exe", L"sub"}), "");
}

VELK_TEST(removeFileRemovesFilesOnly) {
    struct Case {
        const char* what;
        const char* path;
        bool expected;
        bool staysAfterwards;
    };
    const Case cases[] = {
        {"a file", "d\\Vélk ß.exe", true, false},
        // As a read-only old velk.exe's backup is.
        {"a read-only file", "d\\a", true, false},
        {"a folder", "d\\sub", false, true},
        {"missing", "d\\none", false, false},
    };
    for (const Case& c : cases) {
        Tree tree;
        if (!tree.ready) return;
        SetFileAttributesW(wide(tree.temp.path("d\\a")).c_str(), FILE_ATTRIBUTE_READONLY);
        CHECK_EQ(tree.files.removeFile(inD(c.path)), c.expected, c.what);
        CHECK_EQ(tree.temp.exists(c.path), c.staysAfterwards, c.what);
    }
}

// A name that is deleted while another program still has it open keeps it
// until that program lets go (Windows answers "delete pending", wine "name
// taken"): taken, so that the caller tries its next scratch name.
VELK_TEST(aNameDeletedWhileHeldIsTaken) {
    Tree tree;
    if (!tree.ready || !CHECK(tree.temp.file("d\\dying", "D"), "")) return;
    HANDLE holder = CreateFileW(wide(tree.temp.path("d\\dying")).c_str(), DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!CHECK(holder != INVALID_HANDLE_VALUE &&
                   SetFileInformationByHandle(holder, FileDispositionInfo, &disposition, sizeof disposition),
               "could not delete the held file"))
        return;
    CHECK_EQ(tree.files.copyToNew("a", "dying", ""), Exclusive::NameTaken, "a copy");
    CHECK_EQ(tree.files.renameNoReplace("a", "dying"), Exclusive::NameTaken, "a rename");
    CloseHandle(holder);
    CHECK_EQ(tree.temp.namesIn("d"), (std::vector<std::wstring>{L"Vélk ß.exe", L"a", L"sub"}), "");
    CHECK_EQ(tree.files.copyToNew("a", "dying", ""), Exclusive::Done, "once it is let go");
}

// Whatever has a name that the system is to remove at the next restart goes
// then: the old program must never be renamed to it.
VELK_TEST(renameNoReplaceNeverGivesANameThatTheRestartRemoves) {
    Tree tree;
    if (!tree.ready) return;
    const std::wstring doomed = wide(tree.temp.path("d\\velk.exe.setup-old"));
    if (!CHECK(tree.temp.file("d\\velk.exe.setup-old", "gone") &&
                   MoveFileExW(doomed.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) && DeleteFileW(doomed.c_str()),
               "could not hand a name to the restart: " + describe(pendingRemovalsAtRestart())))
        return;
    CHECK_EQ(tree.files.renameNoReplace("a", "velk.exe.setup-old"), Exclusive::NameTaken, "");
    CHECK_EQ(tree.files.renameNoReplace("a", "VELK.EXE.SETUP-OLD"), Exclusive::NameTaken, "in another case");
    CHECK_EQ(tree.temp.contentOf("d\\a"), std::string("A"), "");
    CHECK_EQ(tree.files.renameNoReplace("a", "velk.exe.setup-old-2"), Exclusive::Done, "another name");
    CHECK_EQ(tree.temp.namesIn("d"), (std::vector<std::wstring>{L"Vélk ß.exe", L"sub", L"velk.exe.setup-old-2"}), "");
}

VELK_TEST(sameEntryComparesIdentityNotText) {
    Tree tree;
    if (!tree.ready) return;
    struct Case {
        const char* what;
        std::string a, b;
        bool expected;
    };
    const Case cases[] = {
        {"the same file", "a", "a", true},
        {"another case", "A", "a", true},
        {"non-ASCII in another case", "Vélk ß.exe", "VÉLK ß.EXE", true},
        {"different files", "a", "Vélk ß.exe", false},
        {"missing, by the same name", "none", "none", false},
        {"one missing", "a", "none", false},
        {"a path for a name", tree.temp.path("d\\a"), "a", false},
        {"a folder", "sub", "sub", false},
        {"the folder itself", ".", ".", false},
        {"empty texts", "", "", false},
    };
    for (const Case& c : cases) CHECK_EQ(static_cast<bool>(tree.files.sameEntry(c.a, c.b)), c.expected, c.what);
}

// A folder held gets what is made there; the working directory stays the
// start folder, where relative texts begin.
VELK_TEST(holdFolderTakesOnlyFolders) {
    TempFolder temp;
    if (!CHECK(temp.file("probe", "P") && temp.folder("d") && temp.file("d\\a", "A") &&
                   temp.folder("Prögramme\\Vélk ß") && SetCurrentDirectoryW(wide(temp.path()).c_str()),
               ""))
        return;
    struct Case {
        const char* what;
        std::string folder;
        const char* reached;  // under the root; nullptr: refused
    };
    const std::string root = temp.path();
    const Case cases[] = {
        {"a folder", root + "\\d", "d"},
        {"an empty text", "", nullptr},
        {"a file", root + "\\d\\a", nullptr},
        {"a missing folder", root + "\\nowhere", nullptr},
        {"trailing backslash", root + "\\d\\", "d"},
        {"forward slash", temp.path("d") + "/", "d"},
        {"non-ASCII", root + "\\Prögramme\\Vélk ß\\", "Prögramme\\Vélk ß"},
        {"relative", "d", "d"},
        {"relative with ..", "d\\..\\Prögramme\\.\\Vélk ß", "Prögramme\\Vélk ß"},
        {"as \\\\?\\", "\\\\?\\" + root + "\\d", "d"},
        {"as \\\\.\\", "\\\\.\\" + root + "\\d", "d"},
    };
    for (const Case& c : cases) {
        win32::Win32FileSystem files;
        if (!CHECK(files.holdStartFolder(), c.what)) return;
        CHECK_EQ(files.holdFolder(c.folder), c.reached != nullptr, c.what);
        if (!c.reached) continue;
        const std::string probe = std::string(c.reached) + "\\probe";
        CHECK(files.copyToNew("probe", "probe", "") == Exclusive::Done && temp.exists(probe), c.what);
        CHECK(DeleteFileW(wide(temp.path(probe)).c_str()), c.what);
        CHECK_EQ(utf8(workingDirectory()), root, c.what);
    }
}

// Windows keeps the trailing backslash of a drive's root, to which a name
// is joined.
VELK_TEST(driveRootIsAFolderToHold) {
    Tree tree;  // puts the working directory back
    win32::Win32FileSystem files;
    CHECK(files.holdFolder("C:\\"), "");
    CHECK(!files.removeFile("no such file here"), "");
}

}  // namespace
}  // namespace velk::wintest
