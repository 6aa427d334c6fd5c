"""A private X display with a window manager, and the keyboard and screen of it."""
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

from x_ping import Pinger


class Desktop:
    """Xvfb on a display number of its own (-displayfd), with openbox."""

    def __init__(self, width=1024, height=768):
        self.width, self.height = width, height
        self.last_seen = ""  # what the last wait that failed saw instead
        self._home = tempfile.mkdtemp(prefix="velk-desktop-")
        self._auth = os.path.join(self._home, "Xauthority")
        open(self._auth, "w").close()
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset", "-auth", self._auth],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display, XAUTHORITY=self._auth)
        self.env.pop("WAYLAND_DISPLAY", None)
        self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._wait_for_window_manager()
        self._pinger = Pinger(self.display)
        self._map_extra_keysyms()
        self._wait_until_windows_are_managed()

    def _wait_for_window_manager(self):
        deadline = time.time() + 10
        while time.time() < deadline:
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                   capture_output=True, text=True)
            if "window id" in probe.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("openbox did not start")

    _PROBE_TITLE = "velk-e2e-window-manager-probe"

    def _wait_until_windows_are_managed(self):
        """The window manager claims the screen before its start is over, and a
        window mapped in between may wait unseen until some later event wakes
        it: seen here under load as a program idle behind a black screen. So
        the desktop counts as up only once a window of ours has been mapped
        through it; a probe that stays unmapped is replaced, which wakes it."""
        deadline = time.time() + 60
        while time.time() < deadline:
            probe = subprocess.Popen(["xmessage", "-title", self._PROBE_TITLE, "-name", self._PROBE_TITLE, "up"],
                                     env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            seen = self.wait_for_window([self._PROBE_TITLE], timeout=3)[1]
            probe.terminate()
            probe.wait()
            if seen:
                self.wait_until_gone(self._PROBE_TITLE)
                return
        raise RuntimeError("the window manager maps no window")

    def wait_until_gone(self, title, timeout=10):
        deadline = time.time() + timeout
        while self.windows_named(title):
            if time.time() >= deadline:
                raise RuntimeError(f"the window {title!r} stayed on the screen: {self.visible_window_names()}")
            time.sleep(0.05)

    def close(self):
        if getattr(self, "_pinger", None):
            self._pinger.close()
        for process in (self._wm, self._xvfb):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self._home, ignore_errors=True)

    def keep_window_tree(self, path, pid):
        """Every window the X server holds, with the properties of those of `pid`:
        tells a window never mapped from one the window manager hid or left alone."""
        with open(path, "w") as out:
            for command in (["xwininfo", "-root", "-tree"], ["xprop", "-root"]):
                out.write(f"$ {' '.join(command)}\n")
                out.flush()
                subprocess.run(command, env=self.env, stdout=out, stderr=subprocess.STDOUT, check=False)
            found = self.xdotool("search", "--pid", str(pid)) or ""
            for window in found.split():
                out.write(f"$ xprop -id {window}\n")
                out.flush()
                subprocess.run(["xprop", "-id", window], env=self.env, stdout=out, stderr=subprocess.STDOUT,
                               check=False)

    def allowed_actions(self, window, timeout=10):
        """What the window manager lets the user do with the window
        (_NET_WM_ALLOWED_ACTIONS), once it has said so."""
        deadline = time.time() + timeout
        while True:
            result = subprocess.run(["xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS"], env=self.env,
                                    capture_output=True, text=True)
            actions = re.findall(r"_NET_WM_ACTION_\w+", result.stdout)
            if actions or time.time() >= deadline:
                self.last_seen = result.stdout.strip()
                return actions
            time.sleep(0.1)

    def motif_hints(self, window):
        """The window's _MOTIF_WM_HINTS as numbers; none where it has none."""
        result = subprocess.run(["xprop", "-id", window, "_MOTIF_WM_HINTS"], env=self.env,
                                capture_output=True, text=True)
        self.last_seen = result.stdout.strip()
        _, _, values = result.stdout.partition("=")
        return [int(value, 0) for value in re.findall(r"0x[0-9a-fA-F]+|\d+", values)]

    def troubles(self):
        """The display's own processes that have ended, as lines of a report."""
        return [f"{name} had ended with status {process.returncode}"
                for name, process in (("Xvfb", self._xvfb), ("openbox", self._wm)) if process.poll() is not None]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    def windows_named(self, title):
        """Visible top-level windows whose title is exactly `title`."""
        found = self.xdotool("search", "--onlyvisible", "--name", "^" + re.escape(title) + "$")
        return found.split() if found else []

    def visible_window_names(self):
        """Titles of all visible windows that have one."""
        found = self.xdotool("search", "--onlyvisible", "--name", ".")
        names = (self.xdotool("getwindowname", window) for window in (found.split() if found else []))
        return [name for name in names if name]

    def wait_for_window(self, titles, timeout=60):
        """The first of `titles` to appear, as (title, window id), or (None, None)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for title in titles:
                ids = self.windows_named(title)
                if ids:
                    return title, ids[0]
            time.sleep(0.05)
        return None, None

    def caught_up(self, window, timeout=15):
        """Whether the window's program has taken in all that was sent to it
        before: two pings answered in turn, as the first answer may come
        before the program has acted on the events read with it, the second
        only once it has come back for more."""
        deadline = time.monotonic() + timeout
        return all(self._pinger.answered(window, max(0.0, deadline - time.monotonic())) for _ in range(2))

    def ask_to_close(self, window):
        """The window manager's close of the window, however the user asked for it."""
        self._pinger.ask_to_close(window)

    def answers(self, window, timeout):
        """Whether the window's program answered one ping within timeout seconds."""
        return self._pinger.answered(window, timeout)

    def activate(self, window, timeout=15):
        """Gives the window the input focus and waits until it has it and its
        program has taken that in (its own focus settled inside it)."""
        deadline = time.time() + timeout
        active = None
        while time.time() < deadline:
            self.xdotool("windowactivate", "--sync", window)
            active = self.xdotool("getactivewindow")
            if active == window:
                if self.caught_up(window, max(0.0, deadline - time.time())):
                    return True
                self.last_seen = f"window {window} was active, but its program did not answer"
                return False
            time.sleep(0.1)
        self.last_seen = f"the active window stayed {active}, not {window}"
        return False

    def size_of(self, window):
        """(width, height) of a window as the X server has it."""
        out = self.xdotool("getwindowgeometry", window) or ""
        match = re.search(r"Geometry: (\d+)x(\d+)", out)
        return (int(match.group(1)), int(match.group(2))) if match else None

    def outer_geometry(self, window):
        """(x, y, width, height) on the screen of what holds the window among the
        root's children: the window manager's frame, or the window unframed."""
        root = None
        while True:
            tree = subprocess.run(["xwininfo", "-children", "-id", window], env=self.env, capture_output=True,
                                  text=True).stdout
            root = root or re.search(r"Root window id: (0x[0-9a-f]+)", tree)
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)
            if not root or not parent:
                return None
            if parent.group(1) == root.group(1):
                break
            window = parent.group(1)
        return self.geometry_of(window)

    def geometry_of(self, window):
        """(x, y, width, height) of a window on the screen, its frame left out."""
        info = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True).stdout
        fields = [re.search(name + r":\s+(-?\d+)", info) for name in
                  ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(int(field.group(1)) for field in fields) if all(fields) else None

    def add_monitor(self, name, x, y, width, height):
        """A RandR monitor on part of the screen, which programs take for a
        screen of its own; a name that starts with * makes it the primary."""
        subprocess.run(["xrandr", "--setmonitor", name, f"{width}/{width // 4}x{height}/{height // 4}+{x}+{y}", "none"],
                       env=self.env, check=True, capture_output=True)

    def set_resources(self, text):
        """Adds X resources (as `Xft.dpi: 144`), which programs read as they start."""
        subprocess.run(["xrdb", "-merge"], input=text, text=True, env=self.env, check=True)

    def resize_from_outside(self, window, width, height):
        """Resizes a window behind its program's back, its size hints dropped first
        so that the window manager carries the change out."""
        subprocess.run(["xprop", "-id", window, "-remove", "WM_NORMAL_HINTS"], env=self.env,
                       capture_output=True, check=True)
        self.xdotool("windowsize", window, str(width), str(height))

    def key(self, *keys):
        # The X server hands the keys over in order, and xdotool returns once
        # it has: nothing to wait for between them.
        for key in keys:
            self.xdotool("key", "--clearmodifiers", key)

    # Characters outside ASCII go in by keysym: `xdotool type` garbles them.
    _KEYSYMS = {"é": "eacute", "ö": "odiaeresis", "ü": "udiaeresis", "ß": "ssharp", "å": "aring",
                "Ö": "Odiaeresis", "É": "Eacute"}

    def _map_extra_keysyms(self):
        """Puts the keysyms above on free keycodes before any program starts. Unmapped,
        xdotool maps a scratch keycode per key and reverts it at once; a busy client then
        reads the press after the revert and drops the character."""
        table = subprocess.run(["xmodmap", "-pke"], env=self.env, capture_output=True,
                               text=True, check=True).stdout
        free = [int(m.group(1)) for m in re.finditer(r"^keycode\s+(\d+)\s*=\s*$", table, re.M)]
        syms = list(self._KEYSYMS.values())
        if len(free) < len(syms):
            raise RuntimeError("no free keycodes for the extra keysyms")
        assignments = [arg for code, sym in zip(free, syms) for arg in ("-e", f"keycode {code} = {sym}")]
        subprocess.run(["xmodmap", *assignments], env=self.env, check=True, capture_output=True)

    def type_text(self, text):
        ascii_run = ""
        for char in text:
            if char in self._KEYSYMS:
                if ascii_run:
                    self.xdotool("type", "--delay", "20", ascii_run)
                    ascii_run = ""
                self.xdotool("key", self._KEYSYMS[char])
            else:
                ascii_run += char
        if ascii_run:
            self.xdotool("type", "--delay", "20", ascii_run)

    def clipboard(self, text):
        """The clipboard holding `text` for as long as the returned context lasts."""
        return _Clipboard(self.env, text)

    def clipboard_holds(self, text, timeout=10):
        """Waits until the clipboard serves `text`: True, or what it served last
        (None for nothing), cut short."""
        deadline = time.time() + timeout
        while True:
            served = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env,
                                    capture_output=True, timeout=timeout)
            held = served.stdout.decode(errors="replace") if served.returncode == 0 else None
            if held == text:
                return True
            if time.time() >= deadline:
                return held if held is None or len(held) <= 80 else held[:80] + "..."
            time.sleep(0.05)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       capture_output=True)

    def pixel(self, path, x, y):
        """(red, green, blue) of one pixel of a screenshot."""
        out = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                             capture_output=True, text=True, check=True).stdout
        match = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
        return tuple(int(v) for v in match.groups())


class _Clipboard:
    """xclip serving a text (to every request: wine asks for the formats
    first), counting the requests for its data that it has served."""

    _SERVED = re.compile(rb"Waiting for selection request number (\d+)")

    def __init__(self, env, text):
        self._process = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-verbose"],
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.STDOUT, env=env)
        self._process.stdin.write(text.encode())
        self._process.stdin.close()
        self._served = 0
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self._process.stdout:
            match = self._SERVED.search(line)
            if match:
                with self._lock:
                    self._served = int(match.group(1)) - 1

    def requests(self):
        with self._lock:
            return self._served

    def wait_for_requests(self, count, timeout=15):
        deadline = time.time() + timeout
        while self.requests() < count:
            if time.time() >= deadline:
                return False
            time.sleep(0.02)
        return True

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._process.kill()
        self._process.wait()
        self._reader.join()
