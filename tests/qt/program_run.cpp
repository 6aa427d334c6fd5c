/*
 * Runs velk-setup in a forked child under timeout(1) and gathers its exit status and both outputs.
 * The child sets up its environment, descriptors, user and folder in that order and then executes,
 * while the parent waits. Output goes to temporary files rather than pipes, so a child that writes
 * a lot cannot block while the parent waits for it. The files are read once the child has ended,
 * then removed.
 */
#include "tests/qt/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velk::qt_testing {
namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The child's environment: the test's own, with the window system chosen.
void chooseWindowSystem(WindowSystem windowSystem) {
    // Dropped in every case, so that a test started from a Wayland desktop does not hand that
    // desktop to the child.
    unsetenv("WAYLAND_DISPLAY");
    switch (windowSystem) {
        case WindowSystem::None:
            unsetenv("DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            break;
        case WindowSystem::Unreachable:
            setenv("DISPLAY", ":65534", 1);
            unsetenv("QT_QPA_PLATFORM");
            break;
        case WindowSystem::Offscreen: setenv("QT_QPA_PLATFORM", "offscreen", 1); break;
    }
}

}  // namespace

const char* nameOf(WindowSystem windowSystem) {
    switch (windowSystem) {
        case WindowSystem::None: return "NoWindowSystem";
        case WindowSystem::Unreachable: return "UnreachableDisplay";
        case WindowSystem::Offscreen: return "Offscreen";
    }
    return "";
}

void PrintTo(WindowSystem windowSystem, std::ostream* out) {
    *out << nameOf(windowSystem);
}

std::string ProgramRun::told() const {
    return (exited ? "exited with " + std::to_string(status) : std::string("was killed")) + "; stdout: [" + out +
           "] stderr: [" + errors + "]";
}

ProgramRun runProgram(const std::vector<std::string>& arguments, WindowSystem windowSystem, const std::string& folder,
                      uid_t user, int seconds) {
    char outPath[] = "/tmp/velk-run-out-XXXXXX";
    char errorsPath[] = "/tmp/velk-run-errors-XXXXXX";
    const int out = mkstemp(outPath);
    const int errors = mkstemp(errorsPath);
    ProgramRun run;
    // The untouched result has exited false and status -1, so it reads like a killed run.
    if (out < 0 || errors < 0) return run;
    const std::string limit = std::to_string(seconds);
    std::vector<const char*> argv = {"timeout", "-s", "KILL", limit.c_str(), VELK_SETUP_PATH};
    // argv only borrows these strings; limit and arguments must live until the exec.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        chooseWindowSystem(windowSystem);
        const int nothing = open("/dev/null", O_RDONLY);
        // Redirected before the change of user: mkstemp makes files only their owner may open, but
        // descriptors already open keep working.
        if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(out, 1) < 0 || dup2(errors, 2) < 0) _exit(127);
        // Groups go first and the user last, since a process that has given up root may no longer
        // change its groups.
        if (user != kThisUser && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) _exit(127);
        if (chdir(folder.c_str()) != 0) _exit(127);
        execvp("timeout", const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    close(out);
    close(errors);
    run.out = contentOf(outPath);
    run.errors = contentOf(errorsPath);
    unlink(outPath);
    unlink(errorsPath);
    // timeout(1) answers 137 for a program that it had to kill.
    run.exited = waited && WIFEXITED(status) && WEXITSTATUS(status) != 137;
    // An exit with 2 gives exited true and status 2; a 137 gives false and -1.
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace velk::qt_testing
