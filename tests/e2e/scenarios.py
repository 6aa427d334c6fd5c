#!/usr/bin/env python3
"""End-to-end scenarios: one installer, started for real on a private display,
driven by keys like a user would, judged by its windows and the files it leaves."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop
from exit_statuses import seen_by_parent
from programs import LinuxProgram, WineProgram
import screen_reader

NEW = b"new velk program\n"
OLD = b"old velk program\n"
MAIN_TITLE = "Upgrade Velk"


class Failed(Exception):
    pass


class Skipped(Exception):
    """A scenario that cannot run here, and why."""


# What CTest counts as a skip (SKIP_RETURN_CODE), as automake's tests do.
SKIP_STATUS = 77


def check(condition, message):
    if not condition:
        raise Failed(message)


class Run:
    """A start folder beside the new program, an installation holding the old one."""

    def __init__(self, desktop, program):
        self.desktop, self.program = desktop, program
        self.root = tempfile.mkdtemp(prefix="velk-e2e-")
        self.start_folder = os.path.join(self.root, "start")
        self.install = os.path.join(self.root, "Velk")
        os.makedirs(self.start_folder)
        os.makedirs(self.install)
        write(os.path.join(self.start_folder, "velk.exe"), NEW)
        write(os.path.join(self.install, "velk.exe"), OLD)
        # Beside the run's folders, not among them: some scenarios look at
        # everything there.
        self.records_home = tempfile.mkdtemp(prefix="velk-e2e-state-")
        program.keep_records_in(self.records_home)
        self.records_before = program.records()
        self.process = None
        self.window = None
        self.log = None
        self.log_start = 0
        self.shots = self.root  # main() gives each run a folder of its own

    def screenshot(self, name):
        """The screen as a file in this run's folder of screenshots."""
        path = os.path.join(self.shots, name)
        self.desktop.screenshot(path)
        return path

    def wait_for_shot(self, name, looks_right, timeout=15):
        """Screenshots until one looks right (the window drawn, as the window
        system shows it some time after the program has drawn): the last one."""
        deadline = time.time() + timeout
        while True:
            shot = self.screenshot(name)
            if looks_right(shot) or time.time() >= deadline:
                return shot
            time.sleep(0.1)

    def start(self, folder=None, arguments=(), display=True):
        """Starts the program in `folder` (the start folder unless given)."""
        # The program's own output goes beside the screenshots: when its window
        # never comes, that is all there is to tell why.
        if self.log:
            self.log.close()
        self.log = open(os.path.join(self.shots, "program.log"), "ab")
        self.log_start = self.log.tell()
        self.process = self.program.start(self.desktop, folder or self.start_folder, self.log, arguments, display)

    def output(self):
        """What the program printed since it was last started."""
        self.log.flush()
        with open(self.log.name, "rb") as f:
            f.seek(self.log_start)
            return f.read().decode(errors="replace")

    def launch(self, folder=None, arguments=()):
        """Starts the program in `folder` (the start folder unless given), and
        waits for its window."""
        self.start(folder, arguments)
        title, self.window = self.desktop.wait_for_window([MAIN_TITLE], timeout=90)
        check(self.window, "the installer window did not appear")
        check(self.desktop.activate(self.window),
              f"the installer window did not take the focus: {self.desktop.last_seen}")

    def enter_folder(self, text):
        """From the focus on Install (at start) Tab twice reaches the folder box,
        which selects its whole text, so typing replaces it."""
        self.desktop.key("Tab", "Tab")
        self.desktop.type_text(text)

    def expect_box(self, title, timeout=30):
        seen, box = self.desktop.wait_for_window(["Setup", "Error"], timeout=timeout)
        check(seen == title, f"expected a box titled {title!r}, saw {seen!r}")
        return box

    def dismiss(self, box):
        check(self.desktop.activate(box), f"the message box did not take the focus: {self.desktop.last_seen}")
        self.desktop.key("Return")

    def expect_end(self, ending, timeout=20):
        """The program ends, and its exit status tells how."""
        try:
            status = self.process.wait(timeout=timeout)
        except Exception:
            raise Failed("the program did not end")
        expected = seen_by_parent(self.program.name, ending)
        check(status == expected, f"the program ended with status {status}, not {expected} for {ending}")

    def expect_running(self):
        """The program took in the keys so far and is still there: had the last
        one ended it, it would not have answered."""
        answered = self.desktop.caught_up(self.window)
        check(self.process.poll() is None, "the program ended, but should wait for a new folder")
        check(answered, "the program neither ended nor answered its window")

    def installed(self):
        return read(os.path.join(self.install, "velk.exe"))

    def names_in_install(self):
        return sorted(os.listdir(self.install))

    def state(self):
        """What the program and the screen were doing, for a failure's report."""
        if self.process is None:
            status = "the program was not started"
        elif self.process.poll() is None:
            status = f"the program (pid {self.process.pid}) was still running" + self.keep_stacks()
        else:
            status = f"the program had ended with status {self.process.returncode}"
        windows = ", ".join(f"{name!r}" for name in self.desktop.visible_window_names()) or "none"
        lines = [status, f"visible windows: {windows}"] + self.desktop.troubles()
        if self.process is not None:
            tree = os.path.join(self.shots, "windows.txt")
            self.desktop.keep_window_tree(tree, self.process.pid)
            lines.append(f"the display's windows are in {tree}")
        if self.log:
            self.log.flush()
            with open(self.log.name, "rb") as f:
                output = f.read().decode(errors="replace").splitlines()
            lines += [f"its last output: {line}" for line in output[-5:]] or ["it printed nothing"]
        return lines

    def keep_stacks(self):
        """Where a program that hangs is waiting: its threads' stacks, in a file
        beside the screenshots, where a debugger is at hand."""
        if not shutil.which("gdb"):
            return ""
        path = os.path.join(self.shots, "program-stacks.txt")
        with open(path, "w") as out:
            subprocess.run(["gdb", "-p", str(self.process.pid), "-batch", "-ex", "thread apply all bt"],
                           stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=60,
                           check=False)
        return f"; its stacks are in {path}"

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.log:
            self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.rmtree(self.records_home, ignore_errors=True)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def is_top_band(rgb):
    r, g, b = rgb
    return r <= 8 and g <= 8 and b >= 230


def expect_installed(run):
    """Enter in the folder box presses Install, which completes: the new program
    alone in the folder."""
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    run.expect_end("installed")
    check(run.installed() == NEW, f"velk.exe holds {run.installed()!r}, not the new program")
    check(run.names_in_install() == ["velk.exe"], f"the folder holds {run.names_in_install()}")


def install_with(run, trailing):
    run.launch()
    run.enter_folder(run.program.folder_text(run.install, trailing))
    expect_installed(run)


def scenario_install_trailing_separator(run):
    install_with(run, trailing=True)


def scenario_install_without_separator(run):
    install_with(run, trailing=False)


def scenario_install_non_ascii_folder(run):
    """A folder and a start folder named outside ASCII, typed into the box:
    each is taken whole, with no narrow path or lossy conversion on the way,
    so the new program is read from that start folder and lands in that
    folder alone, and nothing is made beside them."""
    folder = os.path.join(run.root, "Prögramme Vélk ß")
    start = os.path.join(run.root, "Stårt ü")
    os.makedirs(folder)
    os.makedirs(start)
    write(os.path.join(folder, "velk.exe"), OLD)
    os.rename(os.path.join(run.start_folder, "velk.exe"), os.path.join(start, "velk.exe"))
    before = sorted(os.listdir(run.root))
    run.start_folder = start
    run.launch()
    run.enter_folder(run.program.folder_text(folder))
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    run.expect_end("installed")
    check(read(os.path.join(folder, "velk.exe")) == NEW, "the folder's velk.exe is not the new program")
    check(sorted(os.listdir(folder)) == ["velk.exe"], f"the folder holds {sorted(os.listdir(folder))}")
    check(read(os.path.join(start, "velk.exe")) == NEW, "the new program in the start folder changed")
    check(run.installed() == OLD, "the folder of another name was written")
    check(sorted(os.listdir(run.root)) == before, f"beside the folders: {sorted(os.listdir(run.root))}")


