// Files that another program holds for a moment, by a real second process
// (win32_file_holder.exe): a hold shorter than the install's wait is waited
// out and the install completes; a longer one fails by the step's route, as
// at once before, keeping the old program and leaving nothing behind; a
// refusal that no wait can change fails without waiting.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "tests/win32/fs/check.h"
#include "tests/win32/fs/file_holder_process.h"
#include "tests/win32/fs/held_file_wait_seen.h"
#include "tests/win32/fs/temp_folder.h"
#include "tests/win32/fs/thread_forms.h"

namespace velk::wintest {
namespace {

const std::string kNew = "new program";
const std::string kOld = "old program";
const std::string kLeftover = "a killed run's copy";

// Longer than the install waits in all, 5 s.
constexpr unsigned kPastTheWait = 5000 + 2000;

struct HeldFile {
    const char* what;
    const char* file;  // under the temporary root
    const char* access;
    const char* sharing;
    unsigned milliseconds;
    bool completes;
    std::vector<std::wstring> namesAfter;  // in the installation's folder
};

const HeldFile kHolds[] = {
    // A scanner reading the old program, sharing all but deleting.
    {"the old velk.exe, for a moment", "Velk\\velk.exe", "read", "rw", 300, true, {L"velk.exe"}},
    {"the old velk.exe, past the wait", "Velk\\velk.exe", "read", "rw", kPastTheWait, false, {L"velk.exe"}},
    // A leftover of a killed run, which Removing Old Files clears.
    {"a leftover copy, for a moment", "Velk\\velk.exe.setup-new", "read", "rw", 300, true, {L"velk.exe"}},
    // Its clearing is passed over; the copy takes the next scratch name, and
    // the next run clears what is still held now.
    {"a leftover copy, past the wait",
     "Velk\\velk.exe.setup-new",
     "read",
     "rw",
     kPastTheWait,
     true,
     {L"velk.exe", L"velk.exe.setup-new"}},
    // A download being finished: open for writing, sharing reading only.
    {"the new velk.exe being written, for a moment", "start\\velk.exe", "write", "r", 1000, true, {L"velk.exe"}},
    {"the new velk.exe being written, past the wait",
     "start\\velk.exe",
     "write",
     "r",
     kPastTheWait,
     false,
     {L"velk.exe"}},
};

bool prepare(const TempFolder& temp) {
    return temp.created() && temp.folder("start") && temp.file("start\\velk.exe", kNew) && temp.folder("Velk") &&
           temp.file("Velk\\velk.exe", kOld) && temp.file("Velk\\velk.exe.setup-new", kLeftover) &&
           SetCurrentDirectoryW(wide(temp.path("start")).c_str());
}

VELK_TEST(filesHeldForAMomentAreWaitedForAndLongerHoldsFailByTheirRoute) {
    for (const HeldFile& c : kHolds) {
        TempFolder temp;
        if (!CHECK(prepare(temp), c.what)) return;
        FileHolderProcess holder(temp.path(c.file), c.access, c.sharing, c.milliseconds);
        if (!CHECK(holder.holding(), c.what)) return;
        ThreadForms form(temp.path("Velk\\"));
        win32::Win32FileSystem files;
        if (!CHECK(form.pressInstall(files), c.what)) return;
        CHECK(holder.heldToTheEnd(), c.what);
        CHECK(form.ended(), c.what);
        CHECK(win32::HeldFileWaitSeen::spent(files) > 0, c.what);
        // Past the wait, the install's whole 5 s are spent.
        if (c.milliseconds == kPastTheWait) CHECK(win32::HeldFileWaitSeen::spent(files) == 5000, c.what);
        CHECK_EQ(form.lastBoxTitle(), std::string(c.completes ? "Setup" : "Error"), c.what);
        CHECK_EQ(temp.contentOf("Velk\\velk.exe"), c.completes ? kNew : kOld, c.what);
        CHECK_EQ(temp.namesIn("Velk"), c.namesAfter, c.what);
        CHECK_EQ(temp.contentOf("start\\velk.exe"), kNew, c.what);
    }
}

// Refusals that look like a hold but are none: no wait can change them.
VELK_TEST(refusalsThatNoWaitChangesFailAtOnce) {
    TempFolder temp;
    if (!CHECK(temp.created() && temp.folder("start\\velk.exe") && temp.folder("Velk") &&
                   temp.file("Velk\\velk.exe", kOld) && SetCurrentDirectoryW(wide(temp.path("start")).c_str()),
               "setting up"))
        return;
    ThreadForms form(temp.path("Velk\\"));
    win32::Win32FileSystem files;
    if (!CHECK(form.pressInstall(files), "a folder as the new velk.exe")) return;
    CHECK_EQ(form.lastBoxTitle(), std::string("Error"), "a folder as the new velk.exe");
    CHECK(win32::HeldFileWaitSeen::spent(files) == 0, "a folder as the new velk.exe");
    CHECK_EQ(temp.contentOf("Velk\\velk.exe"), kOld, "a folder as the new velk.exe");
    CHECK_EQ(temp.namesIn("Velk"), std::vector<std::wstring>{L"velk.exe"}, "a folder as the new velk.exe");
}

}  // namespace
}  // namespace velk::wintest
