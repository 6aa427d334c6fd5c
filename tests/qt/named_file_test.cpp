// The velk.exe named on the command line is opened at the start, before any
// window: its folder followed one name at a time, however long the path, the
// file itself no link, no folder, no FIFO, no device, and in a folder where
// others may add files, none of theirs. A file so refused ends the program
// with status 2 and its reason, with a window system or without one; a file
// taken goes on to the window, which without a window system is the end
// that says so (status 1).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>

#include "tests/qt/program_run.h"

namespace velk::qt_testing {
namespace {

constexpr uid_t kOtherUser = 1234;
constexpr uid_t kThirdUser = 4321;
constexpr std::size_t kLongPath = 5000;

// A fresh folder for one case, which users other than root may enter.
class Tree {
public:
    Tree() {
        char pattern[] = "/tmp/velk-named-XXXXXX";
        if (mkdtemp(pattern) == nullptr || chmod(pattern, 0755) != 0) std::abort();
        root_ = pattern;
    }
    // rm(1) goes deeper than a whole path may be long.
    ~Tree() {
        if (std::system(("rm -rf '" + root_ + "'").c_str()) != 0) ADD_FAILURE() << "cannot remove " << root_;
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Owned by this test's user unless another is given.
    std::string folder(const std::string& relative, mode_t mode = 0755, uid_t owner = kThisUser) const {
        const std::string made = path(relative);
        EXPECT_EQ(mkdir(made.c_str(), 0700), 0) << made;
        if (owner != kThisUser) {
            EXPECT_EQ(chown(made.c_str(), owner, owner), 0) << made;
        }
        EXPECT_EQ(chmod(made.c_str(), mode), 0) << made;
        return made;
    }
    std::string file(const std::string& relative, uid_t owner = kThisUser) const {
        const std::string made = path(relative);
        const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_TRUE(fd >= 0 && write(fd, "new program", 11) == 11 && close(fd) == 0) << made;
        if (owner != kThisUser) {
            EXPECT_EQ(chown(made.c_str(), owner, owner), 0) << made;
        }
        return made;
    }

    // A folder whose path is exactly `length` characters long, made one name
    // at a time as no whole path of PATH_MAX bytes or more may be, and a
    // descriptor of it to make its entries with.
    std::string deepFolder(std::size_t length, int& at) const {
        std::string deep = path("deep");
        at = open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        EXPECT_EQ(mkdirat(at, "deep", 0755), 0);
        std::string name = "deep";
        while (true) {
            const int next = openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = next;
            if (at < 0 || deep.size() >= length) break;
            name.assign(std::min<std::size_t>(200, length - deep.size() - 1), 'd');
            EXPECT_EQ(mkdirat(at, name.c_str(), 0755), 0);
            deep += "/" + name;
        }
        EXPECT_EQ(deep.size(), length);
        return deep;
    }

private:
    std::string root_;
};

// Made as another user makes it: a file that user creates and so owns.
bool plantAs(uid_t user, const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(1);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        _exit(fd >= 0 && write(fd, "planted", 7) == 7 && close(fd) == 0 ? 0 : 2);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct NamedCase {
    const char* name;
    bool needsRoot;  // to own files as others, or to make a device
    // Lays the case out, and answers the argument that names the file.
    std::function<std::string(const Tree&)> lay;
    const char* why;  // the refusal's reason; none where the file is taken
    uid_t user = kThisUser;
};

void PrintTo(const NamedCase& c, std::ostream* out) {
    *out << c.name;
}

const WindowSystem kBothWindowSystems[] = {WindowSystem::None, WindowSystem::Offscreen};

const NamedCase kRefused[] = {
    {"Missing", false, [](const Tree& t) { return t.folder("S") + "/velk.exe"; }, "does not exist"},
    {"LinkToAFileOfOnesOwn", false,
     [](const Tree& t) {
         t.folder("S");
         const std::string own = t.file("own");
         EXPECT_EQ(symlink(own.c_str(), t.path("S/velk.exe").c_str()), 0);
         return t.path("S/velk.exe");
     },
     "is a link, which the installer does not follow"},
    {"DanglingLink", false,
     [](const Tree& t) {
         t.folder("S");
         EXPECT_EQ(symlink("nothing", t.path("S/velk.exe").c_str()), 0);
         return t.path("S/velk.exe");
     },
     "is a link, which the installer does not follow"},
    {"Folder", false, [](const Tree& t) { return t.folder("velk.exe"); }, "is a folder"},
    {"Fifo", false,
     [](const Tree& t) {
         EXPECT_EQ(mkfifo(t.path("velk.exe").c_str(), 0644), 0);
         return t.path("velk.exe");
     },
     "is not a regular file"},
    {"Device", true,
     [](const Tree& t) {
         EXPECT_EQ(mknod(t.path("VELK.EXE").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         return t.path("VELK.EXE");
     },
     "is not a regular file"},
    {"AFileOnTheWay", false, [](const Tree& t) { return t.file("S") + "/velk.exe"; },
     "is in a folder that cannot be opened (Not a directory)"},
    {"PlantedByAnotherUserInAStickyFolderForAll", true,
     [](const Tree& t) {
         EXPECT_TRUE(plantAs(kOtherUser, t.folder("S", 01777) + "/velk.exe"));
         return t.path("S/velk.exe");
     },
     "belongs to another user, in a folder where others may add files"},
    {"PlantedByAnotherUserInAFolderForAll", true,
     [](const Tree& t) {
         EXPECT_TRUE(plantAs(kOtherUser, t.folder("S", 0777) + "/velk.exe"));
         return t.path("S/velk.exe");
     },
     "belongs to another user, in a folder where others may add files"},
    {"AnotherUsersFileInAFolderForAGroup", true,
     [](const Tree& t) {
         t.folder("S", 0775);
         return t.file("S/velk.exe", kOtherUser);
     },
     "belongs to another user, in a folder where others may add files"},
    {"ASecondNameOfAnotherUsersFile", true,
     [](const Tree& t) {
         const std::string theirs = t.file("theirs", kOtherUser);
         EXPECT_EQ(link(theirs.c_str(), (t.folder("S") + "/velk.exe").c_str()), 0);
         return t.path("S/velk.exe");
     },
     "has a second name (a hard link) and is not its folder owner's own, in a folder only that owner writes"},
    {"LongPathToALink", false,
     [](const Tree& t) {
         int at = -1;
         const std::string deep = t.deepFolder(kLongPath - 9, at);
         EXPECT_EQ(symlinkat("/etc/passwd", at, "velk.exe"), 0);
         close(at);
         return deep + "/velk.exe";
     },
     "is a link, which the installer does not follow"},
};

class RefusedNamedFile : public ::testing::TestWithParam<std::tuple<NamedCase, WindowSystem>> {};

TEST_P(RefusedNamedFile, EndsWithItsReasonAndStatus2) {
    const auto& [c, windowSystem] = GetParam();
    if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root, to own files as others or to make a device";
    const Tree tree;
    const std::string named = c.lay(tree);
    const ProgramRun run = runProgram({named}, windowSystem, tree.path(""), c.user);
    ASSERT_TRUE(run.exited) << run.told();
    EXPECT_EQ(run.status, 2) << run.told();
    EXPECT_NE(run.errors.find(std::string(VELK_SETUP_PATH) + ": '" + named + "' " + c.why + "\n"), std::string::npos)
        << run.told();
    EXPECT_NE(run.errors.find("usage: "), std::string::npos) << run.told();
}

INSTANTIATE_TEST_SUITE_P(Start, RefusedNamedFile,
                         ::testing::Combine(::testing::ValuesIn(kRefused), ::testing::ValuesIn(kBothWindowSystems)),
                         [](const auto& instance) {
                             return std::string(std::get<0>(instance.param).name) + "_" +
                                    nameOf(std::get<1>(instance.param));
                         });

const NamedCase kTaken[] = {
    {"InTheWorkingDirectory", false,
     [](const Tree& t) {
         t.file("velk.exe");
         return std::string("velk.exe");
     },
     nullptr},
    {"ANameInAnotherCaseAlone", false,
     [](const Tree& t) {
         t.folder("S");
         return t.file("S/VELK.EXE");
     },
     nullptr},
    {"LongPath", false,
     [](const Tree& t) {
         int at = -1;
         const std::string deep = t.deepFolder(kLongPath - 9, at);
         const int fd = openat(at, "velk.exe", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
         EXPECT_TRUE(fd >= 0 && close(fd) == 0);
         close(at);
         return deep + "/velk.exe";
     },
     nullptr},
    {"RootsFileInAStickyFolderForAll", true,
     [](const Tree& t) {
         t.folder("S", 01777);
         return t.file("S/velk.exe");
     },
     nullptr},
    {"TheFolderOwnersFileInItsFolderForAll", true,
     [](const Tree& t) {
         t.folder("S", 01777, kOtherUser);
         return t.file("S/velk.exe", kOtherUser);
     },
     nullptr},
    // sudo velk-setup ~/Downloads/velk.exe
    {"TheUsersOwnDownloadAsRoot", true,
     [](const Tree& t) {
         t.folder("Downloads", 0755, kOtherUser);
         return t.file("Downloads/velk.exe", kOtherUser);
     },
     nullptr},
    {"TheRunningUsersOwnFileInAFolderForAll", true,
     [](const Tree& t) {
         t.folder("S", 01777, kThirdUser);
         return t.file("S/velk.exe", kOtherUser);
     },
     nullptr, kOtherUser},
};

class TakenNamedFile : public ::testing::TestWithParam<NamedCase> {};

// Taken, the start goes on to the window system, which is not there.
TEST_P(TakenNamedFile, GoesOnToTheWindow) {
    const NamedCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root, to own files as others or to run as another";
    const Tree tree;
    const std::string named = c.lay(tree);
    const ProgramRun run = runProgram({named}, WindowSystem::None, tree.path(""), c.user);
    ASSERT_TRUE(run.exited) << run.told();
    EXPECT_EQ(run.status, 1) << run.told();
    EXPECT_NE(run.errors.find("no window system to show the window on"), std::string::npos) << run.told();
}

INSTANTIATE_TEST_SUITE_P(Start, TakenNamedFile, ::testing::ValuesIn(kTaken),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace velk::qt_testing
