#!/usr/bin/env python3
"""Runs a command on a session bus of its own whose services also keep their
sockets to themselves: dbus-run-session with a private XDG_RUNTIME_DIR.

The accessibility bus that a session starts on demand puts its socket in
XDG_RUNTIME_DIR, or where that is unset in ~/.cache/at-spi/bus, one path for
every session of the user: two tests side by side then take over each
other's accessibility bus, and one of them never sees its window.

    own_session_bus.py COMMAND [ARGUMENT...]
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    runtime = tempfile.mkdtemp(prefix="velk-runtime-")  # made 0700, as the folder must be
    try:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        return subprocess.run(["dbus-run-session", "--", *sys.argv[1:]], env=env).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
