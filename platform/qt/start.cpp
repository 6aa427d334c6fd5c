#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/linux/linux_file_system.h"
#include "platform/linux/record_file.h"
#include "platform/linux/recorded_file_system.h"
#include "platform/qt/access_key_style.h"
#include "platform/qt/command_line.h"
#include "platform/qt/display_guard.h"
#include "platform/qt/form1_program.h"
#include "platform/qt/named_new_file.h"
#include "platform/qt/window_icon.h"
#include "platform/start.h"

namespace velk {

// The command line is the program's alone, read before the toolkit starts:
// a refused one ends the program with its status whether or not a window
// system is there, and the toolkit, given the program's name alone, has no
// option of its own to take.
int startForms(int argc, char** argv, const FormLayout& layout) {
    const char* program = qt::programName(argc, argv);
    const qt::CommandLine line = qt::readCommandLine(argc, argv);
    switch (line.asks) {
        case qt::CommandLine::Asks::Window: break;
        case qt::CommandLine::Asks::Help: std::fputs(qt::helpText(program).c_str(), stdout); return 0;
        case qt::CommandLine::Asks::Version: std::puts("velk-setup " VELK_PACKAGE_VERSION); return 0;
        case qt::CommandLine::Asks::WrongUsage: qt::refuseCommandLine(program, line.wrong);
    }
    // Before anything else of the run, so that it tells all of it.
    LinuxRecordFile record;
    LinuxFileSystem files;
    // From the start, so that what becomes of the names before the first
    // press changes nothing. A named new file is the one file installed, or
    // ends the program here; a start folder that cannot be held is met again
    // at that press.
    if (line.newFile) {
        qt::holdNamedNewFile(program, files, *line.newFile);
    } else {
        static_cast<void>(files.holdStartFolder());
    }

    std::string name = program;
    int toolkitArgc = 1;
    char* toolkitArgv[] = {name.data(), nullptr};
    std::unique_ptr<QApplication> application;
    {
        const qt::DisplayGuard guard(program);
        application = std::make_unique<QApplication>(toolkitArgc, toolkitArgv);
    }
    QApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));
    // Names the installed desktop entry, whose icon the desktop shows for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("velk-setup"));
    QApplication::setStyle(new qt::AccessKeyStyle);
    QApplication::setWindowIcon(qt::programIcon());
    // Each call of the file system told in the record, with errno's text.
    RecordedFileSystem recorded(files, record);
    qt::Form1Program form1(layout, recorded);
    form1.forms().record = &record;
    form1.start();
    return QApplication::exec();
}

}  // namespace velk
