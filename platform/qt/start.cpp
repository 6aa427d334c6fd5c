#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/linux/linux_file_system.h"
#include "platform/qt/access_key_style.h"
#include "platform/qt/display_guard.h"
#include "platform/qt/form1_program.h"
#include "platform/qt/window_icon.h"
#include "platform/start.h"

namespace velk {
namespace {

// The status of a command line that cannot be used, as command-line tools
// have it; no ending of the window has it.
constexpr int kUsageStatus = 2;

[[noreturn]] void refuseCommandLine(const char* program, const std::string& why) {
    std::fprintf(stderr,
                 "%s: %s\n"
                 "usage: %s [PATH/velk.exe]\n"
                 "Start it in the folder that holds the new velk.exe, or give that file: "
                 "\"Open With\" on it in a file manager does so.\n",
                 program, why.c_str(), program);
    std::fflush(stderr);
    std::_Exit(kUsageStatus);
}

bool isNewProgramName(const std::string& name) {
    const std::string expected = "velk.exe";
    if (name.size() != expected.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != expected[i]) return false;
    }
    return true;
}

// A file manager's "Open With" names the new velk.exe, but starts the program
// in a folder of its own choosing (the home folder): its folder is the start
// folder, as if the program had been started there. What remains of the
// command line once the toolkit has taken its own options.
void takeStartFolder(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "velk-setup";
    if (argc <= 1) return;
    if (argc > 2) refuseCommandLine(program, "more than one argument");
    const std::string file = argv[1];
    const std::size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (!isNewProgramName(name)) refuseCommandLine(program, "'" + file + "' is not a file named velk.exe");
    if (slash == std::string::npos) return;
    const std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    if (chdir(folder.c_str()) != 0) refuseCommandLine(program, "cannot open the folder '" + folder + "'");
}

}  // namespace

int startForms(int argc, char** argv, const FormLayout& layout) {
    std::unique_ptr<QApplication> application;
    {
        const qt::DisplayGuard guard(argc > 0 ? argv[0] : "velk-setup");
        application = std::make_unique<QApplication>(argc, argv);
    }
    takeStartFolder(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));
    // Names the installed desktop entry, whose icon the desktop shows for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("velk-setup"));
    QApplication::setStyle(new qt::AccessKeyStyle);
    QApplication::setWindowIcon(qt::programIcon());
    LinuxFileSystem files;
    // From the start, so that what becomes of the folder's name before the
    // first press changes nothing; a failure here is met again at that press.
    static_cast<void>(files.holdStartFolder());
    qt::Form1Program program(layout, files);
    program.start();
    return QApplication::exec();
}

}  // namespace velk