def correct_the_folder(run):
    """After a folder error the window waits; the folder corrected, Install installs."""
    run.expect_running()
    check(run.installed() == OLD, "a folder error touched the installation")
    # Focus is back in the folder box: a full Tab cycle comes round to it again.
    run.desktop.activate(run.window)
    run.desktop.key("Tab", "Tab", "Tab")
    run.desktop.type_text(run.program.folder_text(run.install))
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    run.expect_end("installed")
    check(run.installed() == NEW, "the corrected folder did not get the new program")


def scenario_folder_error_then_corrected(run):
    run.launch()
    run.enter_folder(run.program.folder_text(os.path.join(run.root, "nowhere")))
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    correct_the_folder(run)


def expect_copy_failure(run):
    """Install into the folder ends in the copy-failure box, the old program kept alone."""
    run.launch()
    run.enter_folder(run.program.folder_text(run.install))
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Error"))
    run.expect_end("failed")
    check(run.installed() == OLD, "the old program was lost")
    check(run.names_in_install() == ["velk.exe"], f"the folder holds {run.names_in_install()}")


def scenario_missing_new_file(run):
    os.remove(os.path.join(run.start_folder, "velk.exe"))
    expect_copy_failure(run)


def scenario_no_window(run):
    """Without a display the window cannot open: the program ends at once,
    with the status of that ending, and touches no file."""
    run.start(display=False)
    run.expect_end("no window", timeout=60)
    if run.program.name == "windows":
        run.program.wait_for_server_end(run.desktop)
    check(run.installed() == OLD, "the old program was changed")
    check(run.names_in_install() == ["velk.exe"], f"the folder holds {run.names_in_install()}")


def scenario_enter_at_start_installs(run):
    """The focus starts on Install, so Enter alone installs into the folder shown,
    which does not exist here: the folder error, after which the window waits
    (where Cancel would have ended the program)."""
    run.launch()
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    run.expect_running()


def cancel_with(run, keys):
    run.launch()
    run.desktop.key(*keys)
    box = run.expect_box("Setup")
    check(run.process.poll() is None, "the program ended before the box was dismissed")
    run.dismiss(box)
    run.expect_end("cancelled")
    check(run.installed() == OLD, "Cancel touched the installation")


def scenario_cancel_by_escape(run):
    cancel_with(run, ["Tab", "Tab", "Escape"])  # from the folder box: Escape works wherever the focus is


def scenario_cancel_by_alt_c(run):
    cancel_with(run, ["alt+c"])


def scenario_cancel_by_enter_on_cancel(run):
    cancel_with(run, ["Tab", "Return"])  # Tab moves the focus from Install to Cancel


def scenario_close_window(run):
    run.launch()
    run.desktop.key("alt+F4")  # the window manager's close
    run.expect_end("cancelled")
    check(not run.desktop.windows_named("Setup"), "closing showed a message")
    check(run.installed() == OLD, "closing touched the installation")


# _MOTIF_WM_HINTS: flags, then functions and decorations, each with these bits.
MWM_FUNCTIONS, MWM_DECORATIONS = 0x1, 0x2
MWM_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 0x1, 0x8, 0x10
MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x20, 0x40


def scenario_no_minimise_or_maximise(run):
    """The layout asks for neither box: the window asks the window manager for
    neither (its Motif hints, which wine derives from Setup.exe's style), and
    openbox offers no maximising. Openbox offers minimising to every normal
    window whatever its hints say, so that action is not the program's to
    withhold."""
    run.launch()
    hints = run.desktop.motif_hints(run.window)
    check(len(hints) >= 3, f"the window has no Motif hints: {run.desktop.last_seen}")
    flags, functions, decorations = hints[:3]
    check(flags & MWM_FUNCTIONS and not functions & (MWM_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE),
          f"the window asks to be minimised or maximised: functions {functions:#x}")
    check(flags & MWM_DECORATIONS and not decorations & (MWM_ALL | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE),
          f"the window asks for a minimise or maximise box: decorations {decorations:#x}")
    actions = run.desktop.allowed_actions(run.window)
    check("_NET_WM_ACTION_CLOSE" in actions, f"the window cannot even be closed: {actions}")
    offered = [action for action in actions if "MAXIMIZE" in action]
    check(not offered, f"the window manager offers {offered}")


def scenario_gradient_on_screen(run):
    """The bands are on screen behind the window: blue at the top, darker below."""
    run.launch()
    x = run.desktop.width - 24  # right of every control
    shot = run.wait_for_shot("gradient.png", lambda shot: is_top_band(run.desktop.pixel(shot, x, 60)))
    top = run.desktop.pixel(shot, x, 60)
    middle = run.desktop.pixel(shot, x, run.desktop.height // 2)
    bottom = run.desktop.pixel(shot, x, run.desktop.height - 60)
    for name, (r, g, b) in (("top", top), ("middle", middle), ("bottom", bottom)):
        check(r <= 8 and g <= 8 and b >= 16, f"{name} pixel {(r, g, b)} is not a blue band")
    check(top[2] > middle[2] > bottom[2], f"blue does not darken downwards: {top}, {middle}, {bottom}")
    check(top[2] >= 230, f"the top band {top} is not near pure blue")
    keep = os.environ.get("VELK_E2E_SHOT")
    if keep:
        shutil.copy(shot, keep)


def shows_a_band(rgb):
    """A band of the gradient, down to the darkest that a client area reaches."""
    r, g, b = rgb
    return r <= 8 and g <= 8 and b >= 8


# Scaled desktops: the screen, the scaling that Qt takes from the environment,
# the Xft.dpi resource of the desktop, and the monitors that the screen is
# split into (the window's the first, made primary), where it is.
SCALED_SCREENS = [
    ((1920, 1080), {"QT_SCALE_FACTOR": "1.5"}, None, []),
    ((1920, 1080), {"QT_SCALE_FACTOR": "2"}, None, []),
    ((1920, 1080), {"QT_SCALE_FACTOR": "1.25"}, None, []),
    ((1920, 1080), {"QT_SCREEN_SCALE_FACTORS": "1.5"}, None, []),
    ((1024, 768), {"QT_SCALE_FACTOR": "1.5"}, None, []),
    ((1024, 768), {}, 120, []),
    ((1280, 1024), {}, 144, []),
    ((1920, 1080), {}, 192, []),
    ((1280, 800), {}, None, []),
    # 1001 wide at 2: Qt's logical monitor (501) times the scale is 1002.
    ((1921, 1080), {"QT_SCALE_FACTOR": "2"}, None, [(0, 0, 1001, 1080), (1001, 0, 920, 1080)]),
]
SCALE_SETTINGS = ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                  "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI")


