#include "platform/qt/named_new_file.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/upgrade_texts.h"
#include "platform/outcome.h"
#include "platform/qt/command_line.h"
#include "platform/qt/display_guard.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_icon.h"

namespace velk::qt {
namespace {

using NewFile = LinuxFileSystem::NewFile;

// Each reason reads after the file's path.
std::string whyRefused(const LinuxFileSystem::NewFileHold& hold) {
    const std::string error = std::strerror(hold.error);
    switch (hold.answer) {
        case NewFile::Taken: break;
        case NewFile::FolderUnopenable: return "is in a folder that cannot be opened (" + error + ")";
        case NewFile::Missing: return "does not exist";
        case NewFile::Link: return "is a link, which the installer does not follow";
        case NewFile::Folder: return "is a folder";
        case NewFile::NotRegular: return "is not a regular file";
        case NewFile::Unopenable: return "cannot be opened (" + error + ")";
        case NewFile::OthersFile: return "belongs to another user, in a folder where others may add files";
        case NewFile::SecondName:
            return "has a second name (a hard link) and is not its folder owner's own, in a folder only that owner "
                   "writes";
    }
    return "cannot be taken";
}

// Qt's platforms that draw for no one: a box there would wait for ever.
bool showsWindows() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A desktop's "Open With" starts the installer with no terminal to read: the
// refusal shows where the user looks, and the program ends once it has been
// read. Without a window system, standard error has said it all.
void showRefusal(const char* program, const std::string& path, const std::string& why) {
    std::string name = program;
    int argc = 1;
    char* argv[] = {name.data(), nullptr};
    std::unique_ptr<QApplication> application;
    {
        const DisplayGuard guard(program, Outcome::RefusedCommandLine);
        application = std::make_unique<QApplication>(argc, argv);
    }
    if (!showsWindows()) return;
    QGuiApplication::setDesktopFileName(QStringLiteral("velk-setup"));
    QApplication::setWindowIcon(programIcon());
    QMessageBox box;
    box.setWindowTitle(toQString(kApplicationTitle));
    box.setTextFormat(Qt::PlainText);
    box.setText(toQString("\"" + path + "\" " + why +
                          ".\n\nThe installer takes the new version's velk.exe: choose \"Upgrade Velk\" under \"Open "
                          "With\" on that file, or start the installer in the folder that holds it."));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

[[noreturn]] void refuseNewFile(const char* program, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "%s: '%s' %s\n%s", program, path.c_str(), why.c_str(), usageText(program).c_str());
    std::fflush(stderr);
    showRefusal(program, path, why);
    std::_Exit(posixExitStatusOf(Outcome::RefusedCommandLine));
}

// A disk that keeps no case (vfat) may show the name in another.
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

}  // namespace

// The name is opened as given, in whatever case: that is the file the user
// chose, whatever else its folder holds.
void holdNamedNewFile(const char* program, LinuxFileSystem& files, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!isNewProgramName(name)) refuseNewFile(program, path, "is not a file named velk.exe");
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const LinuxFileSystem::NewFileHold hold = files.holdNewFile(folder, name);
    if (hold.answer != NewFile::Taken) refuseNewFile(program, path, whyRefused(hold));
}

}  // namespace velk::qt
