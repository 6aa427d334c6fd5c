/*
 * Runs whole installs against a temporary tree on the real disk, then calls the file system
 * primitives beneath them one at a time. An install test arranges the tree, types a folder if the
 * fixture's own will not do, presses Install, and compares the last box with file contents and
 * with the exact list of names left in the folder. That list is what shows that no scratch file
 * stays behind. The primitive tests need both the start folder and a target folder held first,
 * since a name is looked up in the held folder. Runs that could hang or must give up root go into
 * a forked child, which reports through its exit status.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/fs/disk_install.h"

namespace velk::testing {
namespace {

using Exclusive = FileSystem::Exclusive;

struct FolderCase {
    const char* name;
    // Also where the result is looked for: `typed` may spell the same place differently, as
    // "start/../Velk/." does for "Velk".
    const char* folder;  // created under the temporary root
    const char* typed;   // what the user types, relative to the root
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing row would be shown as raw bytes instead of the typed text.
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << '"' << c.typed << '"';
}

class FolderTextTest : public DiskInstallTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderTextTest, ReplacesTheOldFileInPlaceAndLeavesNothingElse) {
    // The non-ASCII row names a folder other than the fixture's Velk, so the folder and its old
    // program are made here for whichever row runs.
    tree.folder(GetParam().folder);
    tree.file(std::string(GetParam().folder) + "/velk.exe", "old program");
    form.typeFolder(tree.path(GetParam().typed));

    EXPECT_EQ(pressInstall(), "box [Setup]") << transcript.text();
    EXPECT_EQ(contentOf(tree.path(std::string(GetParam().folder) + "/velk.exe")), "new program");
    // An exact list, not a search for one name: a scratch copy or a moved-aside old program left
    // in the folder fails here.
    EXPECT_THAT(namesIn(tree.path(GetParam().folder)), ::testing::ElementsAre("velk.exe"));
    EXPECT_EQ(contentOf(tree.path("start/velk.exe")), "new program");
}

// The row's name becomes part of the test's name, so it must be unique and made of ASCII letters
// and digits; the odd characters belong in the two path fields.
INSTANTIATE_TEST_SUITE_P(Folders, FolderTextTest,
                         ::testing::Values(FolderCase{"TrailingSeparator", "Velk", "Velk/"},
                                           FolderCase{"NoTrailingSeparator", "Velk", "Velk"},
                                           FolderCase{"DoubledSeparator", "Velk", "Velk//"},
                                           FolderCase{"DotSegments", "Velk", "start/../Velk/."},
                                           FolderCase{"NonAsciiAndSpaces", "Prögramme/Vélk 3 ß",
                                                      "Prögramme/Vélk 3 ß/"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// With no old program there is nothing to move aside or replace, and that absence must not count
// as a failure.
TEST_F(DiskInstallTest, FolderWithoutOldFileGetsTheNewOne) {
    ASSERT_EQ(unlink(tree.path("Velk/velk.exe").c_str()), 0);
    EXPECT_EQ(pressInstall(), "box [Setup]");
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
}

// The copy fails before anything has touched the old program, so the old content must still be
// under its own name and not under a scratch one.
TEST_F(DiskInstallTest, MissingNewFileKeepsTheOldOneAndLeavesNoStrayFiles) {
    ASSERT_EQ(unlink(tree.path("start/velk.exe").c_str()), 0);
    EXPECT_EQ(pressInstall(), "box [Error]");
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "old program");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
}

TEST_F(DiskInstallTest, DirectoryNamedLikeTheProgramIsLeftAloneAndReported) {
    ASSERT_EQ(unlink(tree.path("Velk/velk.exe").c_str()), 0);
    // A rename cannot put a file over a folder, so the replacement fails here even though the
    // source is good. The file inside shows that the folder was not emptied or moved to make room.
    tree.folder("Velk/velk.exe");
    tree.file("Velk/velk.exe/inside", "kept");
    EXPECT_EQ(pressInstall(), "box [Error]");
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe/inside")), "kept");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
}

// Opening velk.exe for writing would follow the link and overwrite the file it names. Replacing
// the directory entry drops the link itself, so "elsewhere" keeps its content.
TEST_F(DiskInstallTest, LinkAtTheProgramIsReplacedNotWrittenThrough) {
    tree.file("elsewhere", "someone else's file");
    ASSERT_EQ(unlink(tree.path("Velk/velk.exe").c_str()), 0);
    ASSERT_EQ(symlink(tree.path("elsewhere").c_str(), tree.path("Velk/velk.exe").c_str()), 0);

    EXPECT_EQ(pressInstall(), "box [Setup]");
    EXPECT_FALSE(isLink(tree.path("Velk/velk.exe")));
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
    EXPECT_EQ(contentOf(tree.path("elsewhere")), "someone else's file");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
}

// The folder is where the change led, so a link to it without a trailing
// separator gets its file replaced inside, never beside the link.
TEST_F(DiskInstallTest, LinkToTheFolderNamesTheFolderItself) {
    ASSERT_EQ(symlink(tree.path("Velk").c_str(), tree.path("VelkLink").c_str()), 0);
    form.typeFolder(tree.path("VelkLink"));
    EXPECT_EQ(pressInstall(), "box [Setup]") << transcript.text();
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
    // The names come as a sorted set, and uppercase sorts before lowercase, hence Velk, VelkLink,
    // start. A file put beside the link would show up as a fourth name.
    EXPECT_THAT(namesIn(tree.path("")), ::testing::ElementsAre("Velk", "VelkLink", "start"));
}

// A link at velk.exe that points at the very file to be installed is not
// that file: the installation must not depend on the download folder.
TEST_F(DiskInstallTest, LinkToTheNewFileIsReplacedByARealFile) {
    ASSERT_EQ(unlink(tree.path("Velk/velk.exe").c_str()), 0);
    // An identity check that followed this link would find source and target to be one file and
    // skip the copy, leaving the link in place.
    ASSERT_EQ(symlink(tree.path("start/velk.exe").c_str(), tree.path("Velk/velk.exe").c_str()), 0);
    EXPECT_EQ(pressInstall(), "box [Setup]");
    EXPECT_FALSE(isLink(tree.path("Velk/velk.exe")));
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
    // Reading the content while the source exists cannot tell a real copy from a path back to it;
    // once the source is gone, only a copy still reads.
    ASSERT_EQ(unlink(tree.path("start/velk.exe").c_str()), 0);
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
}

// A source that is no regular file is a copy failure at once: a FIFO with no
// writer must not hold the program, nor a device feed it without end. Each
// run is in a child process with an alarm, so a hang fails instead of
// holding the test.
TEST_F(DiskInstallTest, SourceThatIsNoRegularFileIsACopyFailureAtOnce) {
    const struct {
        const char* what;
        int (*make)(const std::string& path);
    } cases[] = {
        {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0644); }},
        {"a link to a device", [](const std::string& path) { return symlink("/dev/zero", path.c_str()); }},
        {"a folder", [](const std::string& path) { return mkdir(path.c_str(), 0755); }},
    };
    for (const auto& c : cases) {
        // The maker needs the name free, as each of the three calls fails on an existing one.
        // unlink refuses a folder, so rmdir is the second try; with the folder as the last case,
        // unlink is enough in these three rounds.
        ASSERT_EQ(unlink(tree.path("start/velk.exe").c_str()) == 0 || rmdir(tree.path("start/velk.exe").c_str()) == 0,
                  true);
        ASSERT_EQ(c.make(tree.path("start/velk.exe")), 0) << c.what;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The default action of SIGALRM ends the process, so a run still blocked after 10
            // seconds fails the WIFEXITED test in the parent.
            alarm(10);
            // _exit runs no destructors or exit handlers, so the child does not tear down the
            // fixture that the parent goes on using. The exit code carries the verdict: 0 for the
            // Error box, 1 for another.
            _exit(pressInstall() == "box [Error]" ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": status " << status;
        EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "old program") << c.what;
        EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe")) << c.what;
    }
}

TEST_F(DiskInstallTest, StartingFolderAsTargetLeavesTheFileUntouched) {
    // The content would read "new program" even if the file had been copied over itself. A copy
    // renamed into place would have another inode, so an unchanged number shows that the file was
    // left alone.
    const ino_t before = inodeOf(tree.path("start/velk.exe"));
    form.typeFolder(tree.path("start/"));
    EXPECT_EQ(pressInstall(), "box [Setup]");
    EXPECT_EQ(inodeOf(tree.path("start/velk.exe")), before);
    EXPECT_EQ(contentOf(tree.path("start/velk.exe")), "new program");
    EXPECT_THAT(namesIn(tree.path("start")), ::testing::ElementsAre("velk.exe"));
}

// The same folder reached by another text (a link to it) is the same file.
TEST_F(DiskInstallTest, StartingFolderByAnotherNameIsRecognisedByIdentity) {
    ASSERT_EQ(symlink(tree.path("start").c_str(), tree.path("alias").c_str()), 0);
    form.typeFolder(tree.path("alias/"));
    EXPECT_EQ(pressInstall(), "box [Setup]");
    EXPECT_EQ(contentOf(tree.path("start/velk.exe")), "new program");
    EXPECT_THAT(namesIn(tree.path("start")), ::testing::ElementsAre("velk.exe"));
}

TEST_F(DiskInstallTest, LeftoversOfAnEarlierRunAreNotOverwritten) {
    tree.file("Velk/velk.exe.old", "backup kept from before");
    // "elsewhere" does not exist in this test. Creating a file through the link without insisting
    // on a new name would bring it into being, which the check on its content would catch.
    ASSERT_EQ(symlink(tree.path("elsewhere").c_str(), tree.path("Velk/velk.exe.new").c_str()), 0);
    EXPECT_EQ(pressInstall(), "box [Setup]");
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "new program");
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe.old")), "backup kept from before");
    EXPECT_FALSE(contentOf(tree.path("elsewhere")));  // nothing written through the dangling link
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe", "velk.exe.new", "velk.exe.old"));
}

// A text that leads to no folder. Such a run ends with a request to type again, not with the Error
// box.
struct BadFolder {
    const char* name;
    const char* typed;  // relative to the root; "" stays empty
};

void PrintTo(const BadFolder& c, std::ostream* out) {
    *out << '"' << c.typed << '"';
}

class BadFolderTest : public DiskInstallTest, public ::testing::WithParamInterface<BadFolder> {};

TEST_P(BadFolderTest, IsAFolderErrorAndTouchesNothing) {
    tree.file("a file", "x");
    const std::string typed = GetParam().typed;
    // The path of an empty text is the root of the tree, which is a good folder, so the empty row
    // has to be passed on as it is.
    form.typeFolder(typed.empty() ? "" : tree.path(typed));

    // A completed install shows this same box, so the box alone does not tell a folder error. The
    // caption on the transcript's last line does.
    EXPECT_EQ(pressInstall(), "box [Setup]");
    EXPECT_EQ(transcript.lines().back(), "caption Label3 \"Please reenter the folder name(s).\"");
    EXPECT_EQ(workingDirectory(), tree.path("start"));
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "old program");
    EXPECT_EQ(contentOf(tree.path("start/velk.exe")), "new program");
}

INSTANTIATE_TEST_SUITE_P(Texts, BadFolderTest,
                         ::testing::Values(BadFolder{"Empty", ""}, BadFolder{"Missing", "nowhere/"},
                                           BadFolder{"AFile", "a file"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A folder the user may not write: removal and copy both fail, and the old
// file stays. Root may write anywhere, so then the run happens in a child
// process that has given up root.
TEST_F(DiskInstallTest, ReadOnlyFolderKeepsTheOldFileAndReportsTheCopyFailure) {
    // Adding, renaming and removing names takes write permission on the folder, not on the file,
    // so this stops the copy as well as the replacement.
    ASSERT_EQ(chmod(tree.path("Velk").c_str(), 0555), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
        const std::string box = pressInstall();
        // A failed expectation in the child would not reach the parent's test result, so the box
        // is judged here and passed on as an exit code.
        _exit(box == "box [Error]" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Asserted before the code is read, because WEXITSTATUS means something only for a process
    // that exited by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the run did not end in the Error box; 2: could not drop root";
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "old program");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
}

// The primitives on their own, in "d" held as both the start folder and the
// folder.
class LinuxPrimitiveTest : public ::testing::Test {
protected:
    // The order matters: the start folder is taken from the working directory, and "." is then
    // resolved from the start folder. These are EXPECTs because an ASSERT returns from its
    // function, which does not compile in a constructor.
    LinuxPrimitiveTest() {
        tree.folder("d");
        tree.file("d/a", "A");
        tree.file("d/b", "B");
        EXPECT_EQ(chdir(tree.path("d").c_str()), 0);
        EXPECT_TRUE(files.holdStartFolder() && files.holdFolder("."));
    }
    // Declared before `files`, so it is destroyed after it and the tree outlasts what `files`
    // holds in it.
    TempTree tree;
    LinuxFileSystem files;
};

// Tells the two refusals apart: a taken target is NameTaken, while a folder or a missing name as
// source is Failed. The failed tries must leave "c" free, since the last rename moves "a" there.
TEST_F(LinuxPrimitiveTest, RenameNoReplaceNeverOverwritesAndNeverMovesAFolder) {
    tree.folder("d/sub");
    EXPECT_EQ(files.renameNoReplace("a", "b"), Exclusive::NameTaken);
    EXPECT_EQ(contentOf(tree.path("d/b")), "B");
    EXPECT_EQ(files.renameNoReplace("sub", "e"), Exclusive::Failed);
    EXPECT_EQ(files.renameNoReplace("none", "c"), Exclusive::Failed);
    EXPECT_EQ(files.renameNoReplace("a", "c"), Exclusive::Done);
    EXPECT_EQ(contentOf(tree.path("d/c")), "A");
    EXPECT_FALSE(contentOf(tree.path("d/a")));
}

// A name is one entry of the held folder: a path leads nowhere.
TEST_F(LinuxPrimitiveTest, NamesThatAreNoEntryOfTheFolderAreRefused) {
    tree.folder("d/sub");
    tree.file("outside", "O");
    // Each bad name is tried as source and as target. "../outside" does exist, so a removal that
    // followed the path would delete it, and the content check below would notice.
    for (const char* name : {"", ".", "..", "sub/x", "../outside", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files.renameNoReplace("a", name), Exclusive::Failed);
        EXPECT_EQ(files.renameNoReplace(name, "c"), Exclusive::Failed);
        EXPECT_EQ(files.copyToNew("a", name, "b"), Exclusive::Failed);
        EXPECT_EQ(files.copyToNew(name, "c", "b"), Exclusive::Failed);
        EXPECT_FALSE(files.replace("a", name));
        EXPECT_FALSE(files.removeFile(name));
        EXPECT_FALSE(files.sameEntry("a", name));
        EXPECT_FALSE(files.sameEntry(name, "a"));
    }
    EXPECT_EQ(contentOf(tree.path("outside")), "O");
    EXPECT_EQ(contentOf(tree.path("d/a")), "A");
    // "c" is missing from the list, so no refused call created its target either.
    EXPECT_THAT(namesIn(tree.path("d")), ::testing::ElementsAre("a", "b", "sub"));
}

// "a" is present in the working directory, so a primitive that fell back on that directory when
// nothing is held would succeed here and move, copy or remove it.
TEST(LinuxFolderHold, NothingHeldNamesNothing) {
    TempTree tree;
    tree.file("a", "A");
    LinuxFileSystem files;
    ASSERT_EQ(chdir(tree.path("").c_str()), 0);  // the working directory is no held folder
    EXPECT_EQ(files.renameNoReplace("a", "b"), Exclusive::Failed);
    EXPECT_EQ(files.copyToNew("a", "b", "a"), Exclusive::Failed);
    EXPECT_FALSE(files.removeFile("a"));
    EXPECT_FALSE(files.flushFolder());
    EXPECT_EQ(contentOf(tree.path("a")), "A");
}

// A name that is a link is never moved nor removed: wherever it points
// stays as it was, and so does the link.
TEST_F(LinuxPrimitiveTest, LinksAreNeverMovedNorRemoved) {
    ASSERT_EQ(symlink(tree.path("d/a").c_str(), tree.path("d/link").c_str()), 0);
    tree.folder("d/sub");
    EXPECT_EQ(files.renameNoReplace("link", "moved"), Exclusive::Failed);
    EXPECT_FALSE(files.removeFile("link"));
    EXPECT_TRUE(isLink(tree.path("d/link")));
    EXPECT_EQ(contentOf(tree.path("d/a")), "A");
    EXPECT_FALSE(contentOf(tree.path("d/moved")));
    EXPECT_FALSE(files.removeFile("sub"));
    // The control case: a regular file is removed, so the refusals above are due to the link and
    // the folder and not to a call that refuses everything.
    EXPECT_TRUE(files.removeFile("b"));
    EXPECT_FALSE(contentOf(tree.path("d/b")));
}

// A dangling link counts as a taken name although its target is missing, and that target must not
// appear. The failed copy of a folder must leave "c" free, because the last copy creates it.
TEST_F(LinuxPrimitiveTest, CopyToNewCreatesOnlyAFreshCompleteFile) {
    ASSERT_EQ(symlink(tree.path("d/target").c_str(), tree.path("d/dangling").c_str()), 0);
    tree.folder("d/sub");
    EXPECT_EQ(files.copyToNew("a", "b", "b"), Exclusive::NameTaken);
    EXPECT_EQ(files.copyToNew("a", "dangling", "b"), Exclusive::NameTaken);
    EXPECT_FALSE(contentOf(tree.path("d/target")));
    EXPECT_EQ(files.copyToNew("sub", "c", "b"), Exclusive::Failed);
    EXPECT_FALSE(contentOf(tree.path("d/c"))) << "no partial file after a failed copy";
    EXPECT_EQ(files.copyToNew("a", "c", "b"), Exclusive::Done);
    EXPECT_EQ(contentOf(tree.path("d/c")), "A");
}

TEST_F(LinuxPrimitiveTest, CopyOfALargeFileIsComplete) {
    // 3 * 65536 + 17 is 196625 bytes, not a multiple of 65536, so a copy made in pieces of that
    // size has to handle a short last one.
    std::string large(3 * 65536 + 17, '\0');
    // Each value is cut to one byte: index 8 gives 248, index 9 gives 279 - 256 = 23. As 31 is
    // odd, 256 bytes in a row all differ, so a shift by a few bytes shows up.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31);
    tree.file("d/large", large);
    // The third name, "none", does not exist; the copy is Done all the same.
    ASSERT_EQ(files.copyToNew("large", "copy", "none"), Exclusive::Done);
    EXPECT_EQ(contentOf(tree.path("d/copy")), large);
}

TEST_F(LinuxPrimitiveTest, ReplaceSwapsTheNameAtomicallyButNeverOverAFolder) {
    tree.folder("d/folder");
    // The refusal must leave the source under its own name, since the next replace uses "a" again.
    // After that one succeeds, "a" is gone and its content is found under "b".
    EXPECT_FALSE(files.replace("a", "folder"));
    EXPECT_EQ(contentOf(tree.path("d/a")), "A");
    EXPECT_TRUE(files.replace("a", "b"));
    EXPECT_TRUE(files.flushFolder());
    EXPECT_EQ(contentOf(tree.path("d/b")), "A");
    EXPECT_FALSE(contentOf(tree.path("d/a")));
}

// A hard link is a second name for one inode, so it matches. A symbolic link has an inode of its
// own: it equals itself but not the file it points to, in either order. Two missing names are not
// the same entry, even when spelled alike.
TEST_F(LinuxPrimitiveTest, SameEntryComparesIdentityNotTextAndNeverFollowsALink) {
    ASSERT_EQ(link(tree.path("d/a").c_str(), tree.path("d/hard").c_str()), 0);
    ASSERT_EQ(symlink(tree.path("d/a").c_str(), tree.path("d/soft").c_str()), 0);
    EXPECT_TRUE(files.sameEntry("a", "hard"));
    EXPECT_TRUE(files.sameEntry("soft", "soft"));
    EXPECT_FALSE(files.sameEntry("a", "soft"));
    EXPECT_FALSE(files.sameEntry("soft", "a"));
    EXPECT_FALSE(files.sameEntry("a", "b"));
    EXPECT_FALSE(files.sameEntry("none", "none"));
}

// Each hold is checked through what it then names: the held folder "d/sub"
// holds "x", the start folder "d" holds "a".
TEST_F(LinuxPrimitiveTest, HoldFolderTakesOnlyFoldersAndLeavesTheWorkingDirectory) {
    tree.folder("d/sub");
    tree.file("d/sub/x", "X");
    ASSERT_EQ(chdir(tree.path("").c_str()), 0);  // elsewhere: a relative text is still the start folder's
    const std::string elsewhere = workingDirectory();
    const struct {
        const char* what;
        std::string text;
        bool held;
    } cases[] = {
        {"an empty text", "", false},
        {"a file", tree.path("d/a"), false},
        {"a file, relative", "a/", false},
        {"a missing folder", "nowhere", false},
        {"a folder", tree.path("d/sub/"), true},
        {"a relative folder", "sub//", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each round from "d", so that a refused text is not judged by a folder held in an
        // earlier round.
        ASSERT_TRUE(files.holdFolder("."));
        EXPECT_EQ(static_cast<bool>(files.holdFolder(c.text)), c.held);
        // A refused text keeps the folder held before, "d", where "x" is not.
        EXPECT_EQ(static_cast<bool>(files.removeFile("x")), c.held);
        // The check above removes "x" when the hold succeeded, so it is put back for the next
        // round; otherwise the second good folder would look refused.
        if (c.held) tree.file("d/sub/x", "X");
        EXPECT_EQ(workingDirectory(), elsewhere);
    }
    EXPECT_TRUE(files.startFolderHeld());
    EXPECT_EQ(workingDirectory(), elsewhere);
}

// Entering takes the right to search: what is held cannot be listed into.
TEST(LinuxFolderHold, AFolderThatCannotBeEnteredIsNotHeld) {
    // Root passes the search permission check, so the refusals below would not happen.
    if (geteuid() == 0) GTEST_SKIP() << "root enters every folder";
    TempTree tree;
    tree.folder("start");
    tree.folder("shut");
    ASSERT_EQ(chdir(tree.path("start").c_str()), 0);
    LinuxFileSystem files;
    ASSERT_TRUE(files.holdStartFolder());
    // 0600 lets the owner read and write the folder but not search it, which is the right that
    // entering needs.
    ASSERT_EQ(chmod(tree.path("shut").c_str(), 0600), 0);
    EXPECT_FALSE(files.holdFolder(tree.path("shut")));
    ASSERT_EQ(chmod(tree.path("start").c_str(), 0600), 0);
    // The start folder was held successfully above, so the answer follows the folder's present
    // permissions and not the earlier success.
    EXPECT_FALSE(files.startFolderHeld());
    ASSERT_EQ(chmod(tree.path("start").c_str(), 0700), 0);
    ASSERT_EQ(chmod(tree.path("shut").c_str(), 0700), 0);
    // True again without a second holdStartFolder: the hold outlasted the time when the folder
    // could not be entered.
    EXPECT_TRUE(files.startFolderHeld());
    EXPECT_TRUE(files.holdFolder(tree.path("shut")));
}

}  // namespace
}  // namespace velk::testing
