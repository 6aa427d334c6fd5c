#!/usr/bin/env python3
"""The installed package as a desktop user meets it: on a desktop of its own
(Xvfb with openbox) whose MIME database knows the package's desktop entry,
xdg-mime and gio name the installer as a handler of a velk.exe, `gio open`
on the new velk.exe in a demo folder opens the window with that folder as
its start folder, and Enter on a typed target completes the upgrade.

The package is either installed (--root /, as autopkgtest has it) or a .deb
unpacked into a scratch folder (--deb FILE), whose share/ then stands first
in XDG_DATA_DIRS: nothing of the system is changed.

    open_with_test.py (--deb FILE | --root /)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from desktop import Desktop  # noqa: E402

MIME_TYPE = "application/x-ms-dos-executable"
ENTRY = "velk-setup.desktop"
NEW = b"MZ new velk program (4 beta 1)\n"
OLD = b"MZ old velk program (3.x)\n"


class Failed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def session_environment(desktop, scratch, root):
    """A user of our own, with no settings of theirs, and the package's files first."""
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    data_dirs = [] if root == "/" else [os.path.join(root, "usr", "share")]
    data_dirs += os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(":")
    path = [] if root == "/" else [os.path.join(root, "usr", "bin")]
    return dict(desktop.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_DATA_DIRS=":".join(data_dirs),
                XDG_RUNTIME_DIR=scratch, PATH=":".join(path + [os.environ["PATH"]]), LC_ALL="C.UTF-8")


def handlers(env):
    """What xdg-mime gives as the default, and the handlers that gio lists."""
    default = subprocess.run(["xdg-mime", "query", "default", MIME_TYPE], env=env, capture_output=True,
                             text=True).stdout.strip()
    listing = subprocess.run(["gio", "mime", MIME_TYPE], env=env, capture_output=True, text=True).stdout
    return default, [line.strip() for line in listing.splitlines() if line.strip().endswith(".desktop")]


def window_pid(desktop, window):
    found = desktop.xdotool("getwindowpid", window)
    return int(found) if found and found.isdigit() else None


def wait_until_ended(pid, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().split(") ")[-1].startswith("Z"):
                    return True
        except FileNotFoundError:
            return True
        time.sleep(0.05)
    return False


def scenario(desktop, scratch, root):
    env = session_environment(desktop, scratch, root)
    default, listed = handlers(env)
    check(default == ENTRY or ENTRY in listed,
          f"no handler {ENTRY} of {MIME_TYPE}: xdg-mime gives {default!r}, gio lists {listed}")
    print(f"xdg-mime query default {MIME_TYPE}: {default}; gio mime lists {listed}")

    demo = os.path.join(scratch, "Downloads", "Velk 4 beta 1")
    installation = os.path.join(scratch, "Velk")
    os.makedirs(demo)
    os.makedirs(installation)
    write(os.path.join(demo, "velk.exe"), NEW)
    write(os.path.join(installation, "velk.exe"), OLD)
    # Started from the home folder, as a file manager would: it holds a velk.exe
    # of its own, which must not be the one taken.
    write(os.path.join(env["HOME"], "velk.exe"), b"MZ not the new program\n")
    # The installer inherits gio's output: a file, which it may keep open as long as it runs.
    log = os.path.join(scratch, "gio-open.log")
    with open(log, "wb") as output:
        opened = subprocess.run(["gio", "open", os.path.join(demo, "velk.exe")], cwd=env["HOME"], env=env,
                                stdout=output, stderr=subprocess.STDOUT, timeout=60)
    check(opened.returncode == 0, f"gio open failed: {read(log).decode(errors='replace')}")

    _, window = desktop.wait_for_window(["Upgrade Velk"], timeout=60)
    check(window, f"no installer window after gio open; visible: {desktop.visible_window_names()}")
    pid = window_pid(desktop, window)
    check(pid, "the window names no process")
    check(os.path.realpath(f"/proc/{pid}/cwd") == os.path.realpath(demo),
          f"the installer runs in {os.path.realpath(f'/proc/{pid}/cwd')}, not in the folder of the opened file")
    check(desktop.activate(window), f"the installer window did not take the focus: {desktop.last_seen}")
    desktop.key("Tab", "Tab")
    desktop.type_text(installation + "/")
    desktop.key("Return")
    seen, box = desktop.wait_for_window(["Setup", "Error"], timeout=60)
    check(seen == "Setup", f"expected the box titled 'Setup', saw {seen!r}")
    check(desktop.activate(box), f"the box did not take the focus: {desktop.last_seen}")
    desktop.key("Return")
    check(wait_until_ended(pid), "the installer did not end once the box was confirmed")
    check(read(os.path.join(installation, "velk.exe")) == NEW, "the old velk.exe was not replaced by the opened one")
    check(sorted(os.listdir(installation)) == ["velk.exe"], f"the folder holds {sorted(os.listdir(installation))}")
    check(read(os.path.join(demo, "velk.exe")) == NEW, "the opened velk.exe changed")


def unpack(deb, scratch):
    root = os.path.join(scratch, "root")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    # What the package's trigger does on an installed system: the MIME handlers' cache.
    subprocess.run(["update-desktop-database", os.path.join(root, "usr", "share", "applications")], check=True)
    return root


def main():
    parser = argparse.ArgumentParser()
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--deb", help="the package, unpacked into a scratch folder")
    where.add_argument("--root", choices=["/"], help="the package as installed")
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="velk-open-with-")
    try:
        root = unpack(args.deb, scratch) if args.deb else "/"
        with Desktop() as desktop:
            try:
                scenario(desktop, scratch, root)
            except Failed as failure:
                shot = os.path.join(tempfile.gettempdir(), "velk-open-with-failure.png")
                desktop.screenshot(shot)
                print(f"FAILED: {failure} (the screen is in {shot})", file=sys.stderr)
                return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed: gio open on a velk.exe opened the installer in its folder, and Enter installed it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
