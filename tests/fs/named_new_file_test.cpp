// The velk.exe named at the start is held from then on: every press copies
// that very file, whatever becomes of its name, its folder is the start
// folder, and a folder of any length holds it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/fs/disk_install.h"

namespace velk::testing {
namespace {

using NewFile = LinuxFileSystem::NewFile;

struct HeldCase {
    const char* name;
    const char* named;                                // the name given in the start folder
    std::function<void(const TempTree&)> beforeHold;  // besides the new program there
    std::function<void(const TempTree&)> afterHold;   // what becomes of the names before the press
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name;
}

void nothing(const TempTree&) {}

void replaceByLink(const std::string& target, const std::string& path) {
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
}

const HeldCase kHeldCases[] = {
    {"AsNamed", "velk.exe", nothing, nothing},
    // A disk that keeps the case: the name given is that file, not the other.
    {"ANameInAnotherCaseBesideAnotherFile", "VELK.EXE",
     [](const TempTree& t) { t.file("start/velk.exe", "another program"); }, nothing},
    {"ANameInAnotherCaseAlone", "Velk.Exe", nothing, nothing},
    {"RenamedAwayAndAnotherFilePutInItsPlace", "velk.exe", nothing,
     [](const TempTree& t) {
         ASSERT_EQ(std::rename(t.path("start/velk.exe").c_str(), t.path("start/old").c_str()), 0);
         t.file("start/velk.exe", "planted");
     }},
    {"RemovedBeforeThePress", "velk.exe", nothing,
     [](const TempTree& t) { ASSERT_EQ(unlink(t.path("start/velk.exe").c_str()), 0); }},
    {"ReplacedByALink", "velk.exe", nothing,
     [](const TempTree& t) { replaceByLink(t.path("secret"), t.path("start/velk.exe")); }},
    {"ReplacedByAFifo", "velk.exe", nothing,
     [](const TempTree& t) {
         ASSERT_EQ(unlink(t.path("start/velk.exe").c_str()), 0);
         ASSERT_EQ(mkfifo(t.path("start/velk.exe").c_str(), 0644), 0);
     }},
    {"ItsFolderRenamed", "velk.exe", nothing,
     [](const TempTree& t) {
         ASSERT_EQ(std::rename(t.path("start").c_str(), t.path("moved").c_str()), 0);
         t.folder("start");
         t.file("start/velk.exe", "planted");
     }},
};

class HeldNewFileTest : public DiskInstallTest, public ::testing::WithParamInterface<HeldCase> {
protected:
    HeldNewFileTest() {
        tree.file("secret", "nobody else's");
        EXPECT_EQ(chdir(tree.path("").c_str()), 0);  // started elsewhere, as by a file manager
    }
};

TEST_P(HeldNewFileTest, EveryPressCopiesTheFileHeldSinceTheStart) {
    const HeldCase& c = GetParam();
    if (std::string(c.named) != "velk.exe") {
        ASSERT_EQ(std::rename(tree.path("start/velk.exe").c_str(), tree.path(std::string("start/") + c.named).c_str()),
                  0);
    }
    c.beforeHold(tree);
    ASSERT_EQ(files.holdNewFile(tree.path("start"), c.named).answer, NewFile::Taken);
    c.afterHold(tree);

    EXPECT_EQ(pressInstall(), "box [Setup]") << transcript.text();
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
    EXPECT_EQ(contentOf(tree.path("secret")), "nobody else's");
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldNewFileTest, ::testing::ValuesIn(kHeldCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Its folder is the start folder, as if the program had been started there:
// the working directory, and where a relative folder text is taken from.
TEST_F(DiskInstallTest, TheHeldFilesFolderIsTheStartFolder) {
    ASSERT_EQ(chdir(tree.path("").c_str()), 0);
    ASSERT_EQ(files.holdNewFile("start", "velk.exe").answer, NewFile::Taken);
    EXPECT_EQ(workingDirectory(), tree.path("start"));
    ASSERT_EQ(chdir("/"), 0);
    form.typeFolder("../Velk/");
    EXPECT_EQ(pressInstall(), "box [Setup]") << transcript.text();
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
}

// Installing into the held file's own folder: the same file is left as it
// is, and another file's name is the target, not the file given.
TEST_F(DiskInstallTest, TheHeldFilesOwnFolderAsTheTarget) {
    const struct {
        const char* what;
        const char* named;
        const char* installed;  // velk.exe of the folder afterwards
    } cases[] = {
        {"the file itself", "velk.exe", "new program"},
        {"a name in another case beside velk.exe", "VELK.EXE", "new program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = std::string("S-") + c.named;
        tree.folder(folder);
        tree.file(folder + "/" + c.named, "new program");
        if (std::string(c.named) != "velk.exe") tree.file(folder + "/velk.exe", "old program");
        const ino_t named = inodeOf(tree.path(folder + "/" + c.named));
        transcript = Transcript();
        LinuxFileSystem started;
        ASSERT_EQ(started.holdNewFile(tree.path(folder), c.named).answer, NewFile::Taken);
        form.typeFolder(tree.path(folder + "/"));
        EXPECT_EQ(pressInstallThrough(started), "box [Setup]") << transcript.text();
        EXPECT_EQ(contentOf(tree.path(folder + "/velk.exe")), c.installed);
        EXPECT_EQ(inodeOf(tree.path(folder + "/" + c.named)), named);
        EXPECT_EQ(contentOf(tree.path(folder + "/" + c.named)), "new program");
    }
}

// The file is whole at the press, not at the start: written to meanwhile,
// it is copied as it then is.
TEST_F(DiskInstallTest, TheHeldFileIsCopiedAsItIsAtThePress) {
    ASSERT_EQ(files.holdNewFile(tree.path("start"), "velk.exe").answer, NewFile::Taken);
    tree.file("start/velk.exe", "new program, finished downloading");
    EXPECT_EQ(pressInstall(), "box [Setup]") << transcript.text();
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program, finished downloading");
}

// A path longer than the kernel takes whole, as "Open With" may give it.
TEST_F(DiskInstallTest, TheHeldFileMayLieDeeperThanAWholePathMayBeLong) {
    std::string deep = tree.path("deep");
    tree.folder("deep");
    int at = open(deep.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (at >= 0 && deep.size() < 5000) {
        const std::string name(200, 'd');
        ASSERT_EQ(mkdirat(at, name.c_str(), 0755), 0);
        const int next = openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(at);
        at = next;
        deep += "/" + name;
    }
    ASSERT_GE(at, 0);
    const int file = openat(at, "velk.exe", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_TRUE(file >= 0 && write(file, "deep new program", 16) == 16 && close(file) == 0);
    close(at);
    ASSERT_GT(deep.size(), 5000u);

    ASSERT_EQ(files.holdNewFile(deep, "velk.exe").answer, NewFile::Taken);
    EXPECT_EQ(pressInstall(), "box [Setup]") << transcript.text();
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "deep new program");
}

}  // namespace
}  // namespace velk::testing
