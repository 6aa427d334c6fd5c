#!/usr/bin/python3
"""The icon generator refuses art that would draw a wrong icon, and says where.

    art_generator_test.py GENERATOR
"""
import os
import subprocess
import sys
import tempfile

LEGEND = "colour . none none\ncolour K 0 black\ncolour W 15 white\n"


def image(size, rows=None, width=None):
    rows = size if rows is None else rows
    width = size if width is None else width
    return f"image {size}\n" + "".join(("K" * width) + "\n" for _ in range(rows))


GOOD = LEGEND + image(32) + image(16)

# (what is wrong, art text, words the error must contain)
CASES = [
    ("a row too short", LEGEND + image(32, width=31) + image(16), ["line 5", "31 pixels"]),
    ("a row too long", LEGEND + image(32) + image(16, width=17), ["17 pixels"]),
    ("a row missing", LEGEND + image(32, rows=31) + image(16), ["image 32"]),
    ("a character with no colour", GOOD.replace("K" * 32 + "\n", "K" * 31 + "Z\n", 1), ["line 5", "Z"]),
    ("a colour index past 15", LEGEND + "colour C 16 black\n" + image(32) + image(16), ["line 4", "0 to 15"]),
    ("an unknown black-and-white value", LEGEND + "colour C 14 grey\n" + image(32) + image(16), ["line 4"]),
    ("no 16 x 16 image", LEGEND + image(32), ["no image 16"]),
    ("an image size with no icon slot", LEGEND + image(32) + image(16) + image(48), ["image 32 or image 16"]),
    ("an image given twice", LEGEND + image(32) + image(16) + image(16), ["new image"]),
]


def run(generator, art_text, folder):
    art = os.path.join(folder, "art.txt")
    with open(art, "w", encoding="utf-8") as out:
        out.write(art_text)
    return subprocess.run([sys.executable, generator, art, os.path.join(folder, "out")],
                          capture_output=True, text=True)


def main():
    generator = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        good = run(generator, GOOD, folder)
        if good.returncode != 0 or not os.path.exists(os.path.join(folder, "out", "icon_art.h")):
            failures.append(f"well-formed art was refused: {good.stderr.strip()}")
        for what, text, words in CASES:
            with tempfile.TemporaryDirectory() as case_folder:
                result = run(generator, text, case_folder)
                wrote = os.path.exists(os.path.join(case_folder, "out"))
            if result.returncode == 0:
                failures.append(f"{what}: accepted")
            elif not all(word in result.stderr for word in words):
                failures.append(f"{what}: message {result.stderr.strip()!r} lacks {words}")
            elif wrote:
                failures.append(f"{what}: wrote output although refused")
    for failure in failures:
        print("FAILED", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
