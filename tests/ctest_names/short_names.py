#!/usr/bin/env python3
"""Registers a GoogleTest program's tests with CTest under short names.

    short_names.py PROGRAM CTEST_FILE WORKING_DIRECTORY [LABEL...]

CTest pads every line of its report to the longest name, and the names that
GoogleTest gives parameterised tests run past 100 columns. So a parameterised
case is named Suite/Case, its instantiation's prefix and, where the suite has
only one test, the test's own name left out; a case known only by its number
is named by its printed value, each run of blanks and punctuation in it an
underscore, so that a name never needs quoting in a shell or in ctest -R. A
short name that two tests would share falls back to their full names. Each
test still runs by its full name.
"""
import re
import subprocess
import sys

PRINTED_VALUE = re.compile(r"\s+# GetParam\(\) = (.*)$")
LONGEST_PRINTED_VALUE = 40
NOT_IN_A_NAME = re.compile(r"[^A-Za-z0-9.+-]+")


def parse_listing(text):
    """(suite, test, printed value or None) for each line of --gtest_list_tests."""
    cases, suite = [], None
    for line in text.splitlines():
        if not line.strip() or line.startswith("Running main()"):
            continue
        if not line.startswith(" "):
            suite = re.sub(r"\.(\s+#.*)?$", "", line.strip())
            continue
        match = PRINTED_VALUE.search(line)
        test = re.sub(r"\s+#.*$", "", line.strip())
        cases.append((suite, test, match.group(1) if match else None))
    return cases


def short_name(suite, test, printed, tests_in_suite):
    if "/" not in test:
        return f"{suite}.{test}"
    plain_suite = suite.split("/")[-1]
    method, case = test.split("/", 1)
    if case.isdigit() and printed and len(printed) <= LONGEST_PRINTED_VALUE:
        case = NOT_IN_A_NAME.sub("_", printed).strip("_") or case
    head = plain_suite if tests_in_suite == 1 else f"{plain_suite}.{method}"
    return f"{head}/{case}"


def names(cases):
    """[(ctest name, full gtest name)] in the listing's order."""
    methods = {}
    for suite, test, _ in cases:
        methods.setdefault(suite, set()).add(test.split("/")[0])
    chosen = [short_name(suite, test, printed, len(methods[suite])) for suite, test, printed in cases]
    full = [f"{suite}.{test}" for suite, test, _ in cases]
    taken = {}
    for name in chosen:
        taken[name] = taken.get(name, 0) + 1
    pairs = [(name if taken[name] == 1 else whole, whole) for name, whole in zip(chosen, full)]
    if len({name for name, _ in pairs}) != len(pairs):
        return [(whole, whole) for whole in full]
    return pairs


def bracket(text):
    return f"[==[{text}]==]"


def ctest_script(program, pairs, working_directory, labels):
    lines = []
    for name, whole in pairs:
        lines.append(f"add_test({bracket(name)} {bracket(program)} {bracket('--gtest_filter=' + whole)})")
        properties = [f"WORKING_DIRECTORY {bracket(working_directory)}",
                      'SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]"']
        if labels:
            properties.append("LABELS " + bracket(";".join(labels)))
        lines.append(f"set_tests_properties({bracket(name)} PROPERTIES {' '.join(properties)})")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    program, ctest_file, working_directory, labels = argv[1], argv[2], argv[3], argv[4:]
    listing = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True, timeout=120)
    if listing.returncode != 0:
        print(f"{program} --gtest_list_tests failed:\n{listing.stdout}{listing.stderr}", file=sys.stderr)
        return 1
    script = ctest_script(program, names(parse_listing(listing.stdout)), working_directory, labels)
    with open(ctest_file, "w", encoding="utf-8") as out:
        out.write(script)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
