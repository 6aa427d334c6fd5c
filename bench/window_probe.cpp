// Starts a program on the current X display and watches it from outside, the
// way a user would see it: when its window first shows one of the upper blue
// bands at a given pixel, what memory it holds then, and how long a press of
// Enter takes until the next window (a message box) appears.
//
//   window_probe paint   X Y SETTLE_MS -- PROGRAM ARGS...
//   window_probe install X Y -- PROGRAM ARGS...
//
// paint prints "first_paint_ms=... vmhwm_kib=... vmrss_kib=..."; install
// prints "install_ms=...". The program is killed afterwards either way.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "window_probe: %s\n", what);
    std::exit(2);
}

long statusField(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

class Probe {
public:
    Probe() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) fail("no X display");
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows may vanish while looked at
    }
    ~Probe() { XCloseDisplay(display_); }

    pid_t start(char** argv) {
        const pid_t child = fork();
        if (child == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        if (child < 0) fail("cannot start the program");
        child_ = child;
        return child;
    }

    void stop() {
        if (child_ <= 0) return;
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }

    // The mapped top-level window that first shows pure blue of at least half
    // strength at (x, y): the bands, not the black behind them.
    Window waitForBands(int x, int y, double timeoutMs) {
        const Clock::time_point start = Clock::now();
        while (millisecondsSince(start) < timeoutMs) {
            takeEvents();
            for (Window window : mapped_)
                if (isBand(pixelAt(window, x, y))) return window;
            exitedEarly();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        fail("no window showed the pixel in time");
    }

    // A top-level window other than `besides`, mapped from now on.
    void waitForNewWindow(Window besides, double timeoutMs) {
        const Clock::time_point start = Clock::now();
        const std::set<Window> before = mapped_;
        while (millisecondsSince(start) < timeoutMs) {
            XEvent event;
            XNextEventWithTimeout(event);
            if (event.type == MapNotify && event.xmap.window != besides && !before.count(event.xmap.window)) return;
            exitedEarly();
        }
        fail("no second window appeared in time");
    }

    void pressEnter(Window window) {
        XRaiseWindow(display_, window);
        XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the focus arrive
        takeEvents();
        const KeyCode enter = XKeysymToKeycode(display_, XK_Return);
        XTestFakeKeyEvent(display_, enter, True, CurrentTime);
        XTestFakeKeyEvent(display_, enter, False, CurrentTime);
        XFlush(display_);
    }

private:
    void exitedEarly() {
        int status = 0;
        if (child_ > 0 && waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            fail("the program ended before it was measured");
        }
    }

    void takeEvents() {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            note(event);
        }
    }

    // Sleeps in the X connection, not in a timer: a probe that polls in short
    // sleeps takes CPU time beside the program it measures, and an install
    // through the window would pay for the observer.
    void XNextEventWithTimeout(XEvent& event) {
        event.type = 0;
        if (!XPending(display_)) {
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, 50);
            if (!XPending(display_)) return;
        }
        XNextEvent(display_, &event);
        note(event);
    }

    void note(const XEvent& event) {
        if (event.type == MapNotify && !event.xmap.override_redirect) mapped_.insert(event.xmap.window);
        if (event.type == UnmapNotify) mapped_.erase(event.xunmap.window);
        if (event.type == DestroyNotify) mapped_.erase(event.xdestroywindow.window);
    }

    static bool isBand(unsigned long pixel) { return (pixel & 0xFFFF00) == 0 && (pixel & 0xFF) >= 0x80; }

    unsigned long pixelAt(Window window, int x, int y) {
        XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return ~0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    Display* display_;
    Window root_;
    pid_t child_ = -1;
    std::set<Window> mapped_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv + 1, argv + argc);
    std::size_t separator = 0;
    while (separator < args.size() && std::strcmp(args[separator], "--") != 0) ++separator;
    if (separator + 1 >= args.size() || separator < 3)
        fail("usage: window_probe paint|install X Y [SETTLE_MS] -- PROGRAM...");
    const std::string mode = args[0];
    const int x = std::atoi(args[1]);
    const int y = std::atoi(args[2]);
    std::vector<char*> program(args.begin() + static_cast<long>(separator) + 1, args.end());
    program.push_back(nullptr);

    Probe probe;
    const Clock::time_point started = Clock::now();
    const pid_t child = probe.start(program.data());
    const Window window = probe.waitForBands(x, y, 60000);
    if (mode == "paint") {
        const double painted = millisecondsSince(started);
        const int settle = separator > 3 ? std::atoi(args[3]) : 500;
        std::this_thread::sleep_for(std::chrono::milliseconds(settle));
        const long hwm = statusField(child, "VmHWM");
        const long rss = statusField(child, "VmRSS");
        probe.stop();
        std::printf("first_paint_ms=%.2f vmhwm_kib=%ld vmrss_kib=%ld\n", painted, hwm, rss);
        return 0;
    }
    if (mode == "install") {
        probe.pressEnter(window);
        const Clock::time_point pressed = Clock::now();
        probe.waitForNewWindow(window, 600000);
        const double installed = millisecondsSince(pressed);
        probe.stop();
        std::printf("install_ms=%.2f\n", installed);
        return 0;
    }
    fail("mode is paint or install");
}
