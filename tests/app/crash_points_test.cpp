#include <gtest/gtest.h>

#include "tests/support/upgrade_world.h"

namespace velk::testing {
namespace {

using Files = std::map<std::string, std::string>;

constexpr const char* kAside = "velk.exe.setup-old";

// The upgrade world, on a tree that a crash may leave half-way and the
// next run picks up.
struct Machine : UpgradeWorld {
    // A crash after the given number of the run's file operations; 0: none.
    Ending pressInstall(int crashAfter = 0) {
        files.crashAfter(crashAfter);
        return UpgradeWorld::pressInstall();
    }
};

struct CrashPath {
    const char* name;
    bool oldProgramRunning;
};

void PrintTo(const CrashPath& path, std::ostream* out) {
    *out << path.name;
}

class CrashPointTest : public ::testing::TestWithParam<CrashPath> {};

// The run stops after each of its file operations in turn, as a killed
// process would. Whatever the instant, velk.exe is whole, and the next run
// completes with nothing left over.
TEST_P(CrashPointTest, EveryInstantLeavesAWholeProgramAndTheNextRunCleansUp) {
    int instantsWithoutProgram = 0;
    int k = 1;
    for (;; ++k) {
        ASSERT_LT(k, 100) << "the run never completes";
        Machine machine;
        if (GetParam().oldProgramRunning) machine.files.markRunning("/opt/velk/velk.exe");
        if (machine.pressInstall(k) != Machine::Ending::Crashed) {
            machine.files.restart();
            EXPECT_EQ(machine.installation(), (Files{{"velk.exe", "new"}})) << machine.transcript.text();
            break;
        }
        const Files left = machine.installation();
        const auto program = left.find("velk.exe");
        if (program == left.end()) {
            // Windows gives no way to swap a running program's name for
            // another file in one step: for the one instant between moving it
            // aside and the new file taking its name, it is whole beside it.
            ++instantsWithoutProgram;
            EXPECT_TRUE(GetParam().oldProgramRunning) << "after operation " << k << "\n" << machine.transcript.text();
            EXPECT_EQ(left, (Files{{kAside, "old"}, {"velk.exe.setup-new", "new"}})) << machine.transcript.text();
        } else {
            EXPECT_TRUE(program->second == "old" || program->second == "new")
                << "after operation " << k << " velk.exe holds " << program->second;
        }

        // Killed, not powered off: a running old program runs on.
        ASSERT_EQ(machine.pressInstall(), Machine::Ending::Ended) << machine.transcript.text();
        EXPECT_EQ(machine.transcript.lines().end()[-2], "box [Setup] \"Installation completed!\"");
        machine.files.restart();
        EXPECT_EQ(machine.installation(), (Files{{"velk.exe", "new"}})) << "after a crash at operation " << k << "\n"
                                                                        << machine.transcript.text();
    }
    EXPECT_GT(k, 10) << "too few file operations for the crash points to mean anything";
    EXPECT_LE(instantsWithoutProgram, GetParam().oldProgramRunning ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, CrashPointTest,
                         ::testing::Values(CrashPath{"Main", false}, CrashPath{"OldProgramRunning", true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace velk::testing
