#!/usr/bin/env python3
"""End-to-end scenarios: one installer, started for real on a private display,
driven by keys like a user would, judged by its windows and the files it leaves."""
import argparse
import os
import shutil
import sys
import tempfile
import time

from desktop import Desktop
from programs import LinuxProgram, WineProgram

NEW = b"new velk program\n"
OLD = b"old velk program\n"
MAIN_TITLE = "Upgrade Velk"


class Failed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


class Run:
    """A start folder beside the new program, an installation holding the old one."""

    def __init__(self, desktop, program, install_name="Velk"):
        self.desktop, self.program = desktop, program
        self.root = tempfile.mkdtemp(prefix="velk-e2e-")
        self.start_folder = os.path.join(self.root, "start")
        self.install = os.path.join(self.root, install_name)
        os.makedirs(self.start_folder)
        os.makedirs(self.install)
        write(os.path.join(self.start_folder, "velk.exe"), NEW)
        write(os.path.join(self.install, "velk.exe"), OLD)
        self.process = None
        self.window = None
        self.shots = self.root  # main() gives each run a folder of its own

    def screenshot(self, name):
        """The screen as a file in this run's folder of screenshots."""
        path = os.path.join(self.shots, name)
        self.desktop.screenshot(path)
        return path

    def launch(self):
        self.process = self.program.start(self.desktop, self.start_folder)
        title, self.window = self.desktop.wait_for_window([MAIN_TITLE], timeout=90)
        check(self.window, "the installer window did not appear")
        check(self.desktop.activate(self.window), "the installer window did not take the focus")
        time.sleep(1.0)  # the program may still be settling its first focus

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
        check(self.desktop.activate(box), "the message box did not take the focus")
        self.desktop.key("Return")

    def expect_end(self, timeout=20):
        try:
            self.process.wait(timeout=timeout)
        except Exception:
            raise Failed("the program did not end")

    def expect_running(self):
        time.sleep(1.0)
        check(self.process.poll() is None, "the program ended, but should wait for a new folder")

    def installed(self):
        return read(os.path.join(self.install, "velk.exe"))

    def names_in_install(self):
        return sorted(os.listdir(self.install))

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def install_with(run, trailing):
    run.launch()
    run.enter_folder(run.program.folder_text(run.install, trailing))
    run.desktop.key("Return")  # Enter in the folder box presses Install
    run.dismiss(run.expect_box("Setup"))
    run.expect_end()
    check(run.installed() == NEW, f"velk.exe holds {run.installed()!r}, not the new program")
    check(run.names_in_install() == ["velk.exe"], f"the folder holds {run.names_in_install()}")


def scenario_install_trailing_separator(run):
    install_with(run, trailing=True)


def scenario_install_without_separator(run):
    install_with(run, trailing=False)


def scenario_install_non_ascii_folder(run):
    install_with(run, trailing=True)


def scenario_folder_error_then_corrected(run):
    run.launch()
    run.enter_folder(run.program.folder_text(os.path.join(run.root, "nowhere")))
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    run.expect_running()
    check(run.installed() == OLD, "a folder error touched the installation")
    # Focus is back in the folder box: a full Tab cycle comes round to it again.
    run.desktop.activate(run.window)
    run.desktop.key("Tab", "Tab", "Tab")
    run.desktop.type_text(run.program.folder_text(run.install))
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Setup"))
    run.expect_end()
    check(run.installed() == NEW, "the corrected folder did not get the new program")


def scenario_missing_new_file(run):
    os.remove(os.path.join(run.start_folder, "velk.exe"))
    run.launch()
    run.enter_folder(run.program.folder_text(run.install))
    run.desktop.key("Return")
    run.dismiss(run.expect_box("Error"))
    run.expect_end()
    check(run.installed() == OLD, "the old program was lost")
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
    run.expect_end()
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
    run.expect_end()
    check(not run.desktop.windows_named("Setup"), "closing showed a message")
    check(run.installed() == OLD, "closing touched the installation")


def scenario_gradient_on_screen(run):
    """The bands are on screen behind the window: blue at the top, darker below."""
    run.launch()
    shot = run.screenshot("gradient.png")
    x = run.desktop.width - 24  # right of every control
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


def scenario_keeps_its_size_when_shrunk(run):
    """Wine shrinks Setup.exe back to a stale size when a slow window manager reports
    the resizes of Load late; here the window system shrinks it on purpose, and the
    window takes its full size again, the bands still reaching the screen's edge."""
    run.launch()
    size = run.desktop.size_of(run.window)
    run.desktop.resize_from_outside(run.window, 400, 300)
    deadline = time.time() + 15
    while time.time() < deadline and run.desktop.size_of(run.window) != size:
        time.sleep(0.2)
    check(run.desktop.size_of(run.window) == size,
          f"the window stayed at {run.desktop.size_of(run.window)}, not {size}")
    time.sleep(0.5)
    shot = run.screenshot("regrown.png")
    r, g, b = run.desktop.pixel(shot, run.desktop.width - 24, 60)
    check(r <= 8 and g <= 8 and b >= 230, f"the top right pixel {(r, g, b)} is not the top band")


SCENARIOS = {name[len("scenario_"):].replace("_", "-"): fn
             for name, fn in list(globals().items()) if name.startswith("scenario_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", choices=["linux", "windows"], required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine-prefix")
    parser.add_argument("--shots", default=os.path.join(tempfile.gettempdir(), "velk-e2e-shots"),
                        help="folder under which each run keeps its screenshots if it fails")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    if not os.path.exists(args.exe):
        print(f"no program at {args.exe}: build it first", file=sys.stderr)
        return 1
    program = (LinuxProgram(args.exe) if args.program == "linux"
               else WineProgram(args.exe, args.wine_prefix))
    install_name = "Prögramme Vélk ß" if args.scenario == "install-non-ascii-folder" else "Velk"
    shots = run_folder(args.shots, f"{args.program}.{args.scenario}")
    with Desktop() as desktop:
        run = Run(desktop, program, install_name)
        run.shots = shots
        try:
            SCENARIOS[args.scenario](run)
        except Failed as failure:
            try:
                run.screenshot("at-failure.png")
            except Exception as error:
                print(f"no screenshot at the failure: {error}", file=sys.stderr)
            print(f"FAILED {args.program} {args.scenario}: {failure}; screenshots in {shots}", file=sys.stderr)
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
