// The new program is the file beside the installer and nothing else: read
// from the start folder held since the start, never through a link, and
// whole on the disk; every folder the install accepts, however long, it
// installs into.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "tests/fs/disk_install.h"
#include "tests/fs/system_calls.h"
#include "tests/support/swapping_file_system.h"

namespace velk::testing {
namespace {

constexpr uid_t kNobody = 65534;

void replaceWithLink(const std::string& target, const std::string& link) {
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
}

class StartFolderTest : public DiskInstallTest {
protected:
    StartFolderTest() {
        tree.file("secret", "nobody else's");
        EXPECT_EQ(chmod(tree.path("secret").c_str(), 0600), 0);
    }

    // What a wrong file held is told by its size and its start alone.
    void expectOldProgramKeptAlone() {
        const std::string installed = contentOf(tree.path("Velk/velk.exe")).value_or("(nothing)");
        EXPECT_TRUE(installed == "old program")
            << "velk.exe holds " << installed.size() << " bytes: " << installed.substr(0, 20);
        EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
    }
};

// Whoever may write the start folder could otherwise have an elevated
// installer copy any file of the machine into the folder, with the old
// program's owner and mode.
TEST_F(StartFolderTest, SourceThatIsALinkIsACopyFailureThatCopiesNothing) {
    tree.file("own", "the runner's own file");
    const struct {
        const char* what;
        std::string target;
    } cases[] = {
        {"a link to a file only its owner may read", tree.path("secret")},
        {"a link to a file of the runner's own", tree.path("own")},
        {"a relative link beside it", "../own"},
        {"a dangling link", tree.path("nothing here")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        static_cast<void>(unlink(tree.path("start/velk.exe").c_str()));  // the last case's link
        tree.file("start/velk.exe", "new program");
        replaceWithLink(c.target, tree.path("start/velk.exe"));
        tree.file("Velk/velk.exe", "old program");
        transcript = Transcript();
        LinuxFileSystem fresh;
        EXPECT_EQ(pressInstallThrough(fresh), "box [Error]") << transcript.text();
        expectOldProgramKeptAlone();
    }
    EXPECT_EQ(contentOf(tree.path("secret")), "nobody else's");
}

// A link put in place of the file at any instant of the install (or the
// file put back in place of a link) gets the new program installed or the
// copy failure, never the file that the link names.
TEST_F(StartFolderTest, SourceFlippedBetweenFileAndLinkDuringTheInstallNeverInstallsTheLinkedFile) {
    const std::string source = tree.path("start/velk.exe");
    const auto toLink = [&] { replaceWithLink(tree.path("secret"), source); };
    const auto toFile = [&] {
        ASSERT_EQ(unlink(source.c_str()), 0);
        tree.file("start/velk.exe", "new program");
    };
    int callsInARun = 0;
    {
        LinuxFileSystem real;
        SwappingFileSystem counting(real, 0, [] {});
        ASSERT_EQ(pressInstallThrough(counting), "box [Setup]") << transcript.text();
        callsInARun = counting.calls();
    }
    ASSERT_GT(callsInARun, 10);
    for (const bool startsAsLink : {false, true}) {
        for (int before = 1; before <= callsInARun; ++before) {
            SCOPED_TRACE(std::string(startsAsLink ? "link to file" : "file to link") + " before call " +
                         std::to_string(before));
            ASSERT_EQ(chdir(tree.path("start").c_str()), 0);
            static_cast<void>(unlink(source.c_str()));
            tree.file("start/velk.exe", "new program");
            if (startsAsLink) toLink();
            tree.file("Velk/velk.exe", "old program");
            transcript = Transcript();
            LinuxFileSystem real;
            SwappingFileSystem flipping(real, before, startsAsLink ? std::function<void()>(toFile) : toLink);
            const std::string box = pressInstallThrough(flipping);
            ASSERT_TRUE(box == "box [Setup]" || box == "box [Error]") << transcript.text();
            EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), box == "box [Setup]" ? "new program" : "old program");
            EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
        }
    }
}

// Where the kernel lets anyone link a file they may not read, a second name
// beside the installer tells nothing of who may read it: such a source must
// belong to the start folder's owner, and only that owner may add names.
TEST_F(StartFolderTest, SourceWithASecondNameIsTakenOnlyFromTheFolderOwnersOwnFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to link and give away files of other owners";
    const struct {
        const char* what;
        uid_t owner;
        mode_t folderMode;
        const char* box;
    } cases[] = {
        {"another owner's file", 1234, 0755, "box [Error]"},
        {"the folder owner's file", 0, 0755, "box [Setup]"},
        {"the folder owner's file, others may add names", 0, 0775, "box [Error]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree.file("linked", "new program");
        ASSERT_EQ(chown(tree.path("linked").c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(unlink(tree.path("start/velk.exe").c_str()), 0);
        ASSERT_EQ(link(tree.path("linked").c_str(), tree.path("start/velk.exe").c_str()), 0);
        ASSERT_EQ(chmod(tree.path("start").c_str(), c.folderMode), 0);
        tree.file("Velk/velk.exe", "old program");
        transcript = Transcript();
        LinuxFileSystem fresh;
        EXPECT_EQ(pressInstallThrough(fresh), c.box) << transcript.text();
        EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")),
                  std::string(c.box) == "box [Setup]" ? "new program" : "old program");
        EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
        ASSERT_EQ(unlink(tree.path("linked").c_str()), 0);
    }
}

// A file system that miscounts what it copied: the copy's own size shows it.
TEST_F(StartFolderTest, KernelCopyThatClaimsMoreThanItMovedIsACopyFailure) {
    tree.file("start/velk.exe", std::string(3 << 20, 'n'));
    const std::string source = tree.path("start/velk.exe");
    bool claimed = false;
    {
        InjectedFaults faults([&](Call call, int fd) {
            if (call != Call::KernelCopy || claimed || !isFileAt(fd, source)) return kRun;
            claimed = true;
            return claimToHaveMoved(4096);
        });
        EXPECT_EQ(pressInstall(), "box [Error]") << transcript.text();
    }
    ASSERT_TRUE(claimed) << "the copy made no kernel copy of the source";
    expectOldProgramKeptAlone();
}

// One press with a folder that is no folder, the start folder changed, then
// presses with the right folder: each is the new program installed from the
// folder held since the start, or a failure by its route, never a success
// that leaves the old program. Root may enter any folder, so root runs it as
// nobody, on a tree given to nobody; anyone else runs it as themselves, on
// the tree they made.
TEST_F(StartFolderTest, StartFolderChangedBetweenPressesIsNeverAFalseSuccess) {
    struct Press {
        std::function<void()> before;
        const char* box;
        const char* installed;
    };
    const std::string start = tree.path("start");
    const auto nothing = [] {};
    const auto lockStart = [=] { ASSERT_EQ(chmod(start.c_str(), 0), 0); };
    const auto unlockStart = [=] { ASSERT_EQ(chmod(start.c_str(), 0755), 0); };
    const auto giveTreeToNobodyWhenRoot = [this] {
        if (geteuid() == 0) {
            ASSERT_EQ(system(("chown -R 65534:65534 '" + tree.path("") + "'").c_str()), 0);
        }
    };
    const struct {
        const char* what;
        std::vector<Press> presses;
    } cases[] = {
        {"renamed",
         {{[=] { ASSERT_EQ(std::rename(start.c_str(), (start + ".moved").c_str()), 0); }, "box [Setup]",
           "new program"}}},
        {"made unreadable",
         {{lockStart, "box [Setup]", "old program"},
          {nothing, "box [Setup]", "old program"},
          {unlockStart, "box [Setup]", "new program"}}},
        {"removed",
         {{[=] {
               ASSERT_EQ(unlink((start + "/velk.exe").c_str()), 0);
               ASSERT_EQ(rmdir(start.c_str()), 0);
           },
           "box [Error]", "old program"}}},
    };
    ASSERT_NO_FATAL_FAILURE(giveTreeToNobodyWhenRoot());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(100);
            LinuxFileSystem started;
            static_cast<void>(started.holdStartFolder());  // as the program does at its start
            form.typeFolder(tree.path("nowhere/"));
            if (pressInstallThrough(started) != "box [Setup]") _exit(101);
            form.typeFolder(tree.path("Velk/"));
            for (std::size_t i = 0; i < c.presses.size(); ++i) {
                c.presses[i].before();
                transcript = Transcript();
                const std::string box = pressInstallThrough(started);
                const std::string installed = contentOf(tree.path("Velk/velk.exe")).value_or("nothing");
                if (box != c.presses[i].box || installed != c.presses[i].installed) {
                    std::fprintf(stderr, "press %zu: %s, velk.exe holds \"%s\"\n%s", i + 2, box.c_str(),
                                 installed.c_str(), transcript.text().c_str());
                    _exit(static_cast<int>(i) + 1);
                }
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << ": 100 could not drop root, 101 the first press, else the failed press";
        EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
        // The next case starts from the same tree.
        static_cast<void>(chmod(start.c_str(), 0755));
        static_cast<void>(std::rename((start + ".moved").c_str(), start.c_str()));
        tree.folder("start");
        tree.file("start/velk.exe", "new program");
        tree.file("Velk/velk.exe", "old program");
        ASSERT_NO_FATAL_FAILURE(giveTreeToNobodyWhenRoot());
    }
}

// A folder whose path is as long as given, made one name at a time as no
// whole path of PATH_MAX bytes or more may be: its path.
std::string makeDeepFolder(const std::string& root, std::size_t length) {
    std::string path = root;
    int at = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (at >= 0 && path.size() < length) {
        const std::string name(std::min<std::size_t>(200, length - path.size() - 1), 'd');
        path += "/" + name;
        const int next = mkdirat(at, name.c_str(), 0755) == 0 ? openat(at, name.c_str(), O_PATH | O_DIRECTORY) : -1;
        close(at);
        at = next;
    }
    if (at < 0) return "";
    const int old = openat(at, "velk.exe", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    const bool written = old >= 0 && write(old, "old program", 11) == 11;
    if (old >= 0) close(old);
    close(at);
    return written ? path : "";
}

// What velk.exe in the deep folder holds, read through its parts.
std::string deepContent(const std::string& path) {
    int at = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t begin = 1; at >= 0 && begin < path.size();) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const int next = openat(at, path.substr(begin, end - begin).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(at);
        at = next;
        begin = end + 1;
    }
    const int file = at >= 0 ? openat(at, "velk.exe", O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
    char content[64] = {};
    const ssize_t got = file >= 0 ? read(file, content, sizeof content) : -1;
    if (file >= 0) close(file);
    if (at >= 0) close(at);
    return got >= 0 ? std::string(content, static_cast<std::size_t>(got)) : "nothing";
}

// Around PATH_MAX, which the kernel refuses for a whole path: each is
// installed into, with or without a trailing separator.
TEST_F(StartFolderTest, FolderLongerThanAWholePathMayBeIsInstalledInto) {
    for (const std::size_t length :
         {std::size_t{4000}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{4200}}) {
        for (const bool trailing : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (trailing ? " characters and a separator" : " characters"));
            const std::string root = "Deep" + std::to_string(length) + (trailing ? "s" : "");
            tree.folder(root);
            const std::string deep = makeDeepFolder(tree.path(root), length);
            ASSERT_EQ(deep.size(), length);
            form.typeFolder(trailing ? deep + "/" : deep);
            transcript = Transcript();
            EXPECT_EQ(pressInstall(), "box [Setup]") << transcript.text();
            EXPECT_EQ(deepContent(deep), "new program");
            ASSERT_EQ(chdir(tree.path("start").c_str()), 0);
        }
    }
}

}  // namespace
}  // namespace velk::testing
