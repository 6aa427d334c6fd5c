// An upgrade keeps what the old program file was: its permission bits and,
// where the installer may set them, its owner and group. With no old file
// the source's bits go under the umask, as for any new file.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/fs/disk_install.h"

namespace velk::testing {
namespace {

// The fields down to runAs set up the run; mode, owner and group are what is expected of it.
struct Row {
    const char* name;
    bool oldFile;
    mode_t oldMode;
    uid_t oldOwner;
    gid_t oldGroup;
    mode_t sourceMode;
    mode_t umaskBits;
    uid_t runAs;  // its group has the same number
    mode_t mode;  // what velk.exe has afterwards
    uid_t owner;
    gid_t group;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class MetadataTest : public DiskInstallTest, public ::testing::WithParamInterface<Row> {};

TEST_P(MetadataTest, NewProgramFileTakesTheOldOnesModeAndOwner) {
    const Row& row = GetParam();
    // A skip, not a failure, because an ordinary user cannot even prepare the rows.
    if (geteuid() != 0) GTEST_SKIP() << "setting another owner on the old file takes root";
    const std::string old = tree.path("Velk/velk.exe");
    const std::string source = tree.path("start/velk.exe");
    ASSERT_EQ(chmod(source.c_str(), row.sourceMode), 0);
    if (row.oldFile) {
        // The owner is set before the mode because chown can clear the set-id bits; the other way
        // round the 04755 row might start as 0755 and prove nothing.
        ASSERT_EQ(chown(old.c_str(), row.oldOwner, row.oldGroup), 0);
        ASSERT_EQ(chmod(old.c_str(), row.oldMode), 0);
    } else {
        ASSERT_EQ(unlink(old.c_str()), 0);
    }
    ASSERT_EQ(chmod(tree.path("Velk").c_str(), 0777), 0);  // for a run as someone else

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child, so the test process keeps its own umask.
        umask(row.umaskBits);
        // Groups and group id have to change while the process is still root; setuid comes last
        // because it gives that right up.
        if (row.runAs != 0 && (setgroups(0, nullptr) != 0 || setgid(row.runAs) != 0 || setuid(row.runAs) != 0))
            _exit(2);
        _exit(pressInstall() == "box [Setup]" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " (1: no success box)";

    struct stat installed {};
    // lstat looks at the entry itself, so a link would not pass with its target's mode.
    ASSERT_EQ(lstat(old.c_str(), &installed), 0);
    EXPECT_EQ(contentOf(old), "new program");
    // The mask drops the file type but keeps the set-id bits, so a 04000 carried over would be
    // seen.
    EXPECT_EQ(installed.st_mode & 07777, row.mode) << std::oct << (installed.st_mode & 07777);
    EXPECT_EQ(installed.st_uid, row.owner);
    EXPECT_EQ(installed.st_gid, row.group);
}

// Plain numbers are enough for chown and setuid; no account with these ids has to exist.
constexpr uid_t kRoot = 0;
constexpr uid_t kUser = 1234;
constexpr uid_t kOther = 4321;

// Old and source modes differ in each row with an old file, so the result shows which was used:
// 0700 over a 0755 source stays 0700. The umask counts only without an old file: 0755 under 077
// gives 0700, while an old 0755 under 077 stays 0755.
INSTANTIATE_TEST_SUITE_P(
    Rows, MetadataTest,
    ::testing::Values(
        Row{"OldProgramOfAUserUpgradedByRoot", true, 0755, kUser, kUser, 0644, 022, kRoot, 0755, kUser, kUser},
        Row{"TheSameUnderUmask077", true, 0755, kUser, kUser, 0644, 077, kRoot, 0755, kUser, kUser},
        Row{"OwnerOnlyOldProgram", true, 0700, kUser, kUser, 0755, 022, kRoot, 0700, kUser, kUser},
        Row{"GroupOfItsOwn", true, 0750, kRoot, kUser, 0600, 077, kRoot, 0750, kRoot, kUser},
        Row{"SetIdBitsAreNotCarriedOver", true, 04755, kUser, kUser, 0644, 022, kRoot, 0755, kUser, kUser},
        Row{"AUserWhoMayNotGiveTheFileAway", true, 0755, kOther, kOther, 0644, 022, kUser, 0755, kUser, kUser},
        Row{"NoOldFileTakesTheSourcesBits", false, 0, 0, 0, 0644, 022, kRoot, 0644, kRoot, kRoot},
        Row{"NoOldFileUnderUmask077", false, 0, 0, 0, 0755, 077, kRoot, 0700, kRoot, kRoot}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velk::testing
