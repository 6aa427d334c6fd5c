// Files held elsewhere for a moment, as a network share reports them (EBUSY,
// ETXTBSY): a call so refused a few times is made again after a pause and
// the install completes; one refused for longer than the install waits
// fails by its route; a refusal of another kind fails without a pause.
#include <gtest/gtest.h>

#include <cerrno>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "tests/fs/disk_install.h"
#include "tests/fs/system_calls.h"

namespace velk::testing {
namespace {

constexpr int kForEver = -1;

// The wait for a held file as the README promises it: 10 ms first, doubling
// up to 500 ms between tries, 5 s in all for one install.
const std::vector<long> kWholeWait = {10, 20, 40, 80, 160, 320, 500, 500, 500, 500, 500, 500, 500, 500, 370};

struct HeldCall {
    const char* name;
    Call call;
    const char* inFolder;  // the folder the call acts in
    int error;
    int times;  // refused this often, then it runs
    const char* box;
    const char* installed;  // velk.exe afterwards
    bool waits;
};

void PrintTo(const HeldCall& c, std::ostream* out) {
    *out << c.name;
}

const char* const kDone = "box [Setup]";
const char* const kCopyFailure = "box [Error]";

class HeldFileTest : public DiskInstallTest, public ::testing::WithParamInterface<HeldCall> {};

TEST_P(HeldFileTest, IsWaitedForABoundedTime) {
    const HeldCall& c = GetParam();
    // A killed run's copy, and its moved-aside old program, for the clearing.
    tree.file("Velk/velk.exe.setup-new", "leftover");
    const std::string folder = tree.path(c.inFolder);
    int refused = 0;
    std::string box;
    std::vector<long> pauses;
    {
        const InjectedFaults faults([&](Call call, int fd) {
            if (call != c.call || !isFileAt(fd, folder) || (c.times != kForEver && refused == c.times)) return kRun;
            ++refused;
            return failWith(c.error);
        });
        box = pressInstall();
        pauses = pausesTaken();
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(contentOf(tree.path("Velk/velk.exe")), std::string(c.installed));
    // A refusal made right by waiting: one pause before each try again.
    const std::vector<long> expected = c.times == kForEver
                                           ? (c.waits ? kWholeWait : std::vector<long>{})
                                           : std::vector<long>(kWholeWait.begin(), kWholeWait.begin() + c.times);
    EXPECT_EQ(pauses, expected);
    EXPECT_EQ(contentOf(tree.path("start/velk.exe")), std::string("new program"));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HeldFileTest,
    ::testing::Values(
        HeldCall{"OpeningTheNewFile", Call::OpenNamed, "start", EBUSY, 3, kDone, "new program", true},
        HeldCall{"ReplacingTheOldFile", Call::Rename, "Velk", EBUSY, 3, kDone, "new program", true},
        HeldCall{"ClearingALeftover", Call::Unlink, "Velk", ETXTBSY, 2, kDone, "new program", true},
        HeldCall{"OpeningTheNewFileForEver", Call::OpenNamed, "start", EBUSY, kForEver, kCopyFailure, "old program",
                 true},
        HeldCall{"ReplacingTheOldFileForEver", Call::Rename, "Velk", ETXTBSY, kForEver, kCopyFailure, "old program",
                 true},
        // No wait makes a refused permission or a missing file right.
        HeldCall{"ReplacingRefused", Call::Rename, "Velk", EACCES, kForEver, kCopyFailure, "old program", false},
        HeldCall{"OpeningMissing", Call::OpenNamed, "start", ENOENT, kForEver, kCopyFailure, "old program", false}),
    [](const ::testing::TestParamInfo<HeldCall>& row) { return std::string(row.param.name); });

// The budget is the install's, not a step's: a leftover held for a while
// and then a replacement held for ever pause 5 s in all, in one schedule.
TEST_F(DiskInstallTest, TwoHeldStepsShareOneWait) {
    tree.file("Velk/velk.exe.setup-new", "leftover");
    const std::string folder = tree.path("Velk");
    int unlinks = 0;
    std::vector<long> pauses;
    {
        const InjectedFaults faults([&](Call call, int fd) {
            if (!isFileAt(fd, folder)) return kRun;
            if (call == Call::Unlink && unlinks < 4) return ++unlinks, failWith(ETXTBSY);
            return call == Call::Rename ? failWith(EBUSY) : kRun;
        });
        EXPECT_EQ(pressInstall(), kCopyFailure);
        pauses = pausesTaken();
    }
    EXPECT_EQ(pauses, kWholeWait);
    EXPECT_EQ(std::accumulate(pauses.begin(), pauses.end(), 0L), 5000);
}

// Whatever the outcome, no scratch name is left but the leftover that the
// clearing could not remove.
TEST_F(DiskInstallTest, AReplacementHeldForEverLeavesNoCopyBehind) {
    {
        const std::string folder = tree.path("Velk");
        const InjectedFaults faults(
            [&](Call call, int fd) { return call == Call::Rename && isFileAt(fd, folder) ? failWith(EBUSY) : kRun; });
        EXPECT_EQ(pressInstall(), kCopyFailure);
    }
    EXPECT_EQ(namesIn(tree.path("Velk")), std::set<std::string>{"velk.exe"});
}

}  // namespace
}  // namespace velk::testing
