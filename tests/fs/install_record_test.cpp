// The record of a whole run on a real disk, read back from the record file
// that the program writes: each failure route tells its failing step with
// the system's own error and the route that followed, a completed run its
// stages and its replace, and a record that cannot be written, or a link
// planted at its name, changes nothing of the install.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/record_file.h"
#include "platform/linux/recorded_file_system.h"
#include "tests/fs/disk_install.h"
#include "tests/fs/system_calls.h"

namespace velk::testing {
namespace {

constexpr uid_t kNobody = 65534;

enum class Arrange { Nothing, SourceMissing, FolderNotWritable, HeldPastTheWait, ImmutableTarget, FolderMissing };

// Today's record of the given number, as the record names it.
std::string recordName(unsigned number) {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%u.log", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday,
                  number);
    return name;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each expected text is in a line of its own, after the one before.
::testing::AssertionResult tellsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& texts) {
    auto line = lines.begin();
    for (const std::string& text : texts) {
        while (line != lines.end() && line->find(text) == std::string::npos) ++line;
        if (line == lines.end()) {
            std::string all;
            for (const std::string& each : lines) all += each + "\n";
            return ::testing::AssertionFailure() << "no line, in order, with: " << text << "\nthe record:\n" << all;
        }
        ++line;
    }
    return ::testing::AssertionSuccess();
}

class InstallRecordTest : public DiskInstallTest {
protected:
    InstallRecordTest() {
        tree.folder("state");
        EXPECT_EQ(setenv("XDG_STATE_HOME", tree.path("state").c_str(), 1), 0);
    }
    ~InstallRecordTest() override { unsetenv("XDG_STATE_HOME"); }

    // One press in a child process, as a run of the program: the record is
    // opened first and the file system told in it, as the program's start
    // does; as another user where
    // `asNobody`, with the state folder given to that user. The last box
    // the child saw, or why it saw none.
    std::string pressInChild(Arrange arrange, bool asNobody) {
        if (asNobody) {
            EXPECT_EQ(chown(tree.path("state").c_str(), kNobody, kNobody), 0);
        }
        const std::string box = tree.path("box");
        const pid_t child = fork();
        if (child == 0) {
            if (asNobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
            LinuxRecordFile record;
            RecordedFileSystem recorded(files, record);
            form.record = &record;
            const std::string velk = tree.path("Velk");
            std::string seen;
            if (arrange == Arrange::HeldPastTheWait) {
                const InjectedFaults faults([&](Call call, int fd) {
                    return call == Call::Rename && isFileAt(fd, velk) ? failWith(EBUSY) : kRun;
                });
                seen = pressInstallThrough(recorded);
            } else {
                seen = pressInstallThrough(recorded);
            }
            // Told through a file that the parent made writable for the child.
            const int out = open(box.c_str(), O_WRONLY | O_TRUNC);
            if (out < 0 || write(out, seen.data(), seen.size()) != static_cast<ssize_t>(seen.size())) _exit(3);
            close(out);
            _exit(0);
        }
        int status = -1;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "child ended with " + std::to_string(status) + " (2: could not drop root)";
        return contentOf(box).value_or("no box file");
    }

    void arrangeFor(Arrange arrange) {
        tree.file("box", "");
        chmod(tree.path("box").c_str(), 0666);
        switch (arrange) {
            case Arrange::Nothing: break;
            case Arrange::SourceMissing: ASSERT_EQ(unlink(tree.path("start/velk.exe").c_str()), 0); break;
            case Arrange::FolderNotWritable: ASSERT_EQ(chmod(tree.path("Velk").c_str(), 0555), 0); break;
            case Arrange::HeldPastTheWait: break;
            case Arrange::ImmutableTarget:
                if (geteuid() != 0) GTEST_SKIP() << "chattr +i takes root";
                if (std::system(("chattr +i '" + tree.path("Velk/velk.exe") + "'").c_str()) != 0)
                    GTEST_SKIP() << "this file system keeps no immutable flag";
                immutable_ = true;
                break;
            case Arrange::FolderMissing: form.typeFolder(tree.path("nowhere/")); break;
        }
    }

    void TearDown() override {
        if (immutable_) {
            EXPECT_EQ(std::system(("chattr -i '" + tree.path("Velk/velk.exe") + "'").c_str()), 0);
        }
    }

    std::vector<std::string> record(unsigned number = 1) {
        return linesOf(contentOf(tree.path("state/velk-setup/" + recordName(number))).value_or(""));
    }

    bool immutable_ = false;
};

struct RouteCase {
    const char* name;
    Arrange arrange;
    bool asNobody;  // a user whom the folder's permissions bind: root writes anywhere
    const char* box;
    const char* oldProgram;  // velk.exe afterwards
    std::vector<std::string> told;
};

void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.name;
}

class RouteRecordTest : public InstallRecordTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteRecordTest, TellsTheFailingStepTheSystemsErrorAndTheRoute) {
    const RouteCase& c = GetParam();
    arrangeFor(c.arrange);
    if (IsSkipped()) return;
    // A user other than root is bound by the folder's permissions already.
    EXPECT_EQ(pressInChild(c.arrange, c.asNobody && geteuid() == 0), c.box);
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), std::string(c.oldProgram));
    EXPECT_TRUE(tellsInOrder(record(), c.told));
    // Nothing of the record in either folder of the install.
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
}

