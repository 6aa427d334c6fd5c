#!/usr/bin/env python3
"""The packages of build_debian_package.py's two builds: the same bytes in
every package (diffoscope shows where they are not, where it is installed,
else a listing of the files that differ). Then the package read back: its
control fields, a version that sorts as a beta, its dependencies found from
the program, the files it installs, the -dbgsym package holding the stripped
program's debugging data, and lintian's verdict.

    debian_package_test.py --work DIR --version V --maintainer M --appstream-id ID
"""
import argparse
import filecmp
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from installed_files import PROGRAM, files  # noqa: E402

ARGS = None

# The copy-failure message keeps the program's own spelling, word for word.
KEPT_SPELLING = re.compile(r"^I: velk-setup: spelling-error-in-binary occured occurred \[usr/bin/velk-setup\]$")

# The two builds' folders under the work folder (build_debian_package.py).
BUILDS = ("a", os.path.join("elsewhere", "on-a-longer-path", "b"))


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def sorts_below(version, other):
    return subprocess.run(["dpkg", "--compare-versions", version, "lt", other]).returncode == 0


def differences(first, second):
    """Where two packages differ, as a person reads it."""
    if shutil.which("diffoscope"):
        shown = subprocess.run(["diffoscope", "--text", "-", first, second], capture_output=True, text=True)
        return shown.stdout[-8000:]
    lines = []
    with tempfile.TemporaryDirectory() as scratch:
        trees = []
        for index, package in enumerate((first, second)):
            tree = os.path.join(scratch, str(index))
            subprocess.run(["dpkg-deb", "-R", package, tree], check=True)
            trees.append(tree)
        pending = [filecmp.dircmp(*trees)]
        while pending:
            compared = pending.pop()
            lines += [f"only in one: {name}" for name in compared.left_only + compared.right_only]
            lines += [f"differs: {os.path.relpath(os.path.join(compared.left, name), trees[0])}"
                      for name in compared.diff_files]
            pending += compared.subdirs.values()
    return "\n".join(lines) or "the files are the same: the archives differ in their members' metadata"


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.builds = [{os.path.basename(path): path for path in glob.glob(os.path.join(ARGS.work, folder, "*.deb"))}
                      for folder in BUILDS]
        architecture = run("dpkg", "--print-architecture").strip()
        cls.name = f"velk-setup_{ARGS.version}_{architecture}.deb"
        cls.debug_name = f"velk-setup-dbgsym_{ARGS.version}_{architecture}.deb"
        cls.package = cls.builds[0].get(cls.name)

    def setUp(self):
        self.assertIsNotNone(self.package, f"no {self.name} among {sorted(self.builds[0])}")

    def field(self, name, package=None):
        return run("dpkg-deb", "--field", package or self.package, name).strip()

    def test_two_builds_give_the_same_bytes(self):
        first, second = self.builds
        self.assertEqual(sorted(first), sorted(second))
        self.assertEqual(sorted(first), sorted([self.name, self.debug_name]))
        for name in sorted(first):
            with self.subTest(package=name):
                same = filecmp.cmp(first[name], second[name], shallow=False)
                self.assertTrue(same, "\n" + (differences(first[name], second[name]) if not same else ""))

    def test_control_fields(self):
        architecture = run("dpkg", "--print-architecture").strip()
        for name, value in (("Package", "velk-setup"), ("Version", ARGS.version), ("Architecture", architecture),
                            ("Maintainer", ARGS.maintainer), ("Section", "utils")):
            with self.subTest(field=name):
                self.assertEqual(self.field(name), value)
        self.assertTrue(self.field("Description"), "no description")

    def test_version_of_the_beta_sorts_below_the_final_release(self):
        self.assertTrue(sorts_below(ARGS.version, "4.0"), f"{ARGS.version} is not below 4.0")
        self.assertTrue(sorts_below(ARGS.version, "4.0.0"), f"{ARGS.version} is not below 4.0.0")
        self.assertTrue(sorts_below("3.99", ARGS.version), f"{ARGS.version} is not above a Velk 3")

    def test_dependencies_come_from_the_program(self):
        depends = {entry.strip().split(" ")[0]: entry.strip() for entry in self.field("Depends").split(",")}
        for library in ("libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6"):
            with self.subTest(library=library):
                self.assertIn(library, depends)
                self.assertIn("(>= ", depends[library], "no lowest version from the shared library's symbols")

    def test_files_owned_by_root_with_their_modes(self):
        listing = {}
        for line in run("dpkg-deb", "--contents", self.package).splitlines():
            mode, owner, *_, path = line.split()
            if not mode.startswith("d"):
                listing[os.path.relpath(path, "./usr")] = (mode, owner)
        self.assertEqual(sorted(listing), files(ARGS.appstream_id))
        for path, (mode, owner) in listing.items():
            with self.subTest(path=path):
                self.assertEqual(owner, "root/root")
                self.assertEqual(mode, "-rwxr-xr-x" if path == PROGRAM else "-rw-r--r--")

    def test_debugging_data_of_the_stripped_program_is_in_the_dbgsym_package(self):
        debug_package = self.builds[0][self.debug_name]
        with tempfile.TemporaryDirectory() as scratch:
            subprocess.run(["dpkg-deb", "-x", self.package, scratch], check=True)
            program = os.path.join(scratch, "usr", PROGRAM)
            sections = set(re.findall(r"\]\s+(\.\S+)", run("readelf", "-SW", program)))
            self.assertEqual(sections & {".symtab", ".debug_info", ".comment", ".note"}, set())
            build_id = re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "-n", program)).group(1)
        self.assertEqual(self.field("Package", debug_package), "velk-setup-dbgsym")
        self.assertIn(build_id, self.field("Build-Ids", debug_package).split())
        expected = f"./usr/lib/debug/.build-id/{build_id[:2]}/{build_id[2:]}.debug"
        self.assertIn(expected, [line.split()[-1] for line in run("dpkg-deb", "--contents", debug_package).splitlines()])

    def test_lintian_finds_nothing_but_the_kept_spelling(self):
        check = subprocess.run(["lintian", "--pedantic", "--display-info", "--display-experimental",
                                "--fail-on", "error,warning", *sorted(self.builds[0].values())],
                               capture_output=True, text=True)
        tags = [line for line in check.stdout.splitlines() if re.match(r"^[EWIPXON]: ", line)]
        unexpected = [tag for tag in tags if not KEPT_SPELLING.match(tag)]
        self.assertEqual(unexpected, [], "\n".join(tags))
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("--work", "--version", "--maintainer", "--appstream-id"):
        parser.add_argument(option, required=True)
    ARGS = parser.parse_args()
    unittest.main(argv=sys.argv[:1])
