#!/usr/bin/env python3
"""Setup.exe under wine at 120 dpi, judged by a screenshot: the controls sit at
their twip positions converted at 12 twips a pixel, and the gradient window
still reaches the right and bottom edges of the screen."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import Desktop  # noqa: E402
from wine_dpi import set_dpi  # noqa: E402

DPI = 120


def twips_per_inch():
    """The program's own figure, so that the test and the layout cannot part."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "units.h")
    with open(header) as f:
        found = re.search(r"kTwipsPerInch\s*=\s*(\d+)\s*;", f.read())
    if not found:
        raise RuntimeError(f"no kTwipsPerInch in {header}")
    return int(found.group(1))


TWIPS_PER_INCH = twips_per_inch()
MAIN_TITLE = "Upgrade Velk"
NO_GRADIENT = "no gradient on the screen"

# Client twips (left, top, width, height) of the controls whose edges stand
# clear against the bands; whether nothing but bands lies right above them.
CONTROLS = {
    "Cancel": ((0, 1680, 1935, 495), False),
    "Install": ((2040, 1680, 2055, 495), False),
    "folder box": ((4800, 1200, 3135, 375), True),
}


def pixels(twips):
    """As Windows' MulDiv rounds: to the nearest pixel, halves away from zero."""
    return (twips * DPI * 2 + TWIPS_PER_INCH) // (TWIPS_PER_INCH * 2)


class Screen:
    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                              check=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                  check=True).stdout

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def band(self, x, y):
        """Some shade of the blue gradient: no red, no green."""
        r, g, b = self.at(x, y)
        return r <= 8 and g <= 8 and b >= 10

    def first(self, along, start, stop, step, wanted):
        """First position from start towards stop whose band-ness is `wanted`."""
        for position in range(start, stop, step):
            if self.band(*along(position)) == wanted:
                return position
        return None


def wait_until_settled(desktop, window, shot, timeout=30):
    """Until the window manager has framed the window, its program has taken
    that in and drawn, and two screenshots in a row agree: then `shot` holds
    the screen. What it saw instead, as a failure."""
    deadline = time.time() + timeout
    framed = lambda: subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=desktop.env,  # noqa: E731
                                    capture_output=True, text=True).stdout
    while "=" not in framed():
        if time.time() >= deadline:
            return f"the window manager never framed the window: {framed().strip()!r}"
        time.sleep(0.05)
    if not desktop.caught_up(window, max(0.0, deadline - time.time())):
        return "Setup.exe did not answer its window once framed"
    previous = None
    while True:
        desktop.screenshot(shot)
        screen = Screen(shot)
        drawn = judge(screen) != [NO_GRADIENT]
        if drawn and screen.rgb == previous:
            return None
        if time.time() >= deadline:
            return "the screen never held still with the gradient on it" if drawn else NO_GRADIENT
        previous = screen.rgb if drawn else None
        time.sleep(0.1)


def screenshot_of_setup(exe, prefix, shot):
    """Starts Setup.exe from a folder of its own and photographs the screen."""
    folder = tempfile.mkdtemp(prefix="velk-dpi-")
    try:
        shutil.copy(exe, os.path.join(folder, "Setup.exe"))
        with Desktop() as desktop:
            env = dict(desktop.env, WINEPREFIX=prefix, WINEDEBUG="-all", LC_ALL="C.UTF-8",
                       WINEDLLOVERRIDES="mscoree,mshtml=")
            process = subprocess.Popen(["wine", "Setup.exe"], cwd=folder, env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                title, window = desktop.wait_for_window([MAIN_TITLE], timeout=90)
                if not title:
                    return "the installer window did not appear"
                return wait_until_settled(desktop, window, shot)
            finally:
                process.kill()
                process.wait()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return None


def judge(screen):
    """Every discrepancy found, as text."""
    problems = []
    # The client area's corner: where the bands begin, beside and below every control.
    left = screen.first(lambda x: (x, screen.height - 40), 0, screen.width, 1, True)
    top = screen.first(lambda y: (screen.width - 24, y), 0, screen.height, 1, True)
    if left is None or top is None:
        return [NO_GRADIENT]
    if screen.at(screen.width - 24, top) != (0, 0, 255):
        problems.append(f"the top band is {screen.at(screen.width - 24, top)}, not pure blue")

    for name, ((x, y, w, h), clear_above) in CONTROLS.items():
        want_left, want_top = left + pixels(x), top + pixels(y)
        want_right, want_bottom = want_left + pixels(w) - 1, want_top + pixels(h) - 1
        row = top + pixels(y + h // 2)
        column = left + pixels(x + w // 2)
        # From a little left of the control, or from the client's edge.
        seen_left = screen.first(lambda p: (p, row), max(left, want_left - 6), screen.width, 1, False)
        seen_right = screen.first(lambda p: (p, row), want_left + 1, screen.width, 1, True)
        seen_bottom = screen.first(lambda p: (column, p), row, screen.height, 1, True)
        seen = {"left": seen_left, "right": None if seen_right is None else seen_right - 1,
                "bottom": None if seen_bottom is None else seen_bottom - 1}
        wanted = {"left": want_left, "right": want_right, "bottom": want_bottom}
        if clear_above:
            seen_top = screen.first(lambda p: (column, p), row, top - 1, -1, True)
            seen["top"] = None if seen_top is None else seen_top + 1
            wanted["top"] = want_top
        for edge in wanted:
            if seen[edge] != wanted[edge]:
                problems.append(f"{name}: {edge} edge at {seen[edge]} px, expected {wanted[edge]} "
                                f"(client corner at {left},{top})")

    # The window covers the screen: bands up to its right and bottom edges
    # but for the window frame.
    right = screen.first(lambda x: (x, screen.height // 2), screen.width - 1, left, -1, True)
    bottom = screen.first(lambda y: (screen.width - 24, y), screen.height - 1, top, -1, True)
    if right is None or right < screen.width - 4:
        problems.append(f"the bands end at x={right}, short of the screen's right edge {screen.width - 1}")
    if bottom is None or bottom < screen.height - 4:
        problems.append(f"the bands end at y={bottom}, short of the screen's bottom edge {screen.height - 1}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine-prefix", required=True)
    parser.add_argument("--keep-shot", help="copy the screenshot here")
    args = parser.parse_args()
    if not os.path.exists(args.exe):
        print(f"no program at {args.exe}: build it with the windows preset first", file=sys.stderr)
        return 1
    set_dpi(os.path.abspath(args.wine_prefix), DPI)
    shot = os.path.join(tempfile.gettempdir(), f"velk-setup-{DPI}dpi-{os.getpid()}.png")
    failure = screenshot_of_setup(os.path.abspath(args.exe), os.path.abspath(args.wine_prefix), shot)
    if failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    if args.keep_shot:
        shutil.copy(shot, args.keep_shot)
    problems = judge(Screen(shot))
    for problem in problems:
        print(f"FAILED: {problem}", file=sys.stderr)
    if problems:
        print(f"screen at {shot}", file=sys.stderr)
        return 1
    os.remove(shot)
    print(f"passed: Setup.exe at {DPI} dpi")
    return 0


if __name__ == "__main__":
    sys.exit(main())
