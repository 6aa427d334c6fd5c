#!/usr/bin/env python3
"""Runs a cross-built console test program under wine; its exit status is the
test's. A program that is not there fails: it has to be built first.

    run_in_wine.py WINE_PREFIX PROGRAM.exe [ARGUMENT...]
"""
import os
import subprocess
import sys


def run_in_wine(prefix, exe, arguments=()):
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", LC_ALL="C.UTF-8", DISPLAY="",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("WAYLAND_DISPLAY", None)
    return subprocess.run(["wine", exe, *arguments], env=env, stdin=subprocess.DEVNULL).returncode


def main():
    if len(sys.argv) < 3:
        print("usage: run_in_wine.py WINE_PREFIX PROGRAM.exe [ARGUMENT...]", file=sys.stderr)
        return 2
    prefix, exe = (os.path.abspath(arg) for arg in sys.argv[1:3])
    if not os.path.exists(exe):
        print(f"no program at {exe}: build it with the windows preset first", file=sys.stderr)
        return 1
    return run_in_wine(prefix, exe, sys.argv[3:])


if __name__ == "__main__":
    sys.exit(main())
