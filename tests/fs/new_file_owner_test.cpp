// In a folder where users other than its owner may add files, the new
// velk.exe there may be anyone's: an installer run as root would put it in
// place of the old program, with that program's owner and mode. It is taken
// only from the folder's owner, the user running the installer or root;
// named at the start, it is refused then, else at the press, as the copy
// failure. As root, with other users to own the files and run the install.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/fs/disk_install.h"

namespace velk::testing {
namespace {

using NewFile = LinuxFileSystem::NewFile;

constexpr uid_t kRoot = 0;
constexpr uid_t kUser = 1234;
constexpr uid_t kOther = 4321;

struct OwnerCase {
    const char* name;
    uid_t folderOwner;
    mode_t folderMode;
    uid_t fileOwner;
    uid_t runAs;
    bool taken;
};

void PrintTo(const OwnerCase& c, std::ostream* out) {
    *out << c.name;
}

const OwnerCase kOwnerCases[] = {
    {"AnotherUsersFileInAStickyFolderForAll", kRoot, 01777, kUser, kRoot, false},
    {"AnotherUsersFileInAFolderForAll", kRoot, 0777, kUser, kRoot, false},
    {"AnotherUsersFileInAFolderForAGroup", kRoot, 0775, kUser, kRoot, false},
    {"AnotherUsersFileInAStickyFolderForAGroup", kRoot, 01770, kUser, kRoot, false},
    {"AnotherUsersFileInAFolderOnlyItsOwnerWrites", kRoot, 0755, kUser, kRoot, true},
    {"TheFolderOwnersFileInAFolderForAll", kUser, 01777, kUser, kRoot, true},
    {"RootsFileInAnotherUsersFolderForAll", kUser, 01777, kRoot, kRoot, true},
    {"TheRunningUsersOwnFileInAFolderForAll", kOther, 01777, kUser, kUser, true},
    {"AThirdUsersFileForAnotherRunningUser", kOther, 01777, kUser, kOther, false},
};

// The case run in a child process as its user; the child's exit status is
// the answer of `step`, 100 where the user could not be taken on.
int asUser(uid_t user, const std::function<int()>& step) {
    const pid_t child = fork();
    if (child == 0) {
        if (user != kRoot && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) _exit(100);
        _exit(step());
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class NewFileOwnerTest : public DiskInstallTest, public ::testing::WithParamInterface<OwnerCase> {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users and run as them";
        const OwnerCase& c = GetParam();
        const std::string start = tree.path("start");
        ASSERT_EQ(chown(tree.path("start/velk.exe").c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(chown(start.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(start.c_str(), c.folderMode), 0);
        ASSERT_EQ(chmod(tree.path("Velk").c_str(), 0777), 0);  // for a run as another user
    }
};

TEST_P(NewFileOwnerTest, WithoutAnArgumentAtThePress) {
    const OwnerCase& c = GetParam();
    const int answer = asUser(c.runAs, [&] {
        LinuxFileSystem started;
        static_cast<void>(started.holdStartFolder());  // as the program does at its start
        const std::string box = pressInstallThrough(started);
        return box == "box [Setup]" ? 0 : box == "box [Error]" ? 1 : 2;
    });
    EXPECT_EQ(answer, c.taken ? 0 : 1) << "0: installed, 1: the copy failure, 2: neither, 100: no such user";
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), c.taken ? "new program" : "old program");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
}

TEST_P(NewFileOwnerTest, NamedAtTheStart) {
    const OwnerCase& c = GetParam();
    const std::string start = tree.path("start");
    const int answer = asUser(c.runAs, [&] {
        LinuxFileSystem started;
        return static_cast<int>(started.holdNewFile(start, "velk.exe").answer);
    });
    EXPECT_EQ(answer, static_cast<int>(c.taken ? NewFile::Taken : NewFile::OthersFile))
        << "Taken is " << static_cast<int>(NewFile::Taken) << ", OthersFile " << static_cast<int>(NewFile::OthersFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewFileOwnerTest, ::testing::ValuesIn(kOwnerCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Made by another user, who so owns it.
bool plantAs(uid_t user, const std::string& path) {
    return asUser(user, [&] {
               const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
               return fd >= 0 && write(fd, "planted", 7) == 7 && close(fd) == 0 ? 0 : 1;
           }) == 0;
}

// While the window is open, another user puts a velk.exe into the folder
// that root's installer takes it from: never installed.
TEST_F(DiskInstallTest, AFilePlantedByAnotherUserWhileTheWindowIsOpenIsNeverInstalled) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
    const std::string start = tree.path("start");
    const struct {
        const char* what;
        mode_t folderMode;
        bool named;  // the program was given start/velk.exe
        const char* box;
        const char* installed;
    } cases[] = {
        {"no argument, none there at the start, a sticky folder for all", 01777, false, "box [Error]", "old program"},
        {"no argument, a folder for all", 0777, false, "box [Error]", "old program"},
        {"root's file named, renamed away and replaced, a folder for all", 0777, true, "box [Setup]", "new program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(start.c_str(), c.folderMode), 0);
        static_cast<void>(unlink((start + "/velk.exe").c_str()));
        static_cast<void>(unlink((start + "/aside").c_str()));
        if (c.named) tree.file("start/velk.exe", "new program");
        tree.file("Velk/velk.exe", "old program");
        transcript = Transcript();
        LinuxFileSystem started;
        if (c.named) {
            ASSERT_EQ(started.holdNewFile(start, "velk.exe").answer, NewFile::Taken);
        } else {
            ASSERT_TRUE(started.holdStartFolder());
        }
        const bool moved = !c.named ||
                           asUser(kUser, [&] {
                               return std::rename((start + "/velk.exe").c_str(), (start + "/aside").c_str()) == 0 ? 0
                                                                                                                  : 1;
                           }) == 0;
        ASSERT_TRUE(moved);
        ASSERT_TRUE(plantAs(kUser, start + "/velk.exe"));

        EXPECT_EQ(pressInstallThrough(started), c.box) << transcript.text();
        EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), c.installed);
        EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
    }
}

}  // namespace
}  // namespace velk::testing
