// velk-setup opens its record at its start: a run that goes on to its
// window has told its version there before anything is pressed, and one
// that is refused its command line, or only asked for its help, writes none.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/qt/program_run.h"

namespace velk::qt_testing {
namespace {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

class RecordStartTest : public ::testing::Test {
protected:
    RecordStartTest() {
        char pattern[] = "/tmp/velk-record-start-XXXXXX";
        state_ = mkdtemp(pattern) ? pattern : "";
        setenv("XDG_STATE_HOME", state_.c_str(), 1);
    }
    ~RecordStartTest() override {
        unsetenv("XDG_STATE_HOME");
        EXPECT_EQ(std::system(("rm -rf '" + state_ + "'").c_str()), 0);
    }

    std::string state_;
};

TEST_F(RecordStartTest, ARunWithAWindowTellsItsVersionFirst) {
    ASSERT_FALSE(state_.empty());
    const ProgramRun run = runProgram({}, WindowSystem::Offscreen, "/", kThisUser, 3);
    EXPECT_FALSE(run.exited) << "the window should have stayed until the timeout: " << run.told();
    const std::vector<std::string> records = namesIn(state_ + "/velk-setup");
    ASSERT_EQ(records.size(), 1u) << run.told();
    std::ifstream in(state_ + "/velk-setup/" + records[0]);
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find(" Velk Setup " VELK_VERSION " (" VELK_PACKAGE_VERSION ")"), std::string::npos) << first;
}

TEST_F(RecordStartTest, NoRecordWhereNoWindowIsAskedFor) {
    ASSERT_FALSE(state_.empty());
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{"--help"}, {"-x"}}) {
        const ProgramRun run = runProgram(arguments, WindowSystem::Offscreen);
        EXPECT_TRUE(run.exited) << run.told();
        EXPECT_TRUE(namesIn(state_).empty()) << arguments[0];
    }
}

}  // namespace
}  // namespace velk::qt_testing
