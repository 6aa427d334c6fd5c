#pragma once
#include <QKeySequence>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/form1_program.h"

namespace velk::qt_testing {

// The offscreen screen a child's window opens on.
struct ScreenSetup {
    int width = 640;
    int height = 480;
    int logicalDpi = 96;
    bool frameMargins = true;
    bool highDpiScaling = true;  // off: the dpi becomes the window's own, not a scale factor
};

// What the child program said and how it ended.
struct ChildOutcome {
    std::vector<std::string> lines;
    bool exitedNormally = false;
    int exitCode = -1;
    int signal = 0;

    // Ended through the program's own end with that outcome's exit status,
    // not by the scenario running out.
    bool endedAs(Outcome outcome) const;
    bool returned() const;
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
};

// The child's side: the real program's window, and a way to tell the parent.
class Scene {
public:
    explicit Scene(qt::Form1Program& program) : program_(program) {}

    qt::Form1Program& program() { return program_; }
    qt::Form1Window& window() { return program_.window(); }

    void report(const std::string& line);
    // Load and the first showing, then waits until the window is active.
    void start();
    // A key through the window system, then settle().
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Until what the events so far started has happened: the posted events
    // handled (repaints among them) and no button held down for an access
    // key's delayed click. Reports a button that stays down.
    void settle();
    // Saves what the window system shows of the window (logical pixels).
    void grabScreenTo(const std::string& path);
    // Saves the window as it paints itself, in device pixels.
    void grabPaintTo(const std::string& path);
    // Called while the first message box shows, before it is dismissed.
    std::function<void()> whileFirstBoxShows;

private:
    qt::Form1Program& program_;
};

// Runs the scenario in a child process with a window of its own, working
// in startFolder; message boxes are reported and dismissed with Enter.
// The program's end() really ends the child.
ChildOutcome runInWindow(const ScreenSetup& screen, const std::string& startFolder,
                         const std::function<void(Scene&)>& scenario);

std::string describeBoxLine(const std::string& title, const std::string& text);

}  // namespace velk::qt_testing
