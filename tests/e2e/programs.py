"""How each form of the installer is started, how it names folders, and where
it keeps the records of its runs."""
import glob
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "win32"))
import base_relocations  # noqa: E402


class LinuxProgram:
    name = "linux"

    def __init__(self, exe):
        self.exe = os.path.abspath(exe)
        self.state_home = None

    def start(self, desktop, start_folder, log=subprocess.DEVNULL, arguments=(), display=True):
        env = _environment(desktop.env, display)
        if self.state_home:
            env = dict(env, XDG_STATE_HOME=self.state_home)
        return subprocess.Popen([self.exe, *arguments], cwd=start_folder, env=env, stdout=log,
                                stderr=subprocess.STDOUT)

    def folder_text(self, path, trailing=True):
        return path + "/" if trailing else path

    def keep_records_in(self, folder):
        """Each scenario's records in a folder of its own: scenarios run side
        by side."""
        self.state_home = folder

    def records(self):
        return sorted(glob.glob(os.path.join(glob.escape(self.state_home), "velk-setup", "*.log")))


class WineProgram:
    """Setup.exe under wine, in a prefix booted once per test run; with a
    base, laid out as the loader lays it out there. Wine loads a program at
    its preferred base, where Windows loads one that allows address space
    randomisation elsewhere: so it runs as Windows would run it, and every
    address that the relocations fail to move stays where nothing is."""
    name = "windows"

    def __init__(self, exe, prefix, base=None):
        self.exe = os.path.abspath(exe)
        self.prefix = os.path.abspath(prefix)
        self.base = base

    def environment(self, desktop, display=True):
        return dict(_environment(desktop.env, display), WINEPREFIX=self.prefix, WINEDEBUG="-all", LC_ALL="C.UTF-8",
                    WINEDLLOVERRIDES="mscoree,mshtml=")

    def start(self, desktop, start_folder, log=subprocess.DEVNULL, arguments=(), display=True):
        if arguments:
            raise ValueError("Setup.exe takes no command line")
        # A user starts Setup.exe from the folder that holds it and the new velk.exe.
        local = os.path.join(start_folder, "Setup.exe")
        if self.base is not None and not os.path.exists(local):
            with open(self.exe, "rb") as image, open(local, "wb") as moved:
                moved.write(base_relocations.rebased(image.read(), self.base))
        elif not os.path.exists(local):
            os.link(self.exe, local) if _same_device(self.exe, start_folder) else _copy(self.exe, local)
        return subprocess.Popen(["wine", local], cwd=start_folder, env=self.environment(desktop, display),
                                stdout=log, stderr=subprocess.STDOUT)

    def wait_for_server_end(self, desktop):
        """Until the prefix's wineserver has ended. A program started without
        a display leaves its desktop without one in the server, which lingers
        a few seconds: the next scenario of the prefix would open no window."""
        subprocess.run(["wineserver", "-w"], env=self.environment(desktop), timeout=60, check=False)

    def folder_text(self, path, trailing=True):
        text = "Z:" + path.replace("/", "\\")
        return text + "\\" if trailing else text

    def keep_records_in(self, folder):
        pass

    def records(self):
        """In the prefix's temporary folder, which its registry sets (wine
        takes no TEMP from outside); a prefix runs one scenario at a time."""
        return sorted(glob.glob(os.path.join(glob.escape(self.prefix), "drive_c", "users", "*", "Temp",
                                             "Velk Setup *.log")))

    def start_probe(self, desktop, name, title):
        """One of the Windows programs that watch a window from outside
        (tests/win32/probes), built beside Setup.exe, on the same wineserver."""
        exe = os.path.join(os.path.dirname(self.exe), f"win32_{name}.exe")
        return Probe(["wine", exe, title], self.environment(desktop))


class Probe:
    """A watching program's lines as they come, each with the time it came."""

    def __init__(self, command, env):
        self._process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL)
        self._lines = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for raw in self._process.stdout:
            with self._lock:
                self._lines.append((time.monotonic(), raw.decode(errors="replace").rstrip("\r\n")))

    def lines(self):
        with self._lock:
            return list(self._lines)

    def wait_for(self, text, timeout=90, since=0.0):
        """Whether the line `text` came, after `since` (a time.monotonic()), within the time."""
        deadline = time.monotonic() + timeout
        while not any(line == text and at >= since for at, line in self.lines()):
            if time.monotonic() >= deadline or self._process.poll() is not None:
                return False
            time.sleep(0.05)
        return True

    def close(self):
        if self._process.poll() is None:
            self._process.kill()
            self._process.wait()
        self._reader.join(timeout=10)


def _environment(env, display):
    """The desktop's environment, or one that names no display at all."""
    if display:
        return env
    return {name: value for name, value in env.items() if name not in ("DISPLAY", "XAUTHORITY")}


def _same_device(a, b):
    return os.stat(a).st_dev == os.stat(b).st_dev


def _copy(source, target):
    with open(source, "rb") as src, open(target, "wb") as dst:
        dst.write(src.read())