def fills_the_screen(run, screen, settings, dpi, monitors):
    """What is amiss with the window on one scaled desktop: [] when its frame
    covers the screen (its first monitor) from its corner and the bands reach
    every edge of its client area."""
    width, height = screen
    name = "-".join([f"{width}x{height}"] + [f"{k}={v}" for k, v in settings.items()] +
                    ([f"dpi{dpi}"] if dpi else []) + [f"monitor{w}x{h}+{x}+{y}" for x, y, w, h in monitors])
    expected = monitors[0] if monitors else (0, 0, width, height)
    with Desktop(width, height) as desktop:
        for setting in SCALE_SETTINGS:
            desktop.env.pop(setting, None)
        desktop.env.update(settings)
        if dpi:
            desktop.set_resources(f"Xft.dpi: {dpi}\n")
        for i, monitor in enumerate(monitors):
            desktop.add_monitor(f"{'*' if i == 0 else ''}velk{i}", *monitor)
        scaled = Run(desktop, run.program)
        scaled.shots = run.shots
        try:
            scaled.launch()
            deadline = time.time() + 15
            outer = desktop.outer_geometry(scaled.window)
            while outer != expected and time.time() < deadline:
                time.sleep(0.05)
                outer = desktop.outer_geometry(scaled.window)
            if outer != expected:
                return [f"{name}: the frame is {outer[2]}x{outer[3]} at ({outer[0]},{outer[1]})"]
            x, y, client_width, client_height = client = desktop.geometry_of(scaled.window)
            right, bottom = x + client_width - 1, y + client_height - 1
            edges = {"top left": (x, y), "top right": (right, y), "bottom left": (x, bottom),
                     "bottom right": (right, bottom), "right middle": (right, y + client_height // 2)}
            shot = scaled.wait_for_shot(f"{name}.png", lambda shot: all(
                shows_a_band(desktop.pixel(shot, *at)) for at in edges.values()))
            bare = [f"{edge} {desktop.pixel(shot, *at)}" for edge, at in edges.items()
                    if not shows_a_band(desktop.pixel(shot, *at))]
            return [f"{name}: no band at the client's {', '.join(bare)} (client {client})"] if bare else []
        except Failed as failure:
            return [f"{name}: {failure}"]
        finally:
            scaled.close()


def scenario_fills_every_scaled_screen(run):
    """At every scale factor and Xft.dpi the outer window, the window manager's
    frame included, is the screen, from its corner, as at 1.0; the gradient
    reaches each edge of the client area."""
    misses = [miss for screen, settings, dpi, monitors in SCALED_SCREENS
              for miss in fills_the_screen(run, screen, settings, dpi, monitors)]
    check(not misses, "; ".join(misses))


def scenario_fifo_source(run):
    """A FIFO where the new program should be: a copy failure at once, not a wait."""
    source = os.path.join(run.start_folder, "velk.exe")
    os.remove(source)
    os.mkfifo(source)
    expect_copy_failure(run)


def scenario_link_as_new_file(run):
    """The new program beside the installer is a link to a file that only its
    owner may read: never read through it, the copy failure, the file nowhere
    in the folder."""
    secret = os.path.join(run.root, "secret")
    write(secret, b"nobody else's\n")
    os.chmod(secret, 0o600)
    source = os.path.join(run.start_folder, "velk.exe")
    os.remove(source)
    os.symlink(secret, source)
    expect_copy_failure(run)


def scenario_start_folder_renamed(run):
    """The start folder renamed after a first press: the second installs the new
    program from the folder held since the start, or fails as a copy, never a
    success that leaves the old program."""
    run.launch()
    run.enter_folder(run.program.folder_text(os.path.join(run.root, "nowhere")))
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    run.expect_running()
    os.rename(run.start_folder, run.start_folder + ".moved")
    run.desktop.activate(run.window)
    run.desktop.key("Tab", "Tab", "Tab")
    run.desktop.type_text(run.program.folder_text(run.install))
    run.desktop.key("Return")
    seen, box = run.desktop.wait_for_window(["Setup", "Error"], timeout=30)
    run.dismiss(box)
    run.expect_end("installed" if seen == "Setup" else "failed")
    check(run.installed() == (NEW if seen == "Setup" else OLD),
          f"the {seen!r} box, and velk.exe holds {run.installed()!r}")
    check(run.names_in_install() == ["velk.exe"], f"the folder holds {run.names_in_install()}")


def install_over_link(run, link_target):
    link = os.path.join(run.install, "velk.exe")
    os.remove(link)
    os.symlink(link_target, link)
    install_with(run, trailing=True)
    check(not os.path.islink(link), "velk.exe in the folder is still a link")


def scenario_link_to_new_file(run):
    """velk.exe in the folder links to the new program beside the installer: it
    becomes a file of its own, so the installation outlives the download."""
    install_over_link(run, os.path.join(run.start_folder, "velk.exe"))
    check(read(os.path.join(run.start_folder, "velk.exe")) == NEW, "the download changed")


def scenario_link_elsewhere(run):
    """velk.exe in the folder links to someone else's file: the link is replaced,
    the file it named is neither moved nor removed nor changed."""
    elsewhere = os.path.join(run.root, "elsewhere")
    write(elsewhere, b"someone else's file\n")
    install_over_link(run, elsewhere)
    check(read(elsewhere) == b"someone else's file\n", "the file the link named was touched")


def scenario_drive_alone(run):
    """`Z:` names the drive's working directory, the start folder: one folder for
    the removal and the copy, so the file stays and nothing lands in the root."""
    root_file = "/velk.exe"
    had_one = os.path.lexists(root_file)
    before = os.stat(os.path.join(run.start_folder, "velk.exe")).st_ino
    run.launch()
    run.enter_folder("Z:")
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    run.expect_end("installed")
    check(os.stat(os.path.join(run.start_folder, "velk.exe")).st_ino == before, "the start folder's file was replaced")
    check(os.path.lexists(root_file) == had_one, "a velk.exe appeared in the drive's root")
    check(run.installed() == OLD, "the installation was touched")


def scenario_trailing_blank(run):
    """Windows trims a trailing blank when it changes into the folder; the copy
    goes to that same folder."""
    run.launch()
    run.enter_folder(run.program.folder_text(run.install, trailing=False) + " ")
    expect_installed(run)


def scenario_device_name(run):
    """NUL is no folder: the folder error, and a second try installs."""
    run.launch()
    run.enter_folder("NUL")
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    correct_the_folder(run)


def launch_and_paste(run, text):
    """Typing tens of thousands of keys takes minutes: the text goes in through
    the clipboard instead. It is served before the program starts, so that
    wine's clipboard has taken note of it by the time the window shows, and
    the paste counts as done once the program has fetched the text."""
    with run.desktop.clipboard(text) as clipboard:
        served = run.desktop.clipboard_holds(text)
        check(served is True, f"the clipboard never held the text: it held {served!r}")
        before = clipboard.requests()
        run.launch()
        run.desktop.key("Tab", "Tab", "ctrl+v")
        check(clipboard.wait_for_requests(before + 1),
              f"the program never fetched the pasted text ({clipboard.requests() - before} requests)")
        check(run.desktop.caught_up(run.window), "the program did not take in the paste")


def install_with_long_text(run, length):
    """Backslashes after the folder name the same folder, however many."""
    text = run.program.folder_text(run.install)
    text += "\\" * (length - len(text))
    launch_and_paste(run, text)
    expect_installed(run)


def scenario_long_text_1100(run):
    install_with_long_text(run, 1100)


def scenario_long_text_32767(run):
    install_with_long_text(run, 32767)


def install_into_long_folder(run, length):
    """A real folder whose full path is as long as given: installed into, the
    window gone with the completion."""
    deep = os.path.join(run.root, "deep")
    while len(deep) < length:
        deep = os.path.join(deep, "d" * min(100, length - len(deep) - 1))
    os.makedirs(deep)
    write(os.path.join(deep, "velk.exe"), OLD)
    launch_and_paste(run, run.program.folder_text(deep))
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    run.expect_end("installed")
    check(read(os.path.join(deep, "velk.exe")) == NEW, "the deep folder did not get the new program")
    check(os.listdir(deep) == ["velk.exe"], f"the deep folder holds {os.listdir(deep)}")


def scenario_long_folder_255(run):
    install_into_long_folder(run, 255)


def scenario_long_folder_300(run):
    install_into_long_folder(run, 300)


def scenario_long_folder_1100(run):
    install_into_long_folder(run, 1100)


def scenario_keeps_its_size_when_shrunk(run):
    """Wine shrinks Setup.exe back to a stale size when a slow window manager reports
    the resizes of Load late; here the window system shrinks it on purpose, and the
    window takes its full size again, the bands still reaching the screen's edge."""
    run.launch()
    size = run.desktop.size_of(run.window)
    run.desktop.resize_from_outside(run.window, 400, 300)
    deadline = time.time() + 15
    while time.time() < deadline and run.desktop.size_of(run.window) != size:
        time.sleep(0.05)
    check(run.desktop.size_of(run.window) == size,
          f"the window stayed at {run.desktop.size_of(run.window)}, not {size}")
    top_right = (run.desktop.width - 24, 60)
    shot = run.wait_for_shot("regrown.png", lambda shot: is_top_band(run.desktop.pixel(shot, *top_right)))
    r, g, b = run.desktop.pixel(shot, *top_right)
    check(is_top_band((r, g, b)), f"the top right pixel {(r, g, b)} is not the top band")


# A new program of a GiB, so that the copy lasts long enough to act during it:
# a start and an end to tell it by, a hole between that costs nothing to write.
LARGE_SIZE = 1 << 30
LARGE_HEAD = b"large new velk program, head\n" * 1000
LARGE_TAIL = b"large new velk program, tail\n" * 1000


# Long enough to watch the window through, on an idle machine too: seconds of
# writing, the copy's 3 GiB removed with the run's folder.
LONG_SIZE = 3 << 30


def write_large_new(run, size=LARGE_SIZE):
    with open(os.path.join(run.start_folder, "velk.exe"), "wb") as f:
        f.write(LARGE_HEAD)
        f.truncate(size)
        f.seek(size - len(LARGE_TAIL))
        f.write(LARGE_TAIL)


def is_large_new(path, size=LARGE_SIZE):
    try:
        with open(path, "rb") as f:
            head = f.read(len(LARGE_HEAD))
            f.seek(size - len(LARGE_TAIL))
            tail = f.read()
        return os.path.getsize(path) == size and head == LARGE_HEAD and tail == LARGE_TAIL
    except OSError:
        return False


def copy_under_way(run):
    """Setup.exe's scratch copy has its name from the start; velk-setup's has
    none until it is complete, but the program holds it open in the folder as
    an unnamed file. Any other file of the folder that the program opens, such
    as the old velk.exe it compares with the new one before it opens the
    source, would tell of a copy that has not begun."""
    if os.path.exists(os.path.join(run.install, "velk.exe.setup-new")):
        return True
    if run.program.name != "linux":
        return False
    fds = f"/proc/{run.process.pid}/fd"
    try:
        names = os.listdir(fds)
    except OSError:
        return False
    return any(link.startswith(run.install + "/#") and link.endswith(" (deleted)")
               for link in (_link_of(os.path.join(fds, name)) for name in names))


def _link_of(fd):
    """Where an open file descriptor leads; empty once it has been closed (a
    program with a screen reader opens and closes some all the time)."""
    try:
        return os.readlink(fd)
    except OSError:
        return ""


def start_long_copy(run, size=LARGE_SIZE):
    write_large_new(run, size)
    run.launch()
    run.enter_folder(run.program.folder_text(run.install))
    run.desktop.key("Return")
    wait_for_copy(run)


def wait_for_copy(run):
    deadline = time.time() + 60
    while not copy_under_way(run):
        check(time.time() < deadline and run.process.poll() is None, "the copy never started")
        time.sleep(0.02)


def scenario_opened_with_the_new_file(run):
    """As a file manager's "Open With" starts it: in another folder, which holds
    a velk.exe of its own, given the path of the new one. That file's folder
    is the start folder, and that file is what gets installed."""
    elsewhere = os.path.join(run.root, "elsewhere")
    os.makedirs(elsewhere)
    write(os.path.join(elsewhere, "velk.exe"), b"not the new program\n")
    run.launch(elsewhere, [os.path.join(run.start_folder, "velk.exe")])
    run.enter_folder(run.program.folder_text(run.install))
    expect_installed(run)


def each_case(run, cases, play):
    """Each case on a fresh start folder and installation of its own, one
    after the other on the run's desktop: play(case_run, case). Every case
    runs; the failure names each case that failed, by its first item, with
    what its program and the screen were doing."""
    failed, report = 0, []
    for number, case in enumerate(cases, 1):
        again = Run(run.desktop, run.program)
        again.shots = os.path.join(run.shots, f"{number}-{case[0].replace(' ', '-')}")
        os.makedirs(again.shots, exist_ok=True)
        try:
            play(again, case)
        except Failed as failure:
            failed += 1
            report.append(f"{case[0]}: {failure}")
            try:
                again.screenshot("at-failure.png")
                report += [f"    {line}" for line in again.state()]
            except Exception as error:
                report.append(f"    no screenshot at the failure: {error}")
        finally:
            again.close()
    check(failed == 0, "\n  ".join([f"{failed} of {len(cases)} cases failed"] + report))


def scenario_opened_with_a_name_in_another_case(run):
    """The file named, its name in another case (as a vfat stick shows it, or as
    the user typed it), is the file installed: alone on a disk that keeps the
    case, and beside a velk.exe of another content."""
    def play(case_run, case):
        _, beside = case
        named = os.path.join(case_run.start_folder, "VELK.EXE")
        os.rename(os.path.join(case_run.start_folder, "velk.exe"), named)
        if beside is not None:
            write(os.path.join(case_run.start_folder, "velk.exe"), beside)
        case_run.launch(arguments=[named])
        case_run.enter_folder(case_run.program.folder_text(case_run.install))
        expect_installed(case_run)
        check(read(named) == NEW, "the named file changed")
    each_case(run, [("alone", None), ("beside another velk.exe", b"another program\n")], play)


def make_deep_folder(root, length):
    """A folder whose path is `length` characters long, made one name at a
    time, as the kernel takes no whole path of 4,096 bytes or more."""
    deep, at = root, os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    try:
        while len(deep) < length:
            name = "d" * min(200, length - len(deep) - 1)
            os.mkdir(name, dir_fd=at)
            inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=at)
            os.close(at)
            at, deep = inner, deep + "/" + name
        return deep, os.dup(at)
    finally:
        os.close(at)


def scenario_opened_with_a_5000_character_path(run):
    """"Open With" on a velk.exe that lies deeper than a whole path may be long:
    it is installed."""
    os.makedirs(os.path.join(run.root, "deep"))
    deep, at = make_deep_folder(os.path.join(run.root, "deep"), 5000 - len("/velk.exe"))
    try:
        with open(os.open("velk.exe", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=at), "wb") as f:
            f.write(NEW)
    finally:
        os.close(at)
    named = deep + "/velk.exe"
    check(len(named) == 5000, f"the path is {len(named)} characters long")
    run.launch(run.root, [named])
    run.enter_folder(run.program.folder_text(run.install))
    expect_installed(run)


# What a refused new file gets, on standard error and in the box.
REFUSAL_HINT = "usage: "


def expect_refusal_box(run, why, started=None):
    """The program started naming a file that it refuses: no installer window,
    but the refusal's box, and once that is dismissed the refused command
    line's status, the installation untouched. `started`, where given, runs
    while the box shows."""
    seen, box = run.desktop.wait_for_window([MAIN_TITLE, "Setup"], timeout=90)
    check(seen == "Setup", f"expected the refusal's box, saw {seen!r}")
    check(not run.desktop.windows_named(MAIN_TITLE), "the installer window opened as well")
    check(run.process.poll() is None, "the program ended before its box was dismissed")
    run.screenshot("refusal.png")
    if started:
        started()
    run.dismiss(box)
    run.expect_end("refused")
    said = run.output()
    check(why in said and REFUSAL_HINT in said, f"the program said {said!r}, not {why!r}")
    check(run.installed() == OLD, "the installation was touched")
    check(run.names_in_install() == ["velk.exe"], f"the folder holds {run.names_in_install()}")


def scenario_named_file_refused_shows_a_box(run):
    """Named on the command line, a file that is no velk.exe, none, a link, a
    folder or a FIFO: refused before any window, in a box as on standard
    error. A velk.exe made once the program has started changes nothing."""
    def missing_then_made(case_run):
        return lambda: write(os.path.join(case_run.start_folder, "velk.exe"), NEW)

    def link(case_run, path):
        os.remove(path)
        os.symlink(os.path.join(case_run.root, "elsewhere"), path)

    def folder(case_run, path):
        os.remove(path)
        os.mkdir(path)

    def fifo(case_run, path):
        os.remove(path)
        os.mkfifo(path)

    cases = [
        ("another file", "other.exe", None, "is not a file named velk.exe"),
        ("a second download's name", "velk (1).exe", None, "is not a file named velk.exe"),
        ("none there", "velk.exe", lambda r, p: os.remove(p), "does not exist"),
        ("a link", "velk.exe", link, "is a link"),
        ("a folder", "velk.exe", folder, "is a folder"),
        ("a FIFO", "velk.exe", fifo, "is not a regular file"),
    ]

    def play(case_run, case):
        _, name, lay, why = case
        path = os.path.join(case_run.start_folder, name)
        if name != "velk.exe":
            write(path, b"MZ another program\n")
        if lay:
            lay(case_run, path)
        case_run.start(case_run.root, [path])
        expect_refusal_box(case_run, f"'{path}' {why}", missing_then_made(case_run) if why == "does not exist" else None)
    each_case(run, cases, play)


def scenario_refused_file_opened_from_the_desktop(run):
    """The desktop opens a .exe that is no velk.exe with the installer, where
    it is the handler of the type: no terminal shows standard error, so the
    refusal shows in a box, and the program ends once it has been read."""
    home = os.path.join(run.root, "home")
    applications = os.path.join(home, ".local", "share", "applications")
    os.makedirs(applications)
    os.makedirs(os.path.join(home, ".config"))
    status_file = os.path.join(run.root, "status")
    # The desktop starts the installer itself; a wrapper keeps its status.
    wrapper = os.path.join(run.root, "velk-setup-wrapper")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\n"{run.program.exe}" "$@"\necho $? > "{status_file}"\n')
    os.chmod(wrapper, 0o755)
    with open(os.path.join(applications, "velk-setup-e2e.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Upgrade Velk\nExec=" + wrapper + " %f\n"
                "MimeType=application/x-ms-dos-executable;\nNoDisplay=true\n")
    with open(os.path.join(home, ".config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\napplication/x-ms-dos-executable=velk-setup-e2e.desktop\n")
    env = dict(run.desktop.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), LC_ALL="C.UTF-8")

    def play(case_run, case):
        name = case[0]
        path = os.path.join(case_run.root, name)
        write(path, b"MZ another program\n")
        if os.path.exists(status_file):
            os.remove(status_file)
        log = os.path.join(case_run.shots, "gio-open.log")
        with open(log, "ab") as output:
            opened = subprocess.run(["gio", "open", path], cwd=home, env=env, stdout=output,
                                    stderr=subprocess.STDOUT, timeout=60)
        check(opened.returncode == 0, f"gio open failed: {read(log)!r}")
        seen, box = case_run.desktop.wait_for_window([MAIN_TITLE, "Setup"], timeout=90)
        check(seen == "Setup", f"expected the refusal's box, saw {seen!r}")
        check(not os.path.exists(status_file), "the program ended before its box was dismissed")
        case_run.screenshot("refusal.png")
        case_run.dismiss(box)
        deadline = time.time() + 20
        while not os.path.exists(status_file) and time.time() < deadline:
            time.sleep(0.05)
        status = read(status_file)
        expected = seen_by_parent("linux", "refused")
        check(status is not None and status.strip() == str(expected).encode(),
              f"the program ended with status {status!r}, not {expected}")
        said = read(log).decode(errors="replace")
        check(f"'{path}' is not a file named velk.exe" in said, f"the program said {said!r}")
        check(case_run.installed() == OLD, "the installation was touched")
    each_case(run, [("other.exe",), ("velk (1).exe",)], play)


def scenario_command_line_on_a_desktop(run):
    """On a desktop, a command line that is not one path ends at once: the
    toolkit's options are refused, not taken, and --help answers; no window
    opens."""
    def play(case_run, case):
        _, arguments, ending, said = case
        case_run.start(arguments=arguments)
        deadline = time.time() + 30
        while case_run.process.poll() is None and time.time() < deadline:
            check(not case_run.desktop.windows_named(MAIN_TITLE) and not case_run.desktop.windows_named("X"),
                  "a window opened")
            time.sleep(0.05)
        check(case_run.process.poll() is not None, "the program did not end")
        case_run.expect_end(ending)
        check(said in case_run.output(), f"the program said {case_run.output()!r}")
        check(case_run.installed() == OLD, "the installation was touched")
    each_case(run, [
        ("two arguments", ["a", "b"], "refused", "more than one argument"),
        ("-platform offscreen", ["-platform", "offscreen"], "refused", "unknown option '-platform'"),
        ("-reverse", ["-reverse"], "refused", "unknown option '-reverse'"),
        ("-qwindowtitle", ["-qwindowtitle", "X"], "refused", "unknown option '-qwindowtitle'"),
        ("--help", ["--help"], "answered", "usage: "),
    ], play)


def as_user(uid, action):
    """Runs action() in a child process as another user; whether it worked."""
    child = os.fork()
    if child == 0:
        try:
            os.setgroups([])
            os.setgid(uid)
            os.setuid(uid)
            action()
            os._exit(0)
        except BaseException:
            os._exit(1)
    _, status = os.waitpid(child, 0)
    return os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0


OTHER_USER = 1234
PLANTED = b"planted by another user\n"


def plant(path):
    check(as_user(OTHER_USER, lambda: write(path, PLANTED)), f"user {OTHER_USER} could not write {path}")


def scenario_planted_by_another_user(run):
    """Root's installer, a folder that others may write, and another user who
    puts a velk.exe there before the start or while the window is open: that
    file is never installed as root's program."""
    if os.geteuid() != 0:
        raise Skipped("needs root, to run the installer as root and plant files as another user")

    def shared(case_run, mode):
        """The start folder, as a folder that others may add files to; the
        run's folder open to them on the way."""
        os.chmod(case_run.root, 0o755)
        os.chmod(case_run.start_folder, mode)

    def before_the_start(case_run):
        shared(case_run, 0o1777)
        path = os.path.join(case_run.start_folder, "velk.exe")
        os.remove(path)
        plant(path)
        case_run.start(case_run.root, [path])
        expect_refusal_box(case_run, f"'{path}' belongs to another user")

    def missing_at_the_start(case_run):
        shared(case_run, 0o1777)
        path = os.path.join(case_run.start_folder, "velk.exe")
        os.remove(path)
        case_run.start(case_run.root, [path])
        expect_refusal_box(case_run, f"'{path}' does not exist", lambda: plant(path))

    def named_then_replaced(case_run):
        shared(case_run, 0o777)
        path = os.path.join(case_run.start_folder, "velk.exe")
        case_run.launch(case_run.root, [path])
        aside = os.path.join(case_run.start_folder, "aside")
        check(as_user(OTHER_USER, lambda: os.rename(path, aside)), "the other user could not move the file aside")
        plant(path)
        case_run.enter_folder(case_run.program.folder_text(case_run.install))
        expect_installed(case_run)

    def no_argument_planted_meanwhile(case_run):
        shared(case_run, 0o1777)
        path = os.path.join(case_run.start_folder, "velk.exe")
        os.remove(path)
        case_run.launch()
        plant(path)
        case_run.enter_folder(case_run.program.folder_text(case_run.install))
        case_run.desktop.key("Return")
        case_run.dismiss(case_run.expect_box("Error"))
        case_run.expect_end("failed")
        check(case_run.installed() == OLD, "the old program was lost")
        check(case_run.names_in_install() == ["velk.exe"], f"the folder holds {case_run.names_in_install()}")

    each_case(run, [("named, planted before the start", before_the_start),
                    ("named, missing at the start, planted after", missing_at_the_start),
                    ("named, moved aside and replaced while the window is open", named_then_replaced),
                    ("no argument, planted while the window is open", no_argument_planted_meanwhile)],
              lambda case_run, case: case[1](case_run))


def scenario_escape_during_long_copy(run):
    """Escape pressed while the copy runs came before the box: it must not close
    "Installation completed!" the instant the box shows."""
    start_long_copy(run)
    run.desktop.key("Escape")
    check(copy_under_way(run), "the copy had ended before Escape was pressed: too short to tell")
    box = run.expect_box("Setup", timeout=120)
    # A queued Escape reaches the box before the box answers a ping sent now.
    answered = run.desktop.caught_up(box)
    check(run.process.poll() is None, "the box closed by itself: the Escape from the copy acted on it")
    check(box in run.desktop.windows_named("Setup"), "the box is gone without being dismissed")
    check(answered, "the box showed, but its program did not answer")
    run.dismiss(box)
    run.expect_end("installed")
    check(is_large_new(os.path.join(run.install, "velk.exe")), "velk.exe is not the whole new program")
    check(run.names_in_install() == ["velk.exe"], f"the folder holds {run.names_in_install()}")


def scenario_source_shrinks_during_copy(run):
    """The new program is cut short while it is copied (as cp does when it
    overwrites a file): the copy failure, the old program kept, nothing left."""
    start_long_copy(run)
    os.truncate(os.path.join(run.start_folder, "velk.exe"), 100 << 20)
    seen, box = run.desktop.wait_for_window(["Setup", "Error"], timeout=120)
    check(seen == "Error", f"expected the box titled 'Error', saw {seen!r} (a whole copy before the cut would be"
                           " right, but the copy was under way)")
    run.dismiss(box)
    run.expect_end("failed")
    check(run.installed() == OLD, "the old program was lost")
    check(run.names_in_install() == ["velk.exe"], f"the folder holds {run.names_in_install()}")


def finish_long_copy(run):
    """The copy's end: the completion box, dismissed, and the whole new program alone."""
    run.dismiss(run.expect_box("Setup", timeout=120))
    run.expect_end("installed")
    check(is_large_new(os.path.join(run.install, "velk.exe"), LONG_SIZE), "velk.exe is not the whole new program")
    check(run.names_in_install() == ["velk.exe"], f"the folder holds {run.names_in_install()}")


# A point of the gradient right of and below every control, on a 1024 x 768
# screen, and a window to put over it.
UNDER_COVER = (600, 350)
COVER_TITLE = "velk-e2e-cover"


def is_band(rgb):
    r, g, b = rgb
    return r <= 8 and g <= 8 and b >= 16


def scenario_repaints_during_long_copy(run):
    """A window moved over the installer and away again while the copy runs
    leaves the installer drawn where it lay, not a hole."""
    start_long_copy(run, LONG_SIZE)
    cover = subprocess.Popen(["xmessage", "-geometry", "400x300+400+200", "-title", COVER_TITLE, "-name",
                              COVER_TITLE, "a window over the installer"], env=run.desktop.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        _, window = run.desktop.wait_for_window([COVER_TITLE], timeout=30)
        check(window, "the covering window did not appear")
        shot = run.wait_for_shot("covered.png", lambda shot: not is_band(run.desktop.pixel(shot, *UNDER_COVER)))
        check(not is_band(run.desktop.pixel(shot, *UNDER_COVER)), "the covering window never showed over the installer")
        run.desktop.xdotool("windowmove", window, "1000", "740")
        shot = run.wait_for_shot("uncovered.png", lambda shot: is_band(run.desktop.pixel(shot, *UNDER_COVER)),
                                 timeout=5)
        still_copying = copy_under_way(run)
        seen = run.desktop.pixel(shot, *UNDER_COVER)
        check(is_band(seen), f"where the covering window was, the screen shows {seen}, not the gradient")
        check(still_copying, "the copy had ended before the window was drawn again: too short to tell")
    finally:
        cover.kill()
        cover.wait()
    finish_long_copy(run)


def scenario_answers_during_long_copy(run):
    """Throughout the copy the window answers its desktop within a second: the
    window manager's pings, and under wine also a message sent as the system
    does before it calls a window hung, and the system's own judgement."""
    probe = run.program.start_probe(run.desktop, "answer_probe", MAIN_TITLE) if run.program.name == "windows" else None
    try:
        start_long_copy(run, LONG_SIZE)
        began = time.monotonic()
        pings = 0
        while copy_under_way(run):
            sent = time.monotonic()
            answered = run.desktop.answers(run.window, 1.0)
            check(answered or not copy_under_way(run),
                  f"a ping sent {sent - began:.1f} s into the copy was not answered within 1 s")
            pings += 1
        ended = time.monotonic()
        print(f"{pings} pings answered during {ended - began:.1f} s of copy")
        check(ended - began >= 2, f"the copy took {ended - began:.1f} s: too short to tell")
        if probe:
            during = [line for at, line in probe.lines() if began <= at <= ended]
            check(during, "the Windows probe asked nothing during the copy")
            troubles = [line for line in during if not line.startswith("answered ")]
            check(not troubles, f"the Windows probe saw {troubles[:3]} during the copy")
            slowest = max(int(line.split()[1]) for line in during)
            print(f"{len(during)} WM_NULL answered during the copy, the slowest after {slowest} ms")
        finish_long_copy(run)
    finally:
        if probe:
            probe.close()


def scenario_deaf_during_long_copy(run):
    """Keys, a click on Cancel and the window manager's close, all while the
    copy runs, do nothing, then or later: the install completes and its box
    waits to be dismissed."""
    start_long_copy(run, LONG_SIZE)
    run.desktop.key("Escape", "alt+c", "Tab", "Return", "space")
    run.desktop.xdotool("mousemove", "--window", run.window, "60", "125", "click", "1")
    run.desktop.key("alt+F4")
    check(copy_under_way(run), "the copy had ended before the input was given: too short to tell")
    check(run.process.poll() is None, "the input given during the copy ended the program")
    box = run.expect_box("Setup", timeout=120)
    answered = run.desktop.caught_up(box)
    check(run.process.poll() is None, "the box closed by itself: input from the copy acted on it")
    check(answered, "the box showed, but its program did not answer")
    run.dismiss(box)
    run.expect_end("installed")
    check(is_large_new(os.path.join(run.install, "velk.exe"), LONG_SIZE), "velk.exe is not the whole new program")


def scenario_stages_heard_during_long_copy(run):
    """A screen reader hears the copy stage while the copy runs, and the end:
    on Linux Orca speaks them (this scenario runs on a session bus of its
    own); under wine a program that listens for name changes, as screen
    readers do, gets the status control's new text while the copy runs."""
    if run.program.name == "windows":
        return stages_heard_under_wine(run)
    check(screen_reader.available(), "Orca and speech-dispatcher's espeak-ng module are not installed")
    if stages_heard_by_orca(run):
        return
    # Orca takes from a fraction of a second to several to ask: a step over
    # before it asked tells nothing, and is tried again on a fresh installation.
    for _ in range(2):
        again = Run(run.desktop, run.program)
        again.shots = run.shots
        try:
            if stages_heard_by_orca(again):
                return
        finally:
            again.close()
    raise Failed("every time, the copy's step had ended before Orca asked for the status: too short to tell")


def stages_heard_by_orca(run):
    """Whether Orca spoke the copy stage; False when the copy's step ended
    before Orca asked. Orca reads the status line's text when it comes to the
    change, and the text is the copy stage's only while the install is inside
    that step, whose event loop alone can answer: so hearing it is hearing
    the window answer during the copy, wherever the copy then stands."""
    # The folder is typed before Orca starts: with Orca listening, Qt hands
    # each key to it first and waits for its answer, and under load the
    # waits pile up.
    reader = None
    try:
        write_large_new(run, LONG_SIZE)
        reader = screen_reader.ScreenReader(run.desktop)
        env = run.desktop.env
        run.desktop.env = reader.env
        run.launch()
        run.desktop.env = env
        run.enter_folder(run.program.folder_text(run.install))
        check(reader.start(), "Orca did not start speaking")
        check(run.desktop.activate(run.window), f"the installer did not take the focus: {run.desktop.last_seen}")
        run.desktop.key("Return")
        wait_for_copy(run)
        check(reader.wait_until_spoken(("Copying Files...  80%", "Done!  100%"), timeout=120),
              f"Orca spoke neither the copy stage nor the last one; it spoke {reader.spoken()[-5:]}")
        heard = any("Copying Files...  80%" in said for said in reader.spoken())
        check(reader.wait_until_spoken(("Done!  100%",), timeout=120), "Orca did not speak the last stage")
        check(reader.wait_until_spoken(("Installation completed!",), timeout=30), "Orca did not speak the completion")
        finish_long_copy(run)
        print("Orca spoke: " + " | ".join(reader.spoken()))
        if not heard:
            print("the copy's step had ended before Orca asked for the status: too short to tell")
        return heard
    except Failed:
        if reader:
            reader.keep_log(run.shots)
        raise
    finally:
        if reader:
            reader.close()


def stages_heard_under_wine(run):
    probe = run.program.start_probe(run.desktop, "name_change_probe", MAIN_TITLE)
    try:
        start_long_copy(run, LONG_SIZE)
        copying = time.monotonic()
        heard = probe.wait_for("name Copying Files...  80%", timeout=30, since=copying)
        still_copying = copy_under_way(run)
        check(heard, "the status control's text was not read during the copy: "
                     f"{[line for at, line in probe.lines() if at >= copying][:5]}")
        check(still_copying, "the copy had ended when the copy stage was read: too short to tell")
        check(probe.wait_for("name Done!  100%", timeout=120), "the last stage was not read")
        # Each stage also raises the live region's change, which Narrator announces.
        check(probe.wait_for("live Copying Files...  80%", timeout=30, since=copying - 5)
              or probe.wait_for("live Done!  100%", timeout=30), "no live region change was raised")
        finish_long_copy(run)
    finally:
        probe.close()
    print("name changes read: " + " | ".join(dict.fromkeys(line for _, line in probe.lines())))


def ask_to_close(run):
    """A close of the window from outside, as a task list or a deployment tool
    asks it: under wine `taskkill` without /F, which posts WM_CLOSE to the
    program's windows; on Linux the window manager's WM_DELETE_WINDOW."""
    if run.program.name == "windows":
        subprocess.run(["wine", "taskkill", "/IM", "Setup.exe"], env=run.program.environment(run.desktop),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
    else:
        run.desktop.ask_to_close(run.window)


def close_behind_the_box(run, title, ending):
    run.launch()
    run.enter_folder(run.program.folder_text(run.install))
    run.desktop.key("Return")
    run.expect_box(title)
    ask_to_close(run)
    run.expect_end(ending)


def scenario_close_behind_the_completion_box(run):
    """The install has completed when its box shows: a close then ends it as installed."""
    close_behind_the_box(run, "Setup", "installed")
    check(run.installed() == NEW, "velk.exe is not the new program")


def scenario_close_behind_the_copy_failure_box(run):
    """The copy has failed when its box shows: a close then ends it as failed."""
    os.remove(os.path.join(run.start_folder, "velk.exe"))
    close_behind_the_box(run, "Error", "failed")
    check(run.installed() == OLD, "the old program was lost")


def press_through_at_spi(run, names, timeout=30):
    """Presses each named button of the installer's window through AT-SPI, as
    a screen reader's user does."""
    import pyatspi  # only the Linux build's scenarios on a bus of their own need it
    from gi.repository import GLib

    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        # The registry's news of a program that came since is taken in here.
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        windows = [window for app in pyatspi.Registry.getDesktop(0)
                   if app is not None and app.get_process_id() == run.process.pid
                   for window in app if window is not None and window.name == MAIN_TITLE]
        if windows:
            buttons = {child.name: child for child in windows[0] if child.getRoleName() == "push button"}
            for name in names:
                check(name in buttons, f"no button {name!r} among {sorted(buttons)}")
                action = buttons[name].queryAction()
                presses = [i for i in range(action.nActions) if action.getName(i) in ("press", "Press", "click")]
                check(presses, f"{name} offers no press")
                action.doAction(presses[0])
            return
        time.sleep(0.2)
    raise Failed("the installer's window never showed in the accessibility tree")


def presses_behind(run, folder, title, ending):
    """While the route's box is up, a press on Install and on Cancel starts
    nothing: the box alone stays, and its OK ends the route as before."""
    env = run.desktop.env
    run.desktop.env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    run.launch()
    run.desktop.env = env
    run.enter_folder(folder)
    run.desktop.key("Return")
    box = run.expect_box(title)
    press_through_at_spi(run, ["Install", "Cancel"])
    check(run.desktop.caught_up(box), "the box's program did not answer")
    boxes = run.desktop.windows_named("Setup") + run.desktop.windows_named("Error")
    check(boxes == [box], f"{len(boxes)} boxes after the presses, not the one")
    check(run.process.poll() is None, "the presses ended the program")
    run.dismiss(box)
    if ending:
        run.expect_end(ending)
    else:
        run.expect_running()


def scenario_presses_behind_the_completion_box(run):
    """The box where a press did most harm: a second install behind it. The
    other boxes are held to the same rule by the core's tests (the accessible
    tree of a second program on one bus came too late under load here)."""
    presses_behind(run, run.program.folder_text(run.install), "Setup", "installed")


# What Orca says of a stage before its text when it reads the window again,
# and the word it puts before a notification.
INTRO_START = "This is a very stripped down install program"
STAGE_TEXTS = ["Gathering Information... 0%", "Gathering Information... 20%", "Removing Old Files... 40%",
               "Processing Information... 60%", "Copying Files...  80%", "Done!  100%",
               "Please reenter the folder name(s)."]


def hear_a_route(run, folder, box_title, box_text, ending):
    """Orca's speech from the start to the end of one route: [utterance]."""
    check(screen_reader.available(), "Orca and speech-dispatcher's espeak-ng module are not installed")
    reader = screen_reader.ScreenReader(run.desktop)
    try:
        env = run.desktop.env
        run.desktop.env = reader.env
        run.launch()
        run.desktop.env = env
        run.enter_folder(folder)
        check(reader.start(), "Orca did not start speaking")
        check(run.desktop.activate(run.window), f"the installer did not take the focus: {run.desktop.last_seen}")
        check(reader.wait_until_spoken((INTRO_START,), timeout=30), "Orca never read the window")
        run.desktop.key("Return")
        box = run.expect_box(box_title)
        check(reader.wait_until_spoken((box_text,), timeout=30), f"Orca did not speak the box: {reader.spoken()[-5:]}")
        run.dismiss(box)
        if ending:
            run.expect_end(ending)
        else:
            check(reader.wait_until_spoken(("Please reenter the folder name(s).",), timeout=30),
                  f"Orca did not speak the status after the box: {reader.spoken()[-5:]}")
            run.expect_running()
        time.sleep(1)  # what comes late comes within it
        spoken = reader.spoken()
        print("Orca spoke: " + " | ".join(spoken))
        return spoken
    except Failed:
        reader.keep_log(run.shots)
        raise
    finally:
        reader.close()


def check_heard_once(spoken, box_text, stages):
    """Each stage heard is heard once, bare; the box's text once; the introduction once."""
    intro = sum(INTRO_START in said for said in spoken)
    check(intro == 1, f"the introduction was spoken {intro} times, not once")
    for stage in STAGE_TEXTS:
        times = sum(stage in said for said in spoken)
        check(times <= 1, f"{stage!r} was spoken {times} times")
        for said in spoken:
            check(stage not in said or said == stage, f"{stage!r} was spoken with more around it: {said!r}")
    for stage in stages:
        check(stage in spoken, f"{stage!r} was not spoken on its own")
    check(sum(box_text in said for said in spoken) == 1, f"the box's text was not spoken once")
    heard = [said for said in spoken if said in STAGE_TEXTS]
    check(heard == sorted(heard, key=STAGE_TEXTS.index), f"the stages were spoken out of order: {heard}")


def scenario_heard_once_when_installed(run):
    """A successful install heard through Orca: the copy and the end, each once, bare."""
    spoken = hear_a_route(run, run.program.folder_text(run.install), "Setup", "Installation completed!", "installed")
    check_heard_once(spoken, "Installation completed!", ["Copying Files...  80%", "Done!  100%"])


def scenario_heard_once_on_copy_failure(run):
    """The new program missing: the copy heard once, then the error box."""
    os.remove(os.path.join(run.start_folder, "velk.exe"))
    spoken = hear_a_route(run, run.program.folder_text(run.install), "Error", "Either file \"velk.exe\"", "failed")
    check_heard_once(spoken, "Either file \"velk.exe\"", ["Copying Files...  80%"])


def scenario_heard_once_on_folder_error(run):
    """A folder that does not exist: the stage before the box once, the box,
    and the status that asks again. The window that the box hands the
    activation back to is named again, its introduction not read again."""
    spoken = hear_a_route(run, run.program.folder_text(os.path.join(run.root, "nowhere")), "Setup",
                          "The folder or file does not exist! Please reenter.", None)
    box = next(i for i, said in enumerate(spoken) if "The folder or file does not exist!" in said)
    check(sum(INTRO_START in said for said in spoken[:box]) == 1, "the introduction was not spoken once before the box")
    check(any(said.startswith(MAIN_TITLE) for said in spoken[box:]), "the window was not named when it came back")
    check_heard_once(spoken, "The folder or file does not exist! Please reenter.", ["Please reenter the folder name(s)."])


def record_of_the_run(run):
    """The texts of the lines of the one record this run wrote, past the time
    that starts each line ("YYYY-MM-DD HH:MM:SS.mmm ")."""
    written = [path for path in run.program.records() if path not in run.records_before]
    check(len(written) == 1, f"the run wrote {len(written)} records, not one")
    lines = read(written[0]).decode().splitlines()
    check(all(len(line) > 24 and line[23] == " " for line in lines), f"a line has no time: {lines}")
    return [line[24:] for line in lines]


def expect_told(lines, texts):
    """Each text starts a line of its own, after the one before."""
    at = 0
    for text in texts:
        while at < len(lines) and not lines[at].startswith(text):
            at += 1
        check(at < len(lines), f"no line, in order, starting with {text!r}; the record:\n" + "\n".join(lines))
        at += 1


STAGES = ["stage: Gathering Information... 0%", "stage: Gathering Information... 20%",
          "stage: Removing Old Files... 40%", "stage: Processing Information... 60%",
          "stage: Copying Files...  80%", "stage: Done!  100%"]


def scenario_record_of_an_install(run):
    """The record tells the version, each stage as it showed, and the ending."""
    install_with(run, trailing=True)
    expect_told(record_of_the_run(run), ["Velk Setup 4.0.0.0 (4.0~beta1)", *STAGES, "end: installed (0)"])


def scenario_record_of_a_copy_failure(run):
    """The record of a missing new file tells the failed step with the system's
    own error, the route that followed and the ending."""
    os.remove(os.path.join(run.start_folder, "velk.exe"))
    expect_copy_failure(run)
    if run.program.name == "linux":
        failed = ["copy the new velk.exe to velk.exe.setup-new: failed; errno 2, No such file or directory",
                  "route: copy failure"]
    else:
        # Setup.exe tells the system's last error with the route.
        failed = ["route: copy failure; error 2, "]
    expect_told(record_of_the_run(run), ["stage: Copying Files...  80%", *failed, "end: failed (1603)"])


SCENARIOS = {name[len("scenario_"):].replace("_", "-"): fn
             for name, fn in list(globals().items()) if name.startswith("scenario_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", choices=["linux", "windows"], required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine-prefix")
    parser.add_argument("--base", type=lambda text: int(text, 0),
                        help="Setup.exe laid out at this base, as a loader that moves it would")
    parser.add_argument("--shots", default=os.path.join(tempfile.gettempdir(), "velk-e2e-shots"),
                        help="folder under which each run keeps its screenshots if it fails")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    if not os.path.exists(args.exe):
        print(f"no program at {args.exe}: build it first", file=sys.stderr)
        return 1
    program = (LinuxProgram(args.exe) if args.program == "linux"
               else WineProgram(args.exe, args.wine_prefix, args.base))
    shots = run_folder(args.shots, f"{args.program}.{args.scenario}")
    with Desktop() as desktop:
        run = Run(desktop, program)
        run.shots = shots
        try:
            SCENARIOS[args.scenario](run)
        except Skipped as reason:
            print(f"skipped {args.program} {args.scenario}: {reason}")
            shutil.rmtree(shots, ignore_errors=True)
            return SKIP_STATUS
        except Failed as failure:
            try:
                run.screenshot("at-failure.png")
            except Exception as error:
                print(f"no screenshot at the failure: {error}", file=sys.stderr)
            print(f"FAILED {args.program} {args.scenario}: {failure}; screenshots in {shots}", file=sys.stderr)
            for line in run.state():
                print(f"  {line}", file=sys.stderr)
            return 1
        finally:
            run.close()
    shutil.rmtree(shots, ignore_errors=True)
    print(f"passed {args.program} {args.scenario}")
    return 0


def run_folder(base, name):
    """A new folder of this run's own under base, so that runs side by side or one
    after another never overwrite each other's pictures."""
    os.makedirs(base, exist_ok=True)
    return tempfile.mkdtemp(prefix=f"{name}.{time.strftime('%Y%m%d-%H%M%S')}.", dir=base)


if __name__ == "__main__":
    sys.exit(main())
