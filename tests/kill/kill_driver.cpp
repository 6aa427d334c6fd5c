// The real install on the real POSIX file system, without a window: the
// folder comes from the command line and every box is answered at once.
// It says "installing" on its output when the run begins, so that a test
// can kill it at a chosen instant after that; its exit status is the
// outcome (0 installed, 1 folder error, 2 copy failure).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "app/form1_events.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/null_forms.h"

namespace velk {
namespace {

class ScriptedForms final : public testing::NullForms {
public:
    explicit ScriptedForms(std::string folder) : NullForms(std::move(folder)) {}

    Result setCaption(ControlId, std::string_view) override {
        if (!announced_) {
            std::fputs("installing\n", stdout);
            std::fflush(stdout);
            announced_ = true;
        }
        return true;
    }
    [[noreturn]] void end(Outcome outcome) override { _exit(outcome == Outcome::Installed ? 0 : 2); }

private:
    bool announced_ = false;
};

}  // namespace
}  // namespace velk

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: velk_kill_driver FOLDER (run from the folder that holds the new velk.exe)\n", stderr);
        return 64;
    }
    velk::ScriptedForms form(argv[1]);
    velk::PosixFileSystem files;
    velk::Command1_Click(form, files);
    return 1;  // returned: the folder error
}