const std::string kFailed = "end: failed (1603)";

INSTANTIATE_TEST_SUITE_P(
    Routes, RouteRecordTest,
    ::testing::Values(
        RouteCase{"SourceMissing",
                  Arrange::SourceMissing,
                  false,
                  "box [Error]",
                  "old program",
                  {"stage: Copying Files...  80%",
                   "copy the new velk.exe to velk.exe.setup-new: failed; errno 2, No such file or directory",
                   "route: copy failure", kFailed}},
        RouteCase{"FolderNotWritable",
                  Arrange::FolderNotWritable,
                  true,
                  "box [Error]",
                  "old program",
                  {"remove velk.exe.setup-new: failed; errno 2, No such file or directory", "route: passed over",
                   "copy the new velk.exe to velk.exe.setup-new: failed; errno 13, Permission denied",
                   "route: copy failure", kFailed}},
        RouteCase{"HeldPastTheWait",
                  Arrange::HeldPastTheWait,
                  false,
                  "box [Error]",
                  "old program",
                  {"copy the new velk.exe to velk.exe.setup-new: done: 11 bytes, modified ",
                   "replace velk.exe with velk.exe.setup-new, after waiting 5000 ms for a file held elsewhere: "
                   "failed; errno 16, Device or resource busy",
                   "rename velk.exe to velk.exe.setup-old: done",
                   "replace velk.exe with velk.exe.setup-new: failed; errno 16, Device or resource busy",
                   "rename velk.exe.setup-old to velk.exe: done", "remove velk.exe.setup-new: done",
                   "route: copy failure", kFailed}},
        RouteCase{"ImmutableTarget",
                  Arrange::ImmutableTarget,
                  false,
                  "box [Error]",
                  "old program",
                  {"replace velk.exe with velk.exe.setup-new: failed; errno 1, Operation not permitted",
                   "rename velk.exe to velk.exe.setup-old: failed; errno 1, Operation not permitted",
                   "route: copy failure", kFailed}},
        RouteCase{"FolderMissing",
                  Arrange::FolderMissing,
                  false,
                  "box [Setup]",
                  "old program",
                  {"stage: Gathering Information... 20%", "nowhere/\": failed; errno 2, No such file or directory",
                   "route: folder error"}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A folder error ends nothing: the user may type another folder.
TEST_F(InstallRecordTest, AFolderErrorTellsNoEnding) {
    arrangeFor(Arrange::FolderMissing);
    EXPECT_EQ(pressInChild(Arrange::FolderMissing, false), "box [Setup]");
    for (const std::string& line : record()) EXPECT_EQ(line.find("end: "), std::string::npos) << line;
}

TEST_F(InstallRecordTest, ACompletedRunTellsItsStagesTheReplaceAndItsEnd) {
    arrangeFor(Arrange::Nothing);
    EXPECT_EQ(pressInChild(Arrange::Nothing, false), "box [Setup]");
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
    const std::vector<std::string> lines = record();
    EXPECT_TRUE(tellsInOrder(
        lines,
        {"stage: Gathering Information... 0%", "hold the start folder: done: " + tree.path("start"),
         "stage: Gathering Information... 20%",
         "hold the folder typed, \"" + tree.path("Velk/") + "\": done: " + tree.path("Velk"),
         "stage: Removing Old Files... 40%", "stage: Processing Information... 60%", "stage: Copying Files...  80%",
         "velk.exe is not the new velk.exe", "copy the new velk.exe to velk.exe.setup-new: done: 11 bytes, modified ",
         "replace velk.exe with velk.exe.setup-new: done", "flush the folder: done", "stage: Done!  100%",
         "end: installed (0)"}));
    // Every line stamped with its time; nothing of any file's contents.
    for (const std::string& line : lines) {
        EXPECT_THAT(line, ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]{12} .*"));
        EXPECT_EQ(line.find("program"), std::string::npos) << line;
    }
    EXPECT_THAT(namesIn(tree.path("start")), ::testing::UnorderedElementsAre("velk.exe"));
}

// The record's folder given as a file, and one given to another user: no
// record, and the install goes and ends as it would without one.
TEST_F(InstallRecordTest, ARecordThatCannotBeMadeChangesNothing) {
    for (const bool asFile : {true, false}) {
        SCOPED_TRACE(asFile ? "a file in place of the state folder" : "a state folder of another user");
        if (!asFile && geteuid() != 0) continue;  // giving a folder away takes root
        tree.file("Velk/velk.exe", "old program");
        std::string state = tree.path(asFile ? "a file" : "another's");
        if (asFile) {
            tree.file("a file", "kept");
        } else {
            tree.folder("another's/velk-setup");
            EXPECT_EQ(chown(tree.path("another's/velk-setup").c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(setenv("XDG_STATE_HOME", state.c_str(), 1), 0);
        arrangeFor(Arrange::Nothing);
        EXPECT_EQ(pressInChild(Arrange::Nothing, false), "box [Setup]");
        EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
        EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
        EXPECT_THAT(namesIn(tree.path("start")), ::testing::ElementsAre("velk.exe"));
        if (asFile) {
            EXPECT_EQ(contentOf(state), "kept");
        } else {
            EXPECT_TRUE(namesIn(tree.path("another's/velk-setup")).empty());
        }
    }
}

// A link at the record's name is left as it is, and what it names keeps its
// content: the record takes the next number.
TEST_F(InstallRecordTest, ALinkPlantedAtTheRecordsNameIsNotFollowed) {
    tree.folder("state/velk-setup");
    ASSERT_EQ(chmod(tree.path("state/velk-setup").c_str(), 0700), 0);
    tree.file("elsewhere", "someone else's file");
    ASSERT_EQ(symlink(tree.path("elsewhere").c_str(), tree.path("state/velk-setup/" + recordName(1)).c_str()), 0);
    arrangeFor(Arrange::Nothing);
    EXPECT_EQ(pressInChild(Arrange::Nothing, false), "box [Setup]");
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
    EXPECT_EQ(contentOf(tree.path("elsewhere")), "someone else's file");
    EXPECT_TRUE(isLink(tree.path("state/velk-setup/" + recordName(1))));
    EXPECT_TRUE(tellsInOrder(record(2), {"replace velk.exe with velk.exe.setup-new: done", "end: installed"}));
}

}  // namespace
}  // namespace velk::testing
