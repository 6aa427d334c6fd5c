/*
 * Runs a test scenario against the real Form1Program in a forked child on Qt's offscreen platform,
 * and brings back what it said. runInWindow() opens a pipe and forks; the child sets up its
 * environment, application and window, then runs the scenario, while the parent reads until the
 * pipe closes, splits the text into lines and reaps the child. The scenario and the message box
 * watcher both report through the descriptor in reportFd. The last line and the exit code together
 * tell a scenario that ran out from a program that ended itself.
 */
#include "tests/qt/window_child.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "app/form1_layout.h"
#include "platform/linux/linux_file_system.h"
#include "platform/qt/access_key_style.h"
#include "platform/qt/program_end.h"

namespace velk::qt_testing {
namespace {

constexpr const char* kReturnedMarker = "scenario returned";
constexpr int kReturnedCode = 42;
constexpr unsigned kChildSeconds = 30;  // a child stuck in a box must not hang the test

// Write end of the pipe, set in the child only; in the parent it stays -1, so a write there fails
// and the line is dropped.
int reportFd = -1;

void writeLine(const std::string& line) {
    const std::string data = line + "\n";
    // write() may take only part of the data, so the loop goes on from where it stopped.
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(reportFd, data.data() + done, data.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string modalityName(Qt::WindowModality modality) {
    switch (modality) {
        case Qt::NonModal: return "none";
        case Qt::WindowModal: return "window";
        case Qt::ApplicationModal: return "application";
    }
    return "?";
}

// Reports every message box once, then presses Enter on it.
class BoxWatcher : public QObject {
public:
    BoxWatcher(Scene& scene) : scene_(scene) {
        // A message box run with exec() has its own event loop, in which this timer still fires,
        // so look() works while the code that opened the box is waiting.
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(10);
    }

private:
    void look() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible() || seen_.count(box) != 0) continue;
            // Marked before anything else: the hook below may process events and so enter look()
            // again, which must then skip this box.
            seen_.insert(box);
            report(*box);
            if (seen_.size() == 1 && scene_.whileFirstBoxShows) scene_.whileFirstBoxShows();
            // The hook may have closed the box itself.
            if (!box->isVisible()) continue;
            scene_.report("dismiss");
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        }
    }

    void report(QMessageBox& box) {
        std::string buttons;
        for (QAbstractButton* button : box.buttons())
            buttons += (buttons.empty() ? "" : ",") + button->text().remove('&').toStdString();
        // A custom pixmap leaves icon() at NoIcon, so both must be checked.
        const bool noIcon = box.icon() == QMessageBox::NoIcon && box.iconPixmap().isNull();
        scene_.report(describeBoxLine(box.windowTitle().toStdString(), box.text().toStdString()));
        scene_.report("box-details icon=" + std::string(noIcon ? "none" : "some") + " buttons=" + buttons +
                      " modality=" + modalityName(box.windowModality()) +
                      " owner=" + std::string(box.parentWidget() == &scene_.window() ? "window" : "other"));
    }

    Scene& scene_;
    QTimer timer_;
    std::set<QMessageBox*> seen_;
};

std::string writeScreenConfig(const ScreenSetup& screen) {
    // The process id keeps children that run at the same time from sharing a file.
    const std::string path = "/tmp/velk-qt-screen-" + std::to_string(getpid()) + ".json";
    std::ofstream out(path);
    out << "{\"windowFrameMargins\": " << (screen.frameMargins ? "true" : "false")
        << ", \"screens\": [{\"name\": \"velk\", \"x\": 0, \"y\": 0, \"width\": " << screen.width
        << ", \"height\": " << screen.height << ", \"logicalDpi\": " << screen.logicalDpi
        << ", \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
    return path;
}

[[noreturn]] void runChild(const ScreenSetup& screen, const std::string& startFolder,
                           const std::function<void(Scene&)>& scenario) {
    // SIGALRM kills a child that hangs; the parent then sees a signal and no normal exit.
    alarm(kChildSeconds);
    const std::string config = writeScreenConfig(screen);
    // Qt reads these variables while QApplication is constructed, so they must be set before it.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", screen.highDpiScaling ? "1" : "0", 1);
    // Scale factors inherited from the caller's environment would change the sizes the scenario
    // measures.
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    if (chdir(startFolder.c_str()) != 0) std::_Exit(3);

    int argc = 1;
    char name[] = "velk-qt-tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    std::remove(config.c_str());
    QApplication::setStyle(new qt::AccessKeyStyle);
    LinuxFileSystem files;
    qt::Form1Program program(kForm1, files);
    Scene scene(program);
    BoxWatcher watcher(scene);
    scenario(scene);
    writeLine(kReturnedMarker);
    // _Exit() skips destructors and exit handlers, among them those inherited from the test
    // process, and does not flush stdio, hence the flush by hand.
    std::fflush(nullptr);
    std::_Exit(kReturnedCode);
}

}  // namespace

