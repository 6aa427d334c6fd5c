#!/usr/bin/env python3
"""The dialog font's layout of the long labels at each resolution that a
Windows user meets, each measured in a run of its own with the prefix at
that resolution; the test fails if any of them does.

    label_text_fit.py WINE_PREFIX win32_label_text_fit.exe
"""
import os
import sys

from run_in_wine import run_in_wine
from wine_dpi import set_dpi

RESOLUTIONS = (96, 120, 144, 192)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    prefix, exe = (os.path.abspath(arg) for arg in sys.argv[1:])
    if not os.path.exists(exe):
        print(f"no program at {exe}: build it with the windows preset first", file=sys.stderr)
        return 1
    failed = []
    for dpi in RESOLUTIONS:
        set_dpi(prefix, dpi)
        sys.stdout.flush()
        if run_in_wine(prefix, exe, [str(dpi)]) != 0:
            failed.append(dpi)
    if failed:
        print(f"FAILED at {', '.join(map(str, failed))} dpi")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
