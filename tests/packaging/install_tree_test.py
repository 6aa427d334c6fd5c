#!/usr/bin/env python3
"""`cmake --install` as the README gives it, into a prefix and into a staging
folder (DESTDIR): the stripped program, its desktop entry, icons drawn from
the art, software-centre entry, manual page, copyright and changelog, and
nothing else.

    install_tree_test.py --build DIR --art FILE --version V
                         --appstream-id ID --initial-folder TEXT --stripped ON|OFF
                         --debug-data yes|no
"""
import argparse
import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
import installed_files  # noqa: E402
from installed_files import (CHANGELOG, COPYRIGHT, DESKTOP_ENTRY, ICON_SIZES, MANUAL_PAGE, PROGRAM,  # noqa: E402
                             SCALABLE_ICON, icon, metainfo)
from make_icon_art import PALETTE, TRANSPARENT, colour_pixels, parse_art  # noqa: E402

ARGS = None

# Which art each size is drawn from, and how many pixels an art pixel takes:
# always a whole number, so that every outline keeps one width.
ICON_ART = {16: ("16", 1), 32: ("32", 1), 48: ("16", 3), 64: ("32", 2), 128: ("32", 4), 256: ("32", 8)}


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


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is no PNG"
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def expected_rgba(index):
    if index == TRANSPARENT:
        return (0, 0, 0, 0)
    colour = PALETTE[index]
    return (colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF, 255)


def sections_of(path):
    listing = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"\]\s+(\.\S+)", listing))


def issues(output):
    """AppStream's findings, one per line as "E: ", "W: ", "I: " or "P: "."""
    return [line for line in output.splitlines() if re.match(r"^\s*[EWIP]: ", line)]


class InstallTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="velk-install-")
        cmake = os.environ.get("VELK_CMAKE", "cmake")
        # As a package build does it: the files land in DESTDIR, laid out for /usr.
        cls.stage = os.path.join(cls.folder.name, "stage")
        subprocess.run([cmake, "--install", ARGS.build, "--prefix", "/usr"], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, DESTDIR=cls.stage))
        cls.root = os.path.join(cls.stage, "usr")
        cls.prefix = os.path.join(cls.folder.name, "prefix")
        subprocess.run([cmake, "--install", ARGS.build, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_exactly_these_files_under_the_prefix_or_the_staging_folder(self):
        for where in (self.prefix, self.stage):
            with self.subTest(where=os.path.basename(where)):
                found = sorted(os.path.relpath(os.path.join(root, name), where)
                               for root, _, names in os.walk(where) for name in names)
                expected = installed_files.files(ARGS.appstream_id)
                if where == self.stage:
                    expected = [os.path.join("usr", name) for name in expected]
                self.assertEqual(found, expected)

    def test_installed_program_is_stripped_and_the_built_one_keeps_its_debugging_data(self):
        debugging = {".debug_info", ".debug_line"}
        stripped = ARGS.stripped == "ON"
        for where in (self.prefix, self.root):
            program = os.path.join(where, PROGRAM)
            with self.subTest(program=program):
                self.assertTrue(os.access(program, os.X_OK), "the program is not executable")
                sections = sections_of(program)
                if stripped:
                    left = sections & ({".symtab", ".comment", ".note"} | debugging)
                    self.assertEqual(left, set(), "sections that a stripped program has not")
                else:
                    # A package build strips it itself, keeping the debugging data apart.
                    self.assertEqual(debugging <= sections, ARGS.debug_data == "yes", sorted(sections))
        # The build tree's keeps what a debugger needs where the build type gives it (the
        # end-to-end tests read its threads' stacks), and a build type without it has none.
        built = sections_of(os.path.join(ARGS.build, "velk-setup"))
        if ARGS.debug_data == "yes":
            self.assertTrue(debugging <= built, f"the built program lacks {sorted(debugging - built)}")
        else:
            self.assertEqual(built & debugging, set(), "debugging data that the build type's flags do not give")

    def test_desktop_entry_starts_the_installed_program_with_its_icon(self):
        keys = desktop_entry(self.path(DESKTOP_ENTRY))
        self.assertEqual(keys.get("Type"), "Application")
        self.assertEqual(keys.get("Exec", "").split()[0], os.path.basename(PROGRAM))
        self.assertEqual(keys.get("Icon"), "velk-setup")
        self.assertEqual(os.path.basename(icon(16)), keys["Icon"] + ".png")
        self.assertIn("Velk", keys.get("Keywords", "").split(";"))
        validation = subprocess.run(["desktop-file-validate", self.path(DESKTOP_ENTRY)],
                                    capture_output=True, text=True)
        self.assertEqual(validation.returncode, 0, validation.stdout + validation.stderr)
        self.assertEqual(validation.stdout.strip(), "", "desktop-file-validate has hints")

    def art(self, image):
        with open(ARGS.art, encoding="utf-8") as art:
            legend, images = parse_art(art.read())
        return colour_pixels(legend, images[image])

    def test_icons_show_the_art_at_each_size_in_whole_pixels(self):
        self.assertEqual(sorted(ICON_ART), sorted(ICON_SIZES))
        for size, (image, factor) in ICON_ART.items():
            with self.subTest(size=size):
                art = self.art(image)
                self.assertEqual(len(art) * factor, size, "not a whole multiple of the art")
                self.assertEqual(png_size(self.path(icon(size))), (size, size))
                got = rgba_of(self.path(icon(size)), size)
                wrong = [(x, y) for y in range(size) for x in range(size)
                         if got[y][x] != expected_rgba(art[y // factor][x // factor])]
                self.assertEqual(wrong, [], f"{len(wrong)} pixels differ from the art at {factor} x")

    def test_scalable_icon_is_the_32_pixel_art_in_squares(self):
        art = self.art("32")
        svg = ElementTree.parse(self.path(SCALABLE_ICON)).getroot()
        namespace = "{http://www.w3.org/2000/svg}"
        self.assertEqual(svg.tag, namespace + "svg")
        self.assertEqual(svg.get("viewBox"), "0 0 32 32")
        drawn = [[TRANSPARENT] * 32 for _ in range(32)]
        for rect in svg.iter(namespace + "rect"):
            x, y, width, height = (int(rect.get(name)) for name in ("x", "y", "width", "height"))
            colour = PALETTE.index(int(rect.get("fill").lstrip("#"), 16))
            for row in range(y, y + height):
                for column in range(x, x + width):
                    self.assertEqual(drawn[row][column], TRANSPARENT, f"({column}, {row}) drawn twice")
                    drawn[row][column] = colour
        self.assertEqual(drawn, art)
        # Drawn by a real renderer at 8 times, it is the 256-pixel icon.
        with tempfile.TemporaryDirectory() as folder:
            rendered = os.path.join(folder, "rendered.png")
            subprocess.run(["rsvg-convert", "-w", "256", "-h", "256", "-o", rendered, self.path(SCALABLE_ICON)],
                           check=True)
            self.assertEqual(rgba_of(rendered, 256), rgba_of(self.path(icon(256)), 256))

    def test_manual_page_reads_without_warnings(self):
        page = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", self.path(MANUAL_PAGE)],
                              capture_output=True, text=True, env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual(page.returncode, 0, page.stderr)
        self.assertEqual(page.stderr, "", "man has warnings")
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "ENVIRONMENT", "FILES"):
            self.assertRegex(page.stdout, rf"(?m)^{heading}$")
        self.assertIn(ARGS.initial_folder, page.stdout, "the folder box's first text")
        with gzip.open(self.path(MANUAL_PAGE), "rt", encoding="utf-8") as source:
            self.assertEqual(re.findall(r"@[A-Z_]+@", source.read()), [], "settings left unfilled")

    def test_software_centre_entry_passes_appstream_pedantic(self):
        entry = self.path(metainfo(ARGS.appstream_id))
        for command in (["validate", entry], ["validate-tree", self.stage]):
            with self.subTest(command=command[0]):
                run = subprocess.run(["appstreamcli", *command, "--pedantic", "--no-net", "--no-color"],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertEqual(issues(run.stdout), [], run.stdout)
        component = ElementTree.parse(entry).getroot()
        self.assertEqual(component.findtext("id"), ARGS.appstream_id)
        launchable = component.findtext("launchable")
        self.assertTrue(os.path.isfile(self.path(os.path.join("share/applications", launchable))), launchable)
        release = component.find("releases/release")
        self.assertEqual(release.get("version"), ARGS.version)
        self.assertEqual(release.get("date"), changelog_date(self.path(CHANGELOG)))

    def test_copyright_names_the_holder_and_reserves_all_rights(self):
        with open(self.path(COPYRIGHT), encoding="utf-8") as copyright_file:
            text = copyright_file.read()
        self.assertTrue(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertRegex(text, r"(?m)^Copyright: \d{4} Velk Software$")
        self.assertIn("All rights reserved.", text)

    def test_changelog_is_compressed_as_debian_keeps_it(self):
        with open(self.path(CHANGELOG), "rb") as raw:
            header = raw.read(10)
        self.assertEqual(header[:3], b"\x1f\x8b\x08", "not gzip")
        self.assertEqual(header[3] & 0x08, 0, "it holds a file name")
        self.assertEqual(header[4:8], b"\0\0\0\0", "it holds a time stamp")
        self.assertEqual(header[8], 2, "not compressed at the highest level")
        with gzip.open(self.path(CHANGELOG), "rt", encoding="utf-8") as changelog:
            self.assertTrue(changelog.readline().startswith(f"velk-setup ({ARGS.version}) "))


def changelog_date(path):
    """The newest entry's date, as YYYY-MM-DD."""
    months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
    with gzip.open(path, "rt", encoding="utf-8") as changelog:
        trailer = next(line for line in changelog if line.startswith(" -- "))
    day, month, year = re.search(r"  \w\w\w, (\d\d) (\w\w\w) (\d{4}) ", trailer).groups()
    return f"{year}-{months.index(month) + 1:02d}-{day}"


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("--build", "--art", "--version", "--appstream-id", "--initial-folder"):
        parser.add_argument(option, required=True)
    parser.add_argument("--stripped", choices=["ON", "OFF"], required=True, help="VELK_INSTALL_STRIPPED")
    parser.add_argument("--debug-data", choices=["yes", "no"], required=True,
                        help="whether the build type's compiler flags give debugging data")
    ARGS = parser.parse_args()
    unittest.main(argv=sys.argv[:1])
