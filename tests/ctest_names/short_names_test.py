#!/usr/bin/env python3
"""The short CTest names of GoogleTest listings, and the names of every test
registered in the build folder that VELK_BUILD_DIR names."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from short_names import ctest_script, names, parse_listing  # noqa: E402


def listing(*lines):
    return "Running main() from gtest_main.cc\n" + "\n".join(lines) + "\n"


class ShortNames(unittest.TestCase):
    def test_names(self):
        cases = [
            ("plain tests keep suite and name",
             listing("Suite.", "  DoesIt", "  DoesThat"),
             [("Suite.DoesIt", "Suite.DoesIt"), ("Suite.DoesThat", "Suite.DoesThat")]),
            ("one parameterised test: suite and case, no prefix",
             listing("Each/Routing.", "  TakesItsBranch/Step3  # GetParam() = step 3"),
             [("Routing/Step3", "Each/Routing.TakesItsBranch/Step3")]),
            ("two parameterised tests keep the test's name",
             listing("Each/Routing.", "  One/A  # GetParam() = a", "  Two/A  # GetParam() = a"),
             [("Routing.One/A", "Each/Routing.One/A"), ("Routing.Two/A", "Each/Routing.Two/A")]),
            ("a numbered case takes its printed value",
             listing("Screens/Load.", "  Sets/0  # GetParam() = 9600 x 7200 twips"),
             [("Load/9600_x_7200_twips", "Screens/Load.Sets/0")]),
            ("blanks and punctuation of a printed value become one underscore each",
             listing("Heights/BottomUp.", "  Starts/0  # GetParam() = height 7200, downward -2",
                     "  Starts/1  # GetParam() = \"31.5\" twips #1"),
             [("BottomUp/height_7200_downward_-2", "Heights/BottomUp.Starts/0"),
              ("BottomUp/31.5_twips_1", "Heights/BottomUp.Starts/1")]),
            ("values that read alike once plain fall back to full names",
             listing("S/P.", "  T/0  # GetParam() = a, b", "  T/1  # GetParam() = a b"),
             [("S/P.T/0", "S/P.T/0"), ("S/P.T/1", "S/P.T/1")]),
            ("a long printed value leaves the number",
             listing("S/P.", "  T/0  # GetParam() = 24-byte object <0A-86 90-DF AE-55 00-00 1D-86 90-DF>"),
             [("P/0", "S/P.T/0")]),
            ("a named case keeps its name over its value",
             listing("Texts/Bad.", "  T/Empty  # GetParam() = \"\""),
             [("Bad/Empty", "Texts/Bad.T/Empty")]),
            ("two instantiations of one suite fall back to full names",
             listing("A/P.", "  T/X  # GetParam() = 1", "B/P.", "  T/X  # GetParam() = 2"),
             [("A/P.T/X", "A/P.T/X"), ("B/P.T/X", "B/P.T/X")]),
            ("a plain suite beside its parameterised namesake",
             listing("Up.", "  Leaves", "Heights/Up.", "  Starts/0  # GetParam() = height 7200"),
             [("Up.Leaves", "Up.Leaves"), ("Up/height_7200", "Heights/Up.Starts/0")]),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                self.assertEqual(names(parse_listing(text)), expected)

    def test_script_gives_cmake_each_name_and_filter_whole(self):
        """Names hold blanks, commas, quotes and semicolons; each stays one argument."""
        pairs = [("Load/9600 x 7200, \"a;b\"", "Screens/Load.Sets/0"), ("Suite.DoesIt", "Suite.DoesIt")]
        prelude = ("function(add_test name program filter)\n  message(\"${name}|${program}|${filter}\")\n"
                   "endfunction()\nfunction(set_tests_properties)\nendfunction()\n")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "tests.cmake")
            with open(path, "w") as out:
                out.write(prelude + ctest_script("/b/my tests", pairs, "/b", ["qt"]))
            run = subprocess.run(["cmake", "-P", path], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr.splitlines(), [
            'Load/9600 x 7200, "a;b"|/b/my tests|--gtest_filter=Screens/Load.Sets/0',
            "Suite.DoesIt|/b/my tests|--gtest_filter=Suite.DoesIt"])


class RegisteredNames(unittest.TestCase):
    def test_no_name_needs_quoting(self):
        build = os.environ.get("VELK_BUILD_DIR")
        if not build:
            self.skipTest("VELK_BUILD_DIR names no build folder")
        listing = subprocess.run([os.environ.get("VELK_CTEST", "ctest"), "-N", "--test-dir", build],
                                 capture_output=True, text=True, check=True).stdout
        names = re.findall(r"^\s*Test\s+#\d+: (.*)$", listing, re.MULTILINE)
        self.assertGreater(len(names), 0, listing)
        self.assertEqual([name for name in names if re.search(r"[\s,;\"'\\]", name)], [])


if __name__ == "__main__":
    unittest.main()
