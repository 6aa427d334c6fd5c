// The folder is held from the change into it to the end: a folder renamed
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

namespace velk::testing {
namespace {

// The real file system, with something done to the tree before its n-th
// call, and the held folder noted.
class SwappingFileSystem final : public FileSystem {
public:
    SwappingFileSystem(FileSystem& real, int swapBefore, std::function<void()> swap)
        : real_(real), swapBefore_(swapBefore), swap_(std::move(swap)) {}

    int calls() const { return calls_; }
    ino_t heldFolder() const { return held_; }

    Maybe<std::string> currentDirectory() override { return step(), real_.currentDirectory(); }
    Result changeDirectory(const std::string& folder) override { return step(), real_.changeDirectory(folder); }
    Result holdFolder() override {
        step();
        struct stat status {};
        if (stat(".", &status) == 0) held_ = status.st_ino;
        return real_.holdFolder();
    }
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override {
        return step(), real_.renameNoReplace(from, to);
    }
    Exclusive copyToNew(const std::string& source, std::string_view to, std::string_view like) override {
        return step(), real_.copyToNew(source, to, like);
    }
    Result replace(std::string_view from, std::string_view to) override { return step(), real_.replace(from, to); }
    Result flushFolder() override { return step(), real_.flushFolder(); }
    Result removeFile(std::string_view name) override { return step(), real_.removeFile(name); }
    Result removeAtRestart(std::string_view name) override { return step(), real_.removeAtRestart(name); }
    Finding sameEntry(const std::string& source, std::string_view name) override {
        return step(), real_.sameEntry(source, name);
    }

private:
    void step() {
        if (++calls_ == swapBefore_) swap_();
    }

    FileSystem& real_;
    int swapBefore_;
    std::function<void()> swap_;
    int calls_ = 0;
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
        SwappingFileSystem unswapped(files, 0, [] {});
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

        SwappingFileSystem swapping(files, before, [this] { swap(); });
        const std::string box = pressInstallThrough(swapping);
        ASSERT_NE(swapping.heldFolder(), 0u) << transcript.text();

        // Before the change into the folder its text already leads to Other.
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
