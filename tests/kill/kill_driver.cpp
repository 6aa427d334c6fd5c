// The real install on the real Linux file system, without a window: the
// folder comes from the command line and every box is answered at once.
// It says "installing" on its output when the run begins, so that a test
// can kill it at a chosen instant after that, and "copying" when the copy
// stage begins, so that the test can tell where its kill landed. It ends
// with the outcome's exit status, as velk-setup does; a folder error, after
// which the window would wait, ends it with EXIT_FAILURE.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/form1_events.h"
#include "app/upgrade_texts.h"
#include "platform/linux/linux_file_system.h"
#include "tests/support/null_forms.h"

namespace velk {
namespace {

class ScriptedForms final : public testing::NullForms {
public:
    explicit ScriptedForms(std::string folder) : NullForms(std::move(folder)) {}

    Result setCaption(ControlId, std::string_view text) override {
        if (!announced_) say("installing");
        announced_ = true;
        if (text == kCopying80) say("copying");
        return true;
    }
    [[noreturn]] void end(Outcome outcome) override { _exit(posixExitStatusOf(outcome)); }

private:
    // Flushed at once: the line must be in the pipe before a kill can land.
    static void say(const char* line) {
        std::fputs(line, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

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
    velk::LinuxFileSystem files;
    velk::Command1_Click(form, files);
    std::fputs("velk_kill_driver: the folder was refused\n", stderr);
    return EXIT_FAILURE;
}
