// The copy is whole or it fails: a source that changes while it is copied,
// a read that ends early, or a flush that fails is the copy failure, with the
// old program kept and nothing left beside it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/fs/disk_install.h"
#include "tests/fs/system_calls.h"

namespace velk::testing {
namespace {

constexpr std::size_t kMiB = 1 << 20;

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 11));
    return bytes;
}

// What happens to the source, or to the reads of it, while the install copies it.
struct Change {
    const char* name;
    bool kernelCopy;  // false: copy_file_range is refused, as across file systems
    // Before the n-th call that reads the source (copy_file_range or read).
    int beforeCall;
    enum What { Truncate, Grow, Rewrite, ReadEndsEarly } what;
};

void PrintTo(const Change& c, std::ostream* out) {
    *out << c.name;
}

class ChangingSourceTest : public DiskInstallTest, public ::testing::WithParamInterface<Change> {
protected:
    ChangingSourceTest() {
        tree.file("start/velk.exe", pattern(3 * kMiB));
        // Long ago, so that any write to it shows in its time.
        const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, tree.path("start/velk.exe").c_str(), past, 0), 0);
    }

    void change(Change::What what) {
        const std::string source = tree.path("start/velk.exe");
        switch (what) {
            case Change::Truncate: ASSERT_EQ(truncate(source.c_str(), kMiB + kMiB / 2), 0); break;
            case Change::Grow: ASSERT_EQ(truncate(source.c_str(), 4 * kMiB), 0); break;
            case Change::Rewrite: {
                const int fd = ::open(source.c_str(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                EXPECT_EQ(pwrite(fd, "changed", 7, 2 * kMiB), 7);
                close(fd);
                break;
            }
            case Change::ReadEndsEarly: break;
        }
    }
};

TEST_P(ChangingSourceTest, IsACopyFailureThatKeepsTheOldProgram) {
    const Change& c = GetParam();
    const std::string source = tree.path("start/velk.exe");
    int calls = 0;
    bool changed = false;
    {
        InjectedFaults faults([&](Call call, int fd) {
            if (call == Call::KernelCopy && !c.kernelCopy) return failWith(ENOSYS);
            if ((call != Call::KernelCopy && call != Call::Read) || !isFileAt(fd, source)) return kRun;
            if (++calls != c.beforeCall) return kRun;
            changed = true;
            if (c.what == Change::ReadEndsEarly) return kEndOfFile;
            change(c.what);
            return kRun;
        });
        EXPECT_EQ(pressInstall(), "box [Error]") << transcript.text();
    }
    ASSERT_TRUE(changed) << "the copy never reached the chosen call";
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), "old program");
    EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangingSourceTest,
                         ::testing::Values(Change{"ShrinksBeforeTheKernelCopy", true, 1, Change::Truncate},
                                           Change{"ShrinksDuringTheReadWriteCopy", false, 2, Change::Truncate},
                                           Change{"AReadEndsEarly", false, 2, Change::ReadEndsEarly},
                                           Change{"GrowsDuringTheCopy", false, 2, Change::Grow},
                                           Change{"IsRewrittenInPlaceDuringTheCopy", false, 3, Change::Rewrite}),
                         [](const auto& row) { return std::string(row.param.name); });

// The same source left alone is installed whole, on both ways of copying.
TEST_F(DiskInstallTest, UnchangedSourceIsInstalledWholeEitherWay) {
    const std::string content = pattern(3 * kMiB + 7);
    for (const bool kernel : {true, false}) {
        SCOPED_TRACE(kernel ? "kernel copy" : "read and write");
        tree.file("start/velk.exe", content);
        tree.file("Velk/velk.exe", "old program");
        InjectedFaults faults(
            [&](Call call, int) { return call == Call::KernelCopy && !kernel ? failWith(ENOSYS) : kRun; });
        EXPECT_EQ(pressInstall(), "box [Setup]") << transcript.text();
        EXPECT_TRUE(contentOf(tree.path("Velk/velk.exe")) == content);
        EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
    }
}

// A flush that fails means the disk may not hold what it was given: never
// "Installation completed!". The copy's flush fails before the copy has the
// name, so the old program stays; the folder's fails after the rename.
TEST_F(DiskInstallTest, FailedFlushIsACopyFailure) {
    struct Case {
        const char* what;
        Call call;
        int error;
        const char* installed;
    };
    const Case cases[] = {
        {"the copy's flush, EIO", Call::FlushFile, EIO, "old program"},
        {"the copy's flush, ENOSPC", Call::FlushFile, ENOSPC, "old program"},
        {"the folder's flush, EIO", Call::FlushFolder, EIO, "new program"},
        {"the folder's flush, ENOSPC", Call::FlushFolder, ENOSPC, "new program"},
        {"the folder's flush, EACCES", Call::FlushFolder, EACCES, "new program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.file("Velk/velk.exe", "old program");
        int flushes = 0;
        {
            InjectedFaults faults([&](Call call, int) {
                if (call != c.call) return kRun;
                ++flushes;
                return failWith(c.error);
            });
            EXPECT_EQ(pressInstall(), "box [Error]") << transcript.text();
        }
        EXPECT_GE(flushes, 1);
        EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), c.installed);
        EXPECT_THAT(namesIn(tree.path("Velk")), ::testing::ElementsAre("velk.exe"));
    }
}

}  // namespace
}  // namespace velk::testing
