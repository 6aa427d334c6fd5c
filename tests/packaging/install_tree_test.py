#!/usr/bin/env python3
"""`cmake --install` into a fresh prefix: the program, its desktop entry and
its icons drawn from the art, and nothing else.

    install_tree_test.py BUILD_DIR ART_FILE
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from installed_files import DESKTOP_ENTRY, FILES, ICON_SIZES, PROGRAM, icon  # noqa: E402
from make_icon_art import PALETTE, TRANSPARENT, colour_pixels, parse_art  # noqa: E402

BUILD_DIR = ART_FILE = None


def desktop_entry(path):
    keys = {}
    with open(path, encoding="utf-8") as entry:
        lines = [line.strip() for line in entry if line.strip() and not line.startswith("#")]
    assert lines[0] == "[Desktop Entry]", lines[0]
    for line in lines[1:]:
        key, _, value = line.partition("=")
        keys[key] = value
    return keys


def rgba_of(path, size):
    """Pixels decoded by ImageMagick, rows top-down, as (r, g, b, a)."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    assert len(raw) == size * size * 4, f"{path}: {len(raw)} bytes of pixels, not {size} x {size}"
    return [[tuple(raw[4 * (y * size + x):4 * (y * size + x) + 4]) for x in range(size)] for y in range(size)]


def expected_rgba(index):
    if index == TRANSPARENT:
        return (0, 0, 0, 0)
    colour = PALETTE[index]
    return (colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF, 255)


class InstallTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="velk-install-")
        cls.prefix = cls.folder.name
        subprocess.run([os.environ.get("VELK_CMAKE", "cmake"), "--install", BUILD_DIR, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_exactly_the_program_entry_and_icons(self):
        found = sorted(os.path.relpath(os.path.join(root, name), self.prefix)
                       for root, _, names in os.walk(self.prefix) for name in names)
        self.assertEqual(found, FILES)
        self.assertTrue(os.access(self.path(PROGRAM), os.X_OK), "the program is not executable")

    def test_desktop_entry_starts_the_installed_program_with_its_icon(self):
        keys = desktop_entry(self.path(DESKTOP_ENTRY))
        self.assertEqual(keys.get("Type"), "Application")
        self.assertEqual(keys.get("Exec", "").split()[0], os.path.basename(PROGRAM))
        self.assertEqual(keys.get("Icon"), "velk-setup")
        self.assertEqual(os.path.basename(icon(16)), keys["Icon"] + ".png")
        validation = subprocess.run(["desktop-file-validate", self.path(DESKTOP_ENTRY)],
                                    capture_output=True, text=True)
        self.assertEqual(validation.returncode, 0, validation.stdout + validation.stderr)
        self.assertEqual(validation.stdout.strip(), "", "desktop-file-validate has hints")

    def test_icons_show_the_art_at_each_size(self):
        with open(ART_FILE, encoding="utf-8") as art:
            legend, images = parse_art(art.read())
        # 48 pixels are drawn from the 32-pixel art, each art pixel one or two pixels wide.
        sources = {16: "16", 32: "32", 48: "32"}
        for size in ICON_SIZES:
            with self.subTest(size=size):
                art_pixels = colour_pixels(legend, images[sources[size]])
                step = len(art_pixels)
                want = [[expected_rgba(art_pixels[y * step // size][x * step // size]) for x in range(size)]
                        for y in range(size)]
                got = rgba_of(self.path(icon(size)), size)
                wrong = [(x, y) for y in range(size) for x in range(size) if got[y][x] != want[y][x]]
                self.assertEqual(wrong, [], f"{len(wrong)} pixels differ from the art")


if __name__ == "__main__":
    BUILD_DIR, ART_FILE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
