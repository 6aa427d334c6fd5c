// The Linux build's record file in real folders: where it goes, what it
// refuses to follow or overwrite, how many records stay, what a line holds,
// and that nothing of it is ever in the caller's way.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/record_file.h"
#include "tests/fs/disk_install.h"
#include "tests/fs/system_calls.h"

namespace velk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uid_t kNobody = 65534;

// The name of the day's record of that number, by the clock that the record
// reads.
std::string recordName(unsigned number) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%u.log", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  number);
    return name;
}

// The entry's own type and permission bits, a link's included.
mode_t statusOf(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}
mode_t modeOf(const std::string& path) {
    return statusOf(path) & 07777;
}

void setWritten(const std::string& path, time_t seconds) {
    const timespec written[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), written, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// HOME in the tree and no XDG_STATE_HOME, the environment put back
// afterwards.
class RecordFileTest : public ::testing::Test {
protected:
    RecordFileTest() {
        for (const char* name : {"XDG_STATE_HOME", "HOME"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
        unsetenv("XDG_STATE_HOME");
        setenv("HOME", tree.path("home").c_str(), 1);
        tree.folder("home");
        previousMask_ = umask(022);
    }
    ~RecordFileTest() override {
        umask(previousMask_);
        unsetenv("XDG_STATE_HOME");
        unsetenv("HOME");
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

    // The default record folder.
    std::string records() const { return tree.path("home/.local/state/velk-setup"); }

    // A run that writes `lines` and flushes, errno as it was before each call.
    void run(const std::vector<std::string>& lines = {"Velk Setup"}) const {
        errno = 4321;
        LinuxRecordFile record;
        EXPECT_EQ(errno, 4321) << "opening the record changed errno";
        for (const std::string& line : lines) {
            record.line(line);
            EXPECT_EQ(errno, 4321) << "a line changed errno";
        }
        record.flush();
        EXPECT_EQ(errno, 4321) << "the flush changed errno";
    }

    TempTree tree;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
    mode_t previousMask_;
};

// --- where the record goes ------------------------------------------------

struct Place {
    const char* name;
    const char* stateHome;          // XDG_STATE_HOME, or nothing
    const char* folder;             // where the record goes, in the tree
    std::vector<const char*> made;  // folders made on the way, 0700 each
};

class RecordPlaceTest : public RecordFileTest, public ::testing::WithParamInterface<Place> {};

TEST_P(RecordPlaceTest, TheRecordGoesToTheStateFolderAsTheUserSetsIt) {
    const Place& place = GetParam();
    tree.folder("elsewhere");
    tree.folder("start");
    ASSERT_EQ(chdir(tree.path("start").c_str()), 0);
    // An absolute setting lies in the tree; any other is given as it is.
    if (place.stateHome)
        setenv("XDG_STATE_HOME", place.stateHome[0] == '/' ? tree.path(place.stateHome + 1).c_str() : place.stateHome,
               1);
    run({"Velk Setup"});

    const std::string folder = tree.path(place.folder);
    EXPECT_THAT(namesIn(folder), ElementsAre(recordName(1)));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/" + recordName(1)), 0600u);
    for (const char* made : place.made) EXPECT_EQ(modeOf(tree.path(made)), 0700u) << made;
    const std::optional<std::string> content = contentOf(folder + "/" + recordName(1));
    ASSERT_TRUE(content);
    EXPECT_THAT(*content, ::testing::EndsWith(" Velk Setup\n"));
    // A relative setting is not taken from the working directory.
    EXPECT_THAT(namesIn(tree.path("start")), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Places, RecordPlaceTest,
    ::testing::Values(
        Place{"Default", nullptr, "home/.local/state/velk-setup", {"home/.local", "home/.local/state"}},
        Place{"Set", "/elsewhere", "elsewhere/velk-setup", {}},
        Place{"SetAndMissing", "/elsewhere/a/b", "elsewhere/a/b/velk-setup", {"elsewhere/a", "elsewhere/a/b"}},
        Place{"Relative", "relative/state", "home/.local/state/velk-setup", {}},
        Place{"Empty", "", "home/.local/state/velk-setup", {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The state folder is the user's own: a link on the way there is followed.
TEST_F(RecordFileTest, TheStateFolderIsReachedThroughTheUsersOwnLinks) {
    tree.folder("real-state");
    ASSERT_EQ(symlink(tree.path("real-state").c_str(), tree.path("state-link").c_str()), 0);
    setenv("XDG_STATE_HOME", tree.path("state-link").c_str(), 1);
    run();
    EXPECT_THAT(namesIn(tree.path("real-state/velk-setup")), ElementsAre(recordName(1)));
}

TEST_F(RecordFileTest, EachRunTakesTheNextNumberOfTheDay) {
    run();
    run();
    run();
    EXPECT_THAT(namesIn(records()), ElementsAre(recordName(1), recordName(2), recordName(3)));
}

// --- what is refused -----------------------------------------------------

// Something planted at the record folder's name: no record, nothing
// followed, nothing changed, and the caller sees nothing of it.
struct PlantedFolder {
    const char* name;
    void (*plant)(const TempTree& tree, const std::string& at);
};

class PlantedFolderTest : public RecordFileTest, public ::testing::WithParamInterface<PlantedFolder> {};

TEST_P(PlantedFolderTest, NoRecordAndNothingFollowed) {
    if (std::string(GetParam().name) == "AnotherUsersFolder" && geteuid() != 0)
        GTEST_SKIP() << "only root may make a folder that another user owns";
    tree.folder("home/.local/state");
    tree.folder("target");
    GetParam().plant(tree, records());
    const mode_t before = statusOf(records());
    run();
    EXPECT_THAT(namesIn(tree.path("target")), IsEmpty());
    EXPECT_FALSE(contentOf(tree.path("dangling")));
    EXPECT_EQ(statusOf(records()), before);
    EXPECT_THAT(namesIn(records()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedFolderTest,
                         ::testing::Values(PlantedFolder{"LinkToAFolder",
                                                         [](const TempTree& tree, const std::string& at) {
                                                             ASSERT_EQ(symlink(tree.path("target").c_str(), at.c_str()),
                                                                       0);
                                                         }},
                                           PlantedFolder{"DanglingLink",
                                                         [](const TempTree& tree, const std::string& at) {
                                                             ASSERT_EQ(
                                                                 symlink(tree.path("dangling").c_str(), at.c_str()), 0);
                                                         }},
                                           PlantedFolder{"AFile",
                                                         [](const TempTree& tree, const std::string& at) {
                                                             tree.file("home/.local/state/velk-setup", "not a folder");
                                                             static_cast<void>(at);
                                                         }},
                                           // Root may give a folder away; the record folder must be the user's own.
                                           PlantedFolder{"AnotherUsersFolder",
                                                         [](const TempTree&, const std::string& at) {
                                                             ASSERT_EQ(mkdir(at.c_str(), 0700), 0);
                                                             ASSERT_EQ(chmod(at.c_str(), 0777), 0);
                                                             ASSERT_EQ(chown(at.c_str(), kNobody, kNobody), 0);
                                                         }}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(RecordFileTest, AFileInPlaceOfTheRecordFolderKeepsItsContent) {
    tree.folder("home/.local/state");
    tree.file("home/.local/state/velk-setup", "not a folder");
    run();
    EXPECT_EQ(contentOf(records()), "not a folder");
}

// A folder made on the way and swapped for a link to another right after,
// before it is entered: the link is not followed.
struct SwappedFolder {
    const char* name;
    const char* stateHome;  // in the tree
    const char* swapped;    // the folder made, then swapped
};

class SwappedFolderTest : public RecordFileTest, public ::testing::WithParamInterface<SwappedFolder> {};

TEST_P(SwappedFolderTest, AFolderSwappedForALinkOnceMadeIsNotFollowed) {
    const SwappedFolder& row = GetParam();
    tree.folder("state");
    tree.folder("target");
    setenv("XDG_STATE_HOME", tree.path(row.stateHome).c_str(), 1);
    const std::string swapped = tree.path(row.swapped);
    bool done = false;
    InjectedFaults swap([&](Call call, int) {
        struct stat made {};
        if (call == Call::OpenNamed && !done && lstat(swapped.c_str(), &made) == 0 && S_ISDIR(made.st_mode)) {
            done = rmdir(swapped.c_str()) == 0 && symlink(tree.path("target").c_str(), swapped.c_str()) == 0;
        }
        return kRun;
    });
    run();
    EXPECT_TRUE(done);
    EXPECT_TRUE(isLink(swapped));
    EXPECT_THAT(namesIn(tree.path("target")), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Folders, SwappedFolderTest,
                         ::testing::Values(SwappedFolder{"StateFolder", "state/missing", "state/missing"},
                                           SwappedFolder{"RecordFolder", "state", "state/velk-setup"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A folder that the user may not write, at each place on the way: no
// record, and the run goes on. Root may write anywhere, so the run happens
// in a child process as nobody.
struct Unwritable {
    const char* name;
    const char* stateHome;  // in the tree
    const char* locked;     // made and left read-only to nobody
};

class UnwritableTest : public RecordFileTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableTest, NoRecordAndTheCallerSeesNoFailure) {
    const Unwritable& row = GetParam();
    const std::string locked = tree.path(row.locked);
    tree.folder(row.locked);
    setenv("XDG_STATE_HOME", tree.path(row.stateHome).c_str(), 1);
    // The user's own, that they may read and enter but not write.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(locked.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
        errno = 4321;
        LinuxRecordFile record;
        record.line("Copying Files");
        record.flush();
        _exit(errno == 4321 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: errno changed; 2: could not drop root";
    EXPECT_THAT(namesIn(locked), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableTest,
                         ::testing::Values(Unwritable{"StateFolder", "state", "state"},
                                           Unwritable{"AboveAMissingStateFolder", "state/a/b", "state"},
                                           Unwritable{"RecordFolder", "state", "state/velk-setup"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Something planted at the day's first name: the record takes the next, and
// what was there stays as it was, a link's target untouched.
struct PlantedName {
    const char* name;
    void (*plant)(const TempTree& tree, const std::string& at);
};

class PlantedNameTest : public RecordFileTest, public ::testing::WithParamInterface<PlantedName> {};

TEST_P(PlantedNameTest, TheRecordTakesTheNextNumber) {
    tree.folder("home/.local/state/velk-setup");
    ASSERT_EQ(chmod(records().c_str(), 0700), 0);
    tree.file("victim", "the user's own");
    const std::string first = records() + "/" + recordName(1);
    GetParam().plant(tree, first);
    const mode_t planted = statusOf(first);
    run({"Velk Setup"});
    EXPECT_THAT(namesIn(records()), ElementsAre(recordName(1), recordName(2)));
    EXPECT_EQ(statusOf(first), planted);
    EXPECT_EQ(contentOf(tree.path("victim")), "the user's own");
    EXPECT_FALSE(contentOf(tree.path("nowhere")));
    EXPECT_THAT(contentOf(records() + "/" + recordName(2)).value_or(""), ::testing::EndsWith(" Velk Setup\n"));
    if (S_ISDIR(planted)) {
        EXPECT_THAT(namesIn(first), IsEmpty());
    } else if (S_ISREG(planted)) {
        EXPECT_EQ(contentOf(first), "an earlier run's");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plants, PlantedNameTest,
    ::testing::Values(PlantedName{"LinkToAFile",
                                  [](const TempTree& tree, const std::string& at) {
                                      ASSERT_EQ(symlink(tree.path("victim").c_str(), at.c_str()), 0);
                                  }},
                      PlantedName{"DanglingLink",
                                  [](const TempTree& tree, const std::string& at) {
                                      ASSERT_EQ(symlink(tree.path("nowhere").c_str(), at.c_str()), 0);
                                  }},
                      PlantedName{"AFolder", [](const TempTree&,
                                                const std::string& at) { ASSERT_EQ(mkdir(at.c_str(), 0755), 0); }},
                      PlantedName{"AFile",
                                  [](const TempTree& tree, const std::string& at) {
                                      static_cast<void>(tree);
                                      std::FILE* file = std::fopen(at.c_str(), "w");
                                      ASSERT_TRUE(file);
                                      std::fputs("an earlier run's", file);
                                      std::fclose(file);
                                  }}),
    [](const auto& instance) { return std::string(instance.param.name); });

// --- how many stay ---------------------------------------------------------

// Records of earlier runs, written at the given times (seconds since the
// epoch): those written least recently go, until ten remain with the new
// one. The times run against the names' order, so that the order is the
// time's.
struct Bound {
    const char* name;
    unsigned earlier;  // records of earlier runs
    unsigned removed;  // of them, the least recently written
};

class RecordBoundTest : public RecordFileTest, public ::testing::WithParamInterface<Bound> {};

TEST_P(RecordBoundTest, TheLeastRecentlyWrittenGoBeyondTen) {
    const Bound& row = GetParam();
    tree.folder("home/.local/state/velk-setup");
    ASSERT_EQ(chmod(records().c_str(), 0700), 0);
    std::vector<std::string> earlier;
    for (unsigned i = 0; i < row.earlier; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "2020-01-%02u-%u.log", 1 + i % 28, 1 + i / 28);
        earlier.push_back(name);
        tree.file("home/.local/state/velk-setup/" + earlier.back(), "earlier");
        // The first name is the most recently written.
        setWritten(records() + "/" + earlier.back(), 1600000000 - static_cast<time_t>(i) * 60);
    }
    // Not records: other names, a record's name on a link and on a folder.
    // All written long before, so that any taken for a record would go first.
    const std::set<std::string> foreign = {
        "2020-01-01-01.log", "2020-01-01-1.log.old", "2020-1-01-1.log",  "2020-01-01-.log",
        "notes.txt",         "2020-01-01-0.log",     "2019-12-31-1.log", "2019-12-30-1.log"};
    tree.file("victim", "the user's own");
    for (const std::string& name : foreign)
        if (name.rfind("2019", 0) != 0) tree.file("home/.local/state/velk-setup/" + name, "foreign");
    ASSERT_EQ(symlink(tree.path("victim").c_str(), (records() + "/2019-12-31-1.log").c_str()), 0);
    ASSERT_EQ(mkdir((records() + "/2019-12-30-1.log").c_str(), 0700), 0);
    setWritten(tree.path("victim"), 1000000000);
    for (const std::string& name : foreign) setWritten(records() + "/" + name, 1000000000);

    run();

    std::set<std::string> expected(foreign);
    expected.insert(recordName(1));
    for (unsigned i = 0; i + row.removed < row.earlier; ++i) expected.insert(earlier[i]);
    EXPECT_EQ(namesIn(records()), expected);
    EXPECT_EQ(contentOf(tree.path("victim")), "the user's own");
    EXPECT_TRUE(isLink(records() + "/2019-12-31-1.log"));
}

INSTANTIATE_TEST_SUITE_P(Counts, RecordBoundTest,
                         ::testing::Values(Bound{"None", 0, 0}, Bound{"Nine", 9, 0}, Bound{"Ten", 10, 1},
                                           Bound{"Twelve", 12, 3}, Bound{"Forty", 40, 31}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// --- what a line holds -----------------------------------------------------

// What each text becomes after the line's time: whole UTF-8 and printable
// ASCII as they are, any other byte as \xNN, so that an event is one line.
struct Escape {
    const char* name;
    std::string text;
    std::string written;
};

class RecordLineTest : public RecordFileTest, public ::testing::WithParamInterface<Escape> {};

TEST_P(RecordLineTest, EachLineIsItsTimeAndItsText) {
    // The clock that the record reads; time() reads a coarser one, behind it.
    const auto now = [] {
        timespec clock{};
        clock_gettime(CLOCK_REALTIME, &clock);
        return clock.tv_sec;
    };
    const std::time_t before = now();
    run({GetParam().text});
    const std::time_t after = now();
    const std::optional<std::string> content = contentOf(records() + "/" + recordName(1));
    ASSERT_TRUE(content);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(*content, parts,
                                 std::regex("(\\d{4})-(\\d\\d)-(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)\\.\\d{3} (.*)\n")))
        << *content;
    EXPECT_EQ(parts[7].str(), GetParam().written);
    std::tm local{};
    local.tm_year = std::stoi(parts[1]) - 1900;
    local.tm_mon = std::stoi(parts[2]) - 1;
    local.tm_mday = std::stoi(parts[3]);
    local.tm_hour = std::stoi(parts[4]);
    local.tm_min = std::stoi(parts[5]);
    local.tm_sec = std::stoi(parts[6]);
    local.tm_isdst = -1;
    const std::time_t stamped = std::mktime(&local);
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RecordLineTest,
    ::testing::Values(Escape{"Plain", "Copying Files", "Copying Files"}, Escape{"Empty", "", ""},
                      Escape{"Backslash", "C:\\Program Files\\Velk\\", "C:\\Program Files\\Velk\\"},
                      Escape{"LineBreaks", "a\nb\r\nc", "a\\x0Ab\\x0D\\x0Ac"}, Escape{"Tab", "a\tb", "a\\x09b"},
                      Escape{"Delete", "a\x7F", "a\\x7F"}, Escape{"Zero", std::string("a\0b", 3), "a\\x00b"},
                      Escape{"TwoBytes", "M\xC3\xBCnchen", "M\xC3\xBCnchen"},
                      Escape{"ThreeBytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
                      Escape{"FourBytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                      Escape{"Highest", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
                      Escape{"NotUtf8",
                             "a\xFF"
                             "b",
                             "a\\xFFb"},
                      Escape{"CutShort", "a\xC3", "a\\xC3"}, Escape{"CutShortBeforeText", "\xE2\x82z", "\\xE2\\x82z"},
                      Escape{"Overlong", "\xC0\xAF", "\\xC0\\xAF"},
                      Escape{"OverlongThree", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
                      Escape{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
                      Escape{"BeyondUnicode", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
                      Escape{"LoneContinuation", "\x80", "\\x80"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(RecordFileTest, LinesFollowEachOtherInTheOrderWritten) {
    run({"Velk Setup", "Removing Old Files", "Installation completed!"});
    const std::string content = contentOf(records() + "/" + recordName(1)).value_or("");
    EXPECT_TRUE(std::regex_match(content, std::regex("[^\n]{24}Velk Setup\n"
                                                     "[^\n]{24}Removing Old Files\n"
                                                     "[^\n]{24}Installation completed!\n")))
        << content;
}

// Each line is in the file once written: a run killed right after leaves it.
TEST_F(RecordFileTest, AKilledRunLeavesItsLinesUpToTheKill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LinuxRecordFile record;
        record.line("Copying Files");
        record.line("the last line");
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string content = contentOf(records() + "/" + recordName(1)).value_or("");
    EXPECT_THAT(content, ::testing::HasSubstr(" Copying Files\n"));
    EXPECT_THAT(content, ::testing::EndsWith(" the last line\n"));
}

// A write or a flush that fails (a full disk) is passed over: the line is
// lost, the next one written.
TEST_F(RecordFileTest, AFailedWriteOrFlushIsPassedOver) {
    errno = 4321;
    LinuxRecordFile record;
    {
        InjectedFaults full([](Call call, int) { return call == Call::Write ? failWith(ENOSPC) : kRun; });
        record.line("lost");
    }
    record.line("written");
    {
        InjectedFaults failing(
            [](Call call, int) { return call == Call::FlushFile || call == Call::FlushFolder ? failWith(EIO) : kRun; });
        record.flush();
    }
    EXPECT_EQ(errno, 4321);
    const std::string content = contentOf(records() + "/" + recordName(1)).value_or("");
    EXPECT_TRUE(std::regex_match(content, std::regex("[^\n]{24}written\n"))) << content;
}

// The end of the run makes the record durable, its name in the folder too.
TEST_F(RecordFileTest, TheFlushSyncsTheRecordAndItsFolder) {
    LinuxRecordFile record;
    record.line("Installation completed!");
    std::vector<std::pair<Call, std::string>> flushed;
    const std::string file = records() + "/" + recordName(1);
    {
        InjectedFaults watching([&](Call call, int fd) {
            if (call == Call::FlushFile || call == Call::FlushFolder)
                flushed.emplace_back(call, isFileAt(fd, file) ? "record" : isFileAt(fd, records()) ? "folder" : "?");
            return kRun;
        });
        record.flush();
    }
    EXPECT_THAT(flushed, ElementsAre(std::pair(Call::FlushFile, std::string("record")),
                                     std::pair(Call::FlushFolder, std::string("folder"))));
}

// --- the terminal ----------------------------------------------------------

// The same lines on standard error, only where that is a terminal.
struct StandardError {
    const char* name;
    bool terminal;
};

class StandardErrorTest : public RecordFileTest, public ::testing::WithParamInterface<StandardError> {};

TEST_P(StandardErrorTest, TheLinesShowOnATerminalOnly) {
    int reading = -1;
    int writing = -1;
    if (GetParam().terminal) {
        ASSERT_EQ(openpty(&reading, &writing, nullptr, nullptr, nullptr), 0);
    } else {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        reading = pipeEnds[0];
        writing = pipeEnds[1];
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reading);
        if (dup2(writing, STDERR_FILENO) != STDERR_FILENO) _exit(2);
        {
            LinuxRecordFile record;
            record.line("Copying Files");
        }
        _exit(0);
    }
    close(writing);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string shown;
    char chunk[256];
    for (ssize_t got; (got = read(reading, chunk, sizeof chunk)) > 0;) shown.append(chunk, static_cast<size_t>(got));
    close(reading);
    // A terminal shows a line break as CR LF.
    if (GetParam().terminal) {
        EXPECT_TRUE(std::regex_match(shown, std::regex("\\d{4}-\\d\\d-\\d\\d [0-9:.]{12} Copying Files\r?\n")))
            << shown;
    } else {
        EXPECT_EQ(shown, "");
    }
    EXPECT_THAT(contentOf(records() + "/" + recordName(1)).value_or(""), ::testing::EndsWith(" Copying Files\n"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, StandardErrorTest,
                         ::testing::Values(StandardError{"Terminal", true}, StandardError{"Pipe", false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace velk::testing