bool ChildOutcome::endedAs(Outcome outcome) const {
    // returned() is ruled out as well, in case an outcome's status equals kReturnedCode.
    return exitedNormally && exitCode == posixExitStatusOf(outcome) && !returned();
}

bool ChildOutcome::returned() const {
    return exitedNormally && exitCode == kReturnedCode && !lines.empty() && lines.back() == kReturnedMarker;
}

std::vector<std::string> ChildOutcome::linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

std::string describeBoxLine(const std::string& title, const std::string& text) {
    // A text with a newline in it reaches the parent as several lines, and only the first begins
    // with "box [".
    return "box [" + title + "] " + text;
}

void Scene::report(const std::string& line) {
    writeLine(line);
}

void Scene::start() {
    program_.start();
    if (!QTest::qWaitForWindowActive(&window())) report("window never became active");
}

void Scene::press(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window().windowHandle(), static_cast<Qt::Key>(key), modifiers);
    settle();
}

void Scene::settle() {
    constexpr int kDeadlineMs = 5000;
    auto pressedButton = [this]() -> QAbstractButton* {
        for (QAbstractButton* button : window().findChildren<QAbstractButton*>())
            if (button->isDown()) return button;
        return nullptr;
    };
    // Posted events first: what they start (a repaint, a click) is then
    // under way, and a click shows as its button held down until it fires.
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions alone, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!QTest::qWaitFor([&] { return pressedButton() == nullptr; }, kDeadlineMs))
        report("settle: " + pressedButton()->objectName().toStdString() + " stayed down");
    // The click that released the button may have posted events of its own.
    QCoreApplication::processEvents();
}

void Scene::grabScreenTo(const std::string& path) {
    const QPixmap shot = window().screen()->grabWindow(window().winId());
    if (!shot.save(QString::fromStdString(path), "PNG")) report("grab failed");
}

void Scene::grabPaintTo(const std::string& path) {
    const QPixmap shot = window().grab();
    if (!shot.save(QString::fromStdString(path), "PNG")) report("grab failed");
}

ChildOutcome runInWindow(const ScreenSetup& screen, const std::string& startFolder,
                         const std::function<void(Scene&)>& scenario) {
    // Output still buffered would be copied by fork() and written by both processes.
    std::fflush(nullptr);
    int fds[2];
    ChildOutcome outcome;
    if (pipe(fds) != 0) return outcome;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        reportFd = fds[1];
        runChild(screen, startFolder, scenario);
    }
    // While the parent holds a write end open, read() never reports the end of the data.
    close(fds[1]);
    std::string pending;
    char buffer[4096];
    // Reading comes before waitpid(): a child that filled the pipe would block in write() and
    // never exit.
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) pending.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    std::size_t begin = 0;
    // Only text closed by a newline counts: "a\nb\nc" gives "a" and "b".
    for (std::size_t end; (end = pending.find('\n', begin)) != std::string::npos; begin = end + 1)
        outcome.lines.push_back(pending.substr(begin, end - begin));
    int status = 0;
    // After a failed fork() child is -1, which waitpid() would take as "any child".
    if (child > 0 && waitpid(child, &status, 0) == child) {
        outcome.exitedNormally = WIFEXITED(status);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return outcome;
}

}  // namespace velk::qt_testing
