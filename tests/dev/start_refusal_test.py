#!/usr/bin/env python3
"""dev/start without a desktop: it first installs what its mode needs (here
a dev/deps that only notes that it ran), then refuses with a message that
names the display it tried and the way to a picture instead, builds
nothing, and says so by name where the tool that looks for a desktop is
missing.

    start_refusal_test.py --source DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

DEPS = '#!/usr/bin/env bash\necho "dev/deps $*" >> "${0%/*}/../deps-ran"\n'


def unused_display():
    """A display number that no X server here answers."""
    return next(number for number in range(20000, 30000)
                if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"))


def path_without(tool, folder):
    """A PATH folder with what dev/start itself calls, but not tool."""
    os.mkdir(folder)
    for name in ("bash", "dirname", "realpath"):
        if name != tool:
            os.symlink(shutil.which(name), os.path.join(folder, name))
    return folder


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    display = f":{unused_display()}"
    # (what, arguments, DISPLAY or None, PATH without xdpyinfo, what dev/deps is asked, words of the message)
    cases = [
        ("no DISPLAY", [], None, False, "dev/deps ",
         ["no desktop to open the window on (DISPLAY is not set)", "dev/start --screenshot velk-window.png"]),
        ("a display that does not answer", [], display, False, "dev/deps ",
         [f"no desktop to open the window on (cannot open display {display})",
          "dev/start --screenshot velk-window.png"]),
        ("Setup.exe, a display that does not answer", ["windows"], display, False, "dev/deps test",
         [f"(cannot open display {display})", "dev/start windows --screenshot velk-window.png"]),
        ("no xdpyinfo to look with", [], display, True, "dev/deps ",
         ["xdpyinfo (Debian package x11-utils) is missing"]),
    ]
    failures = []
    for what, arguments, shown_on, hide_xdpyinfo, deps, words in cases:
        with tempfile.TemporaryDirectory() as tree:
            os.mkdir(os.path.join(tree, "dev"))
            shutil.copy2(os.path.join(args.source, "dev", "start"), os.path.join(tree, "dev", "start"))
            with open(os.path.join(tree, "dev", "deps"), "w", encoding="utf-8") as stub:
                stub.write(DEPS)
            os.chmod(os.path.join(tree, "dev", "deps"), 0o755)
            env = {name: value for name, value in os.environ.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
            if shown_on is not None:
                env["DISPLAY"] = shown_on
            if hide_xdpyinfo:
                env["PATH"] = path_without("xdpyinfo", os.path.join(tree, "bin"))
            result = subprocess.run([os.path.join(tree, "dev", "start"), *arguments], env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
            ran = ""
            if os.path.exists(os.path.join(tree, "deps-ran")):
                with open(os.path.join(tree, "deps-ran"), encoding="utf-8") as noted:
                    ran = noted.read()
            built = os.path.exists(os.path.join(tree, "build"))
        if result.returncode != 1:
            failures.append(f"{what}: exit status {result.returncode}, not 1:\n{result.stderr}")
        missing = [word for word in words if word not in result.stderr]
        if missing:
            failures.append(f"{what}: the message lacks {missing}:\n{result.stderr}")
        if ran.strip() != deps.strip():
            failures.append(f"{what}: dev/deps was asked {ran.strip()!r}, not {deps.strip()!r}")
        if built:
            failures.append(f"{what}: something was built")
    for failure in failures:
        print("FAILED", failure, file=sys.stderr)
    if not failures:
        print("passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
