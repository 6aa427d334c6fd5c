#include <QApplication>
#include <memory>

#include "platform/posix/posix_file_system.h"
#include "platform/qt/access_key_style.h"
#include "platform/qt/display_guard.h"
#include "platform/qt/form1_program.h"
#include "platform/qt/window_icon.h"
#include "platform/start.h"

namespace velk {

int startForms(int argc, char** argv, const FormLayout& layout) {
    std::unique_ptr<QApplication> application;
    {
        const DisplayGuard guard(argc > 0 ? argv[0] : "velk-setup");
        application = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));
    // Names the installed desktop entry, whose icon the desktop shows for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("velk-setup"));
    QApplication::setStyle(new AccessKeyStyle);
    QApplication::setWindowIcon(programIcon());
    PosixFileSystem files;
    // From the start, so that what becomes of the folder's name before the
    // first press changes nothing; a failure here is met again at that press.
    static_cast<void>(files.holdStartFolder());
    Form1Program program(layout, files);
    program.start();
    return QApplication::exec();
}

}  // namespace velk
