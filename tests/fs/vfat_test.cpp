// The whole install into a folder on vfat, which has neither unnamed files
// (O_TMPFILE), nor RENAME_NOREPLACE, nor hard links, nor owners: an image
// made with mkfs.vfat, mounted by the kernel through a loop device where it
// has vfat, or else by fusefat. Skipped, with the reason, where neither works.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/fs/disk_install.h"
#include "tests/fs/system_calls.h"

namespace velk::testing {
namespace {

// Runs the command through the shell and reports only whether it ended with status 0, so a missing
// program counts the same as one that failed. The redirection is appended to the text, so in a
// list joined by && it covers the last command only.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class VfatInstallTest : public DiskInstallTest {
protected:
    // Tries the kernel's loop mount first and fusefat second. GoogleTest runs TearDown after a
    // skip or a failed assertion here as well, so each exit must leave the members in a state that
    // TearDown can handle.
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting an image takes root";
        if (!run("command -v mkfs.vfat")) GTEST_SKIP() << "no mkfs.vfat (Debian package dosfstools)";
        const std::string image = tree.path("fat.img");
        mount_ = tree.path("fat");
        tree.folder("fat");
        ASSERT_TRUE(run("truncate -s 32M '" + image + "' && mkfs.vfat '" + image + "'"));
        if (run("mount -o loop '" + image + "' '" + mount_ + "'")) {
            // Set only once the mount has worked; while it is empty, TearDown has nothing to
            // unmount.
            unmount_ = "umount '" + mount_ + "'";
        } else if (run("command -v fusefat") && run("fusefat -o rw+ '" + image + "' '" + mount_ + "'")) {
            unmount_ = "umount '" + mount_ + "'";
        } else {
            GTEST_SKIP() << "neither a loop mount of vfat (no loop device, or no vfat in this kernel) nor fusefat "
                            "(Debian package fusefat, and /dev/fuse) works here";
        }
        // Made after the mount, so that it lies on the image; a folder made before would be hidden
        // beneath it.
        folder_ = mount_ + "/Velk";
        ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
        form.typeFolder(folder_);
    }
    void TearDown() override {
        // A file system that holds the working directory of a process is busy and cannot be
        // unmounted, so the process steps out first.
        ASSERT_EQ(chdir("/"), 0);
        if (!unmount_.empty()) {
            EXPECT_TRUE(run(unmount_)) << "could not unmount " << mount_;
        }
    }

    std::string mount_, unmount_, folder_;
};

TEST_F(VfatInstallTest, ReplacesTheOldProgramAndClearsWhatAKilledRunLeft) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> before;
    };
    const Case cases[] = {
        {"an old program", {{"velk.exe", "old program"}}},
        {"no old program", {}},
        {"a scratch copy and the old program aside, no velk.exe",
         {{"velk.exe.setup-new", "new program"}, {"velk.exe.setup-old", "old program"}}},
        {"the old program aside, velk.exe new", {{"velk.exe", "new program"}, {"velk.exe.setup-old", "old program"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one mounted image, so each begins by emptying the folder of what the
        // last one left.
        for (const std::string& name : namesIn(folder_)) ASSERT_EQ(unlink((folder_ + "/" + name).c_str()), 0);
        for (const auto& [name, content] : c.before)
            tree.file(folder_.substr(tree.path("").size()) + "/" + name, content);
        ASSERT_EQ(chdir(tree.path("start").c_str()), 0);
        transcript = Transcript();
        std::map<Call, int> calls;
        {
            // Answers kRun to each call, so it only counts: a refusal met by the install comes
            // from vfat itself.
            InjectedFaults counting([&](Call call, int) {
                ++calls[call];
                return kRun;
            });
            LinuxFileSystem onVfat;  // lets the folder go before the image is unmounted
            EXPECT_EQ(pressInstallThrough(onVfat), "box [Setup]") << transcript.text();
        }
        EXPECT_EQ(contentOf(folder_ + "/velk.exe"), "new program");
        EXPECT_THAT(namesIn(folder_), ::testing::ElementsAre("velk.exe"));
        EXPECT_EQ(calls[Call::OpenUnnamed], 1) << "the unnamed copy was not tried";
        EXPECT_EQ(calls[Call::LinkDescriptor], 0) << "vfat made an unnamed file";
    }
}

}  // namespace
}  // namespace velk::testing
