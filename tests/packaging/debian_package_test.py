#!/usr/bin/env python3
"""`cpack -G DEB` from the build folder: the package's control fields, a
version that sorts as a beta, its dependencies found by dpkg-shlibdeps, the
files it installs, and lintian's verdict.

    debian_package_test.py BUILD_DIR VERSION MAINTAINER APPSTREAM_ID
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from installed_files import PROGRAM, files  # noqa: E402

BUILD_DIR = VERSION = MAINTAINER = APPSTREAM_ID = None

# Below warning level, but each of them once found in this package and
# fixed: the program's hardening, its stripping and the desktop entry.
FIXED_INFO_TAGS = ("hardening-no-", "binary-has-unneeded-section", "desktop-entry-lacks-keywords-entry",
                   "extended-description-is-probably-too-short")


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def sorts_below(version, other):
    return subprocess.run(["dpkg", "--compare-versions", version, "lt", other]).returncode == 0


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="velk-deb-")
        built = subprocess.run([os.environ.get("VELK_CPACK", "cpack"), "-G", "DEB",
                                "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", cls.folder.name],
                               capture_output=True, text=True)
        if built.returncode != 0:
            raise AssertionError("cpack failed:\n" + built.stdout + built.stderr)
        packages = glob.glob(os.path.join(cls.folder.name, "*.deb"))
        if len(packages) != 1:
            raise AssertionError(f"cpack made {packages}, not one package")
        cls.package = packages[0]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def field(self, name):
        return run("dpkg-deb", "--field", self.package, name).strip()

    def test_control_fields(self):
        architecture = run("dpkg", "--print-architecture").strip()
        for name, value in (("Package", "velk-setup"), ("Version", VERSION), ("Architecture", architecture),
                            ("Maintainer", MAINTAINER), ("Section", "utils")):
            with self.subTest(field=name):
                self.assertEqual(self.field(name), value)
        self.assertTrue(self.field("Description"), "no description")
        self.assertEqual(os.path.basename(self.package), f"velk-setup_{VERSION}_{architecture}.deb")

    def test_version_of_the_beta_sorts_below_the_final_release(self):
        self.assertTrue(sorts_below(VERSION, "4.0"), f"{VERSION} is not below 4.0")
        self.assertTrue(sorts_below(VERSION, "4.0.0"), f"{VERSION} is not below 4.0.0")
        self.assertTrue(sorts_below("3.99", VERSION), f"{VERSION} is not above a Velk 3")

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
        self.assertEqual(sorted(listing), files(APPSTREAM_ID))
        for path, (mode, owner) in listing.items():
            with self.subTest(path=path):
                self.assertEqual(owner, "root/root")
                self.assertEqual(mode, "-rwxr-xr-x" if path == PROGRAM else "-rw-r--r--")

    def test_lintian_finds_no_error_and_no_warning(self):
        # Info and pedantic tags are shown too, so that a failure lists all of them.
        check = subprocess.run(["lintian", "--pedantic", "--display-info", "--display-experimental",
                                "--fail-on", "error,warning", self.package], capture_output=True, text=True)
        tags = [line for line in check.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
        failing = [tag for tag in tags if tag[0] in "EW" or any(f": {fixed}" in tag for fixed in FIXED_INFO_TAGS)]
        self.assertEqual(failing, [], "\n".join(tags))
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)


if __name__ == "__main__":
    BUILD_DIR, VERSION, MAINTAINER, APPSTREAM_ID = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1])
