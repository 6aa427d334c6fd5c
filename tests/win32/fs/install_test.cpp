// The whole install on Win32FileSystem, against real folders: a start folder
// beside the new program, an installation holding the old one.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "tests/win32/fs/check.h"
#include "tests/win32/fs/temp_folder.h"
#include "tests/win32/fs/thread_forms.h"

namespace velk::wintest {
namespace {

const std::string kNew = "new program";
const std::string kOld = "old program";

struct Setup {
    const char* installFolder;  // under the temporary root; holds the old velk.exe
    bool oldFile = true;
    bool newFile = true;
};

// The folders, and the working directory in the start folder.
bool prepare(const TempFolder& temp, const Setup& setup) {
    return temp.created() && temp.folder("start") && (!setup.newFile || temp.file("start\\velk.exe", kNew)) &&
           temp.folder(setup.installFolder) &&
           (!setup.oldFile || temp.file(std::string(setup.installFolder) + "\\velk.exe", kOld)) &&
           SetCurrentDirectoryW(wide(temp.path("start")).c_str());
}

std::string withForwardSlashes(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// A run that ends the program: the folder typed, what lay where, and what
// the run leaves.
struct Ending {
    const char* what;
    const char* installFolder;
    const char* typed;  // after the temporary root and a backslash
    bool forwardSlashes;
    std::size_t paddedTo = 0;  // with backslashes, which name the same folder
    bool oldFile = true;
    bool newFile = true;
    const char* box = "Setup";
    const std::string* installed = &kNew;  // velk.exe in the folder afterwards
};

const Ending kEndings[] = {
    {"trailing backslash", "Velk", "Velk\\", false},
    {"no trailing backslash", "Velk", "Velk", false},
    {"forward slashes", "Velk", "Velk/", true},
    {"forward slashes, none trailing", "Velk", "Velk", true},
    {"another case", "Velk", "VELK\\", false},
    {"non-ASCII and blanks", "Prögramme\\Vélk ß", "Prögramme\\Vélk ß\\", false},
    // Windows trims these when it changes directory, not inside a longer path.
    {"a trailing blank", "Velk", "Velk ", false},
    {"trailing dots and blanks", "Velk", "Velk. .", false},
    {"1,100 characters", "Velk", "Velk", false, 1100},
    {"32,767 characters, the box's most", "Velk", "Velk", false, 32767},
    {"no old velk.exe", "Velk", "Velk\\", false, 0, false},
    // The copy failure, which leaves no stray file anywhere.
    {"no new velk.exe", "Velk", "Velk\\", false, 0, true, false, "Error", &kOld},
};

VELK_TEST(installEndsWithTheFolderHoldingOneWholeVelkExe) {
    for (const Ending& c : kEndings) {
        TempFolder temp;
        if (!CHECK(prepare(temp, {c.installFolder, c.oldFile, c.newFile}), c.what)) return;
        std::string typed = temp.path(c.typed);
        if (typed.size() < c.paddedTo) typed.append(c.paddedTo - typed.size(), '\\');
        ThreadForms form(c.forwardSlashes ? withForwardSlashes(typed) : typed);
        win32::Win32FileSystem files;
        if (!CHECK(form.pressInstall(files), c.what)) return;
        CHECK_EQ(form.lastBoxTitle(), std::string(c.box), c.what);
        CHECK(form.ended(), c.what);
        CHECK_EQ(temp.contentOf(std::string(c.installFolder) + "\\velk.exe"), *c.installed, c.what);
        CHECK_EQ(temp.namesIn(c.installFolder), std::vector<std::wstring>{L"velk.exe"}, c.what);
        const std::vector<std::wstring> inStart = c.newFile ? std::vector<std::wstring>{L"velk.exe"}
                                                            : std::vector<std::wstring>{};
        CHECK_EQ(temp.namesIn("start"), inStart, c.what);
        if (c.newFile) CHECK_EQ(temp.contentOf("start\\velk.exe"), kNew, c.what);
    }
}

// The start folder typed as the target, by its own text and by others that
// name it: the very file is left where it is.
VELK_TEST(startingFolderAsTargetLeavesTheFileUntouched) {
    const struct {
        const char* what;
        const char* typed;
        bool forwardSlashes;
    } cases[] = {
        {"its own text", "start\\", false},
        {"another case", "START", false},
        {"forward slashes", "start/", true},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        if (!CHECK(prepare(temp, {"Velk"}), c.what)) return;
        const std::optional<std::string> before = temp.identityOf("start\\velk.exe");
        const std::string typed = temp.path(c.typed);
        ThreadForms form(c.forwardSlashes ? withForwardSlashes(typed) : typed);
        win32::Win32FileSystem files;
        if (!CHECK(form.pressInstall(files), c.what)) return;
        CHECK_EQ(form.lastBoxTitle(), std::string("Setup"), c.what);
        CHECK_EQ(temp.identityOf("start\\velk.exe"), before, c.what);
        CHECK_EQ(temp.contentOf("start\\velk.exe"), kNew, c.what);
        CHECK_EQ(temp.namesIn("start"), std::vector<std::wstring>{L"velk.exe"}, c.what);
        CHECK_EQ(temp.contentOf("Velk\\velk.exe"), kOld, c.what);
    }
}

// A drive alone names that drive's working directory, here the start folder:
// the removal and the copy both act there, so the file is left as it is and
// nothing lands in the drive's root.
VELK_TEST(driveAloneIsResolvedOnceToTheStartFolder) {
    TempFolder temp;
    if (!CHECK(prepare(temp, {"Velk"}), "")) return;
    const std::string drive = temp.path().substr(0, 2);
    const std::wstring rootFile = wide(drive) + L"\\velk.exe";
    const bool rootHadOne = GetFileAttributesW(rootFile.c_str()) != INVALID_FILE_ATTRIBUTES;
    const std::optional<std::string> before = temp.identityOf("start\\velk.exe");
    ThreadForms form(drive);
    win32::Win32FileSystem files;
    if (!CHECK(form.pressInstall(files), "")) return;
    CHECK_EQ(form.lastBoxTitle(), std::string("Setup"), "");
    CHECK_EQ(temp.identityOf("start\\velk.exe"), before, "");
    CHECK_EQ(temp.namesIn("start"), std::vector<std::wstring>{L"velk.exe"}, "");
    CHECK_EQ(GetFileAttributesW(rootFile.c_str()) != INVALID_FILE_ATTRIBUTES, rootHadOne, "the drive's root");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe"), kOld, "");
}

// A folder text that names no folder: asked again, from where the run began.
VELK_TEST(badFolderIsAFolderErrorAndTouchesNothing) {
    const struct {
        const char* what;
        std::string typed;  // under the temporary root unless raw
        bool raw;
    } cases[] = {
        {"empty", "", true},
        {"missing", "nowhere\\", false},
        {"a file", "Velk\\velk.exe", false},
        {"a device", "NUL", true},
        {"a device in a folder", "Velk\\NUL", false},
        {"blanks only", "   ", true},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        if (!CHECK(prepare(temp, {"Velk"}), c.what)) return;
        ThreadForms form(c.raw ? c.typed : temp.path(c.typed));
        win32::Win32FileSystem files;
        if (!CHECK(form.pressInstall(files), c.what)) return;
        CHECK_EQ(form.lastBoxTitle(), std::string("Setup"), c.what);
        CHECK(!form.ended(), c.what);
        CHECK_EQ(form.status(), std::string("Please reenter the folder name(s)."), c.what);
        CHECK_EQ(utf8(workingDirectory()), temp.path("start"), c.what);
        CHECK_EQ(temp.contentOf("Velk\\velk.exe"), kOld, c.what);
        CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, c.what);
        CHECK_EQ(temp.contentOf("start\\velk.exe"), kNew, c.what);
    }
}

bool readOnly(const TempFolder& temp, const std::string& file) {
    const DWORD attributes = GetFileAttributesW(wide(temp.path(file)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// A read-only old velk.exe (copied from a disc, or set so by a deployment
// tool), which Windows will not replace: it is moved aside first, and its
// backup loses the attribute so that it can be removed. The new velk.exe
// takes none of it: on Windows read-only is no permission, the folder's
// security is.
VELK_TEST(readOnlyOldProgramIsReplacedAndItsBackupRemoved) {
    const struct {
        const char* what;
        const char* readOnly;  // under the temporary root
        bool leftoverBackup;
    } cases[] = {
        {"the old velk.exe", "Velk\\velk.exe", false},
        {"a killed run's backup beside it", "Velk\\velk.exe.setup-old", true},
        {"both", "Velk\\velk.exe", true},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        if (!CHECK(prepare(temp, {"Velk"}) && (!c.leftoverBackup || temp.file("Velk\\velk.exe.setup-old", kOld)) &&
                       SetFileAttributesW(wide(temp.path(c.readOnly)).c_str(), FILE_ATTRIBUTE_READONLY),
                   c.what))
            return;
        ThreadForms form(temp.path("Velk\\"));
        win32::Win32FileSystem files;
        if (!CHECK(form.pressInstall(files), c.what)) return;
        CHECK_EQ(form.lastBoxTitle(), std::string("Setup"), c.what);
        CHECK_EQ(temp.contentOf("Velk\\velk.exe"), kNew, c.what);
        CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, c.what);
        CHECK(!readOnly(temp, "Velk\\velk.exe"), c.what);
    }
}

// A scratch name deleted while another program still holds it (a scanner
// reading a killed run's copy) stays taken until that program lets go: the
// copy takes the next scratch name, and nothing is left once it lets go.
VELK_TEST(scratchNameDeletedWhileHeldIsPassedOver) {
    TempFolder temp;
    if (!CHECK(prepare(temp, {"Velk"}) && temp.file("Velk\\velk.exe.setup-new", "a killed run's copy"), "")) return;
    HANDLE holder = CreateFileW(wide(temp.path("Velk\\velk.exe.setup-new")).c_str(), DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!CHECK(holder != INVALID_HANDLE_VALUE &&
                   SetFileInformationByHandle(holder, FileDispositionInfo, &disposition, sizeof disposition),
               "could not delete the held copy"))
        return;
    ThreadForms form(temp.path("Velk\\"));
    win32::Win32FileSystem files;
    const bool pressed = form.pressInstall(files);
    CloseHandle(holder);
    if (!CHECK(pressed, "")) return;
    CHECK_EQ(form.lastBoxTitle(), std::string("Setup"), "");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe"), kNew, "");
    CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, "");
}

}  // namespace
}  // namespace velk::wintest
