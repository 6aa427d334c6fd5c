// Each way the Linux file system has of doing a step, taken one by one on a
// real disk: the refusals that send it to the next way are the errors that a
// file system without the feature gives.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "tests/fs/disk_install.h"
#include "tests/fs/system_calls.h"

namespace velk::testing {
namespace {

using Exclusive = FileSystem::Exclusive;

class StrategyTest : public ::testing::Test {
protected:
    StrategyTest() {
        tree.folder("d");
        tree.file("source", std::string(200000, 'n'));
        tree.file("d/old", "old");
        EXPECT_EQ(chdir(tree.path("").c_str()), 0);
        EXPECT_TRUE(files.holdStartFolder() && files.holdFolder("d"));
    }

    // Counts the calls of each kind that reached the faults, the faults
    // given here applied.
    Fault counting(std::map<Call, Verdict> refused) {
        return [this, refused](Call call, int) {
            ++calls[call];
            const auto found = refused.find(call);
            return found == refused.end() ? kRun : found->second;
        };
    }

    TempTree tree;
    LinuxFileSystem files;
    std::map<Call, int> calls;
};

struct CopyWay {
    const char* name;
    std::map<Call, Verdict> refused;
    bool namedWhileWritten;
    Call namedBy;  // the call that gave the copy its name
};

void PrintTo(const CopyWay& way, std::ostream* out) {
    *out << way.name;
}

class CopyWayTest : public StrategyTest, public ::testing::WithParamInterface<CopyWay> {};

TEST_P(CopyWayTest, GivesAWholeCopyUnderItsName) {
    const CopyWay& way = GetParam();
    bool seenWhileWritten = false;
    Exclusive copied = Exclusive::Failed;
    {
        const Fault count = counting(way.refused);
        InjectedFaults faults([&](Call call, int fd) {
            if (call == Call::KernelCopy) seenWhileWritten = contentOf(tree.path("d/copy")).has_value();
            return count(call, fd);
        });
        copied = files.copyToNew("source", "copy", "old");
    }
    EXPECT_EQ(copied, Exclusive::Done);
    EXPECT_EQ(contentOf(tree.path("d/copy")), std::string(200000, 'n'));
    EXPECT_EQ(seenWhileWritten, way.namedWhileWritten);
    EXPECT_EQ(calls[way.namedBy], 1) << "the copy got its name another way";
    EXPECT_THAT(namesIn(tree.path("d")), ::testing::ElementsAre("copy", "old"));
}

// Unprivileged processes get ENOENT for naming a descriptor itself; a file
// system without unnamed files gives EOPNOTSUPP, older kernels EISDIR.
INSTANTIATE_TEST_SUITE_P(
    Ways, CopyWayTest,
    ::testing::Values(
        CopyWay{"UnnamedFileNamedByItsDescriptor", {}, false, Call::LinkDescriptor},
        CopyWay{
            "UnnamedFileNamedByItsProcEntry", {{Call::LinkDescriptor, failWith(ENOENT)}}, false, Call::LinkProcEntry},
        CopyWay{"NamedCopyWithoutUnnamedFiles", {{Call::OpenUnnamed, failWith(EOPNOTSUPP)}}, true, Call::OpenUnnamed},
        CopyWay{"NamedCopyOnAnOlderKernel", {{Call::OpenUnnamed, failWith(EISDIR)}}, true, Call::OpenUnnamed},
        CopyWay{"NamedCopyWhenNeitherNamingWorks",
                {{Call::LinkDescriptor, failWith(ENOENT)}, {Call::LinkProcEntry, failWith(ENOENT)}},
                true,
                Call::LinkProcEntry}),
    [](const auto& row) { return std::string(row.param.name); });

// A named copy that cannot be written leaves nothing under its name, on
// either way of copying, and neither does one whose flush fails.
TEST_F(StrategyTest, NamedCopyThatFailsIsRemoved) {
    struct Case {
        const char* what;
        std::map<Call, Verdict> refused;
    };
    const Case cases[] = {
        {"a write fails", {{Call::KernelCopy, failWith(ENOSYS)}, {Call::Write, failWith(ENOSPC)}}},
        {"the kernel copy fails", {{Call::KernelCopy, failWith(EIO)}}},
        {"the flush fails", {{Call::FlushFile, failWith(EIO)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<Call, Verdict> refused = c.refused;
        refused[Call::OpenUnnamed] = failWith(EOPNOTSUPP);
        bool named = false;
        Exclusive copied = Exclusive::Done;
        {
            const Fault count = counting(refused);
            InjectedFaults faults([&](Call call, int fd) {
                named = named || contentOf(tree.path("d/copy")).has_value();
                return count(call, fd);
            });
            copied = files.copyToNew("source", "copy", "old");
        }
        EXPECT_EQ(copied, Exclusive::Failed);
        EXPECT_TRUE(named) << "the copy was not a named one";
        EXPECT_THAT(namesIn(tree.path("d")), ::testing::ElementsAre("old"));
    }
}

// Without RENAME_NOREPLACE (EINVAL from the file system) a hard link makes
// the new name, which refuses an existing one as well, and the old name goes.
TEST_F(StrategyTest, RenameWithoutNoReplaceLinksAndUnlinks) {
    tree.file("d/taken", "taken");
    {
        InjectedFaults faults(counting({{Call::RenameNoReplace, failWith(EINVAL)}}));
        EXPECT_EQ(files.renameNoReplace("old", "taken"), Exclusive::NameTaken);
        EXPECT_EQ(files.renameNoReplace("old", "moved"), Exclusive::Done);
    }
    EXPECT_EQ(calls[Call::RenameNoReplace], 2);
    EXPECT_EQ(calls[Call::HardLink], 2);
    EXPECT_EQ(contentOf(tree.path("d/taken")), "taken");
    EXPECT_EQ(contentOf(tree.path("d/moved")), "old");
    EXPECT_THAT(namesIn(tree.path("d")), ::testing::ElementsAre("moved", "taken"));

    // A file system with neither (vfat has no hard links): a plain rename
    // onto a free name, and still never onto a taken one.
    {
        InjectedFaults faults(counting({{Call::RenameNoReplace, failWith(EINVAL)}, {Call::HardLink, failWith(EPERM)}}));
        EXPECT_EQ(files.renameNoReplace("moved", "taken"), Exclusive::NameTaken);
        EXPECT_EQ(files.renameNoReplace("moved", "again"), Exclusive::Done);
    }
    EXPECT_EQ(contentOf(tree.path("d/taken")), "taken");
    EXPECT_EQ(contentOf(tree.path("d/again")), "old");
    EXPECT_THAT(namesIn(tree.path("d")), ::testing::ElementsAre("again", "taken"));

    // The old name that cannot go takes the new one with it.
    {
        int unlinks = 0;
        const Fault count = counting({{Call::RenameNoReplace, failWith(EINVAL)}});
        InjectedFaults faults([&](Call call, int fd) {
            if (call == Call::Unlink && ++unlinks == 1) return failWith(EACCES);
            return count(call, fd);
        });
        EXPECT_EQ(files.renameNoReplace("again", "other"), Exclusive::Failed);
        EXPECT_EQ(unlinks, 2);
    }
    EXPECT_THAT(namesIn(tree.path("d")), ::testing::ElementsAre("again", "taken"));

    // One that fails for another reason moves nothing.
    {
        InjectedFaults faults(counting({{Call::RenameNoReplace, failWith(EINVAL)}, {Call::HardLink, failWith(EIO)}}));
        EXPECT_EQ(files.renameNoReplace("again", "other"), Exclusive::Failed);
    }
    EXPECT_THAT(namesIn(tree.path("d")), ::testing::ElementsAre("again", "taken"));
}

TEST_F(StrategyTest, RenameNoReplaceItself) {
    {
        InjectedFaults faults(counting({}));
        EXPECT_EQ(files.renameNoReplace("old", "moved"), Exclusive::Done);
    }
    EXPECT_EQ(calls[Call::RenameNoReplace], 1);
    EXPECT_EQ(calls[Call::HardLink], 0);
    EXPECT_THAT(namesIn(tree.path("d")), ::testing::ElementsAre("moved"));
}

}  // namespace
}  // namespace velk::testing
