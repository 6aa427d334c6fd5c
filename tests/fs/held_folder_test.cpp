// The folder is held from its resolution to the end: a folder renamed
// away and replaced by a link to another one, at any step, gets the new
// program where the run resolved it, or the run fails by its route; the
// other folder never gets anything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/fs/disk_install.h"
#include "tests/support/swapping_file_system.h"

namespace velk::testing {
namespace {

// The swapping file system, noting which folder was held.
class NotingSwappingFileSystem final : public SwappingFileSystem {
public:
    using SwappingFileSystem::SwappingFileSystem;

    ino_t heldFolder() const { return held_; }

    // What the text leads to right after the hold is what was held: no
    // swap comes between the two.
    Result holdFolder(const std::string& folder) override {
        Result held = SwappingFileSystem::holdFolder(folder);
        struct stat status {};
        if (stat(folder.c_str(), &status) == 0) held_ = status.st_ino;
        return held;
    }

private:
    ino_t held_ = 0;
};

class HeldFolderTest : public DiskInstallTest {
protected:
    HeldFolderTest() {
        tree.folder("Other");
        tree.file("Other/velk.exe", "other program");
    }

    // Velk goes to Velk.moved, and a link to Other takes its name.
    void swap() const {
        ASSERT_EQ(std::rename(tree.path("Velk").c_str(), tree.path("Velk.moved").c_str()), 0);
        ASSERT_EQ(symlink(tree.path("Other").c_str(), tree.path("Velk").c_str()), 0);
    }
};

TEST_F(HeldFolderTest, FolderSwappedAtAnyStepGetsNothingElsewhere) {
    int callsInARun = 0;
    {
        NotingSwappingFileSystem unswapped(files, 0, [] {});
        ASSERT_EQ(pressInstallThrough(unswapped), "box [Setup]");
        callsInARun = unswapped.calls();
    }
    ASSERT_GT(callsInARun, 10);

    for (int before = 1; before <= callsInARun; ++before) {
        SCOPED_TRACE("swapped before call " + std::to_string(before));
        ASSERT_EQ(chdir(tree.path("start").c_str()), 0);
        static_cast<void>(std::remove(tree.path("Velk").c_str()));  // the link of the last round
        static_cast<void>(std::rename(tree.path("Velk.moved").c_str(), tree.path("Velk").c_str()));
        tree.file("Velk/velk.exe", "old program");
        tree.file("Other/velk.exe", "other program");
        transcript = Transcript();

        NotingSwappingFileSystem swapping(files, before, [this] { swap(); });
        const std::string box = pressInstallThrough(swapping);
        ASSERT_NE(swapping.heldFolder(), 0u) << transcript.text();

        // Before the folder's hold its text already leads to Other.
        const bool resolvedOther = swapping.heldFolder() == inodeOf(tree.path("Other"));
        const std::string resolved = tree.path(resolvedOther ? "Other" : "Velk.moved");
        const std::string other = tree.path(resolvedOther ? "Velk.moved" : "Other");
        ASSERT_EQ(swapping.heldFolder(), inodeOf(resolved));
        ASSERT_TRUE(box == "box [Setup]" || box == "box [Error]") << transcript.text();
        EXPECT_EQ(contentOf(resolved + "/velk.exe"), box == "box [Setup]" ? "new program"
                                                     : resolvedOther      ? "other program"
                                                                          : "old program");
        EXPECT_THAT(namesIn(resolved), ::testing::ElementsAre("velk.exe"));
        EXPECT_EQ(contentOf(other + "/velk.exe"), resolvedOther ? "old program" : "other program");
        EXPECT_THAT(namesIn(other), ::testing::ElementsAre("velk.exe"));
        EXPECT_TRUE(isLink(tree.path("Velk")));
    }
}

}  // namespace
}  // namespace velk::testing
