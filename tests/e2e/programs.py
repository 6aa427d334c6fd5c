"""How each form of the installer is started, and how it names folders."""
import os
import subprocess


class LinuxProgram:
    name = "linux"

    def __init__(self, exe):
        self.exe = os.path.abspath(exe)

    def start(self, desktop, start_folder, log=subprocess.DEVNULL, arguments=(), display=True):
        return subprocess.Popen([self.exe, *arguments], cwd=start_folder, env=_environment(desktop.env, display),
                                stdout=log, stderr=subprocess.STDOUT)

    def folder_text(self, path, trailing=True):
        return path + "/" if trailing else path


class WineProgram:
    """Setup.exe under wine, in a prefix booted once per test run."""
    name = "windows"

    def __init__(self, exe, prefix):
        self.exe = os.path.abspath(exe)
        self.prefix = os.path.abspath(prefix)

    def environment(self, desktop, display=True):
        return dict(_environment(desktop.env, display), WINEPREFIX=self.prefix, WINEDEBUG="-all", LC_ALL="C.UTF-8",
                    WINEDLLOVERRIDES="mscoree,mshtml=")

    def start(self, desktop, start_folder, log=subprocess.DEVNULL, arguments=(), display=True):
        if arguments:
            raise ValueError("Setup.exe takes no command line")
        # A user starts Setup.exe from the folder that holds it and the new velk.exe.
        local = os.path.join(start_folder, "Setup.exe")
        if not os.path.exists(local):
            os.link(self.exe, local) if _same_device(self.exe, start_folder) else _copy(self.exe, local)
        return subprocess.Popen(["wine", local], cwd=start_folder, env=self.environment(desktop, display),
                                stdout=log, stderr=subprocess.STDOUT)

    def folder_text(self, path, trailing=True):
        text = "Z:" + path.replace("/", "\\")
        return text + "\\" if trailing else text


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
