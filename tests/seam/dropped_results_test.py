#!/usr/bin/env python3
"""Every operation of the platform seam that can fail gives a result that the
compiler will not let be dropped: a call that drops it fails a build with
warnings as errors, both through the seam's base class and through an
override that does not repeat any attribute, as the backends' and the test
doubles' overrides do not. The same call with its result cast to void builds,
so a failure is the dropped result's and not a broken snippet's. Every
operation of the seam that returns something and is not a const query must
be one of the cases, so that a new one cannot return a plain bool unseen.

    dropped_results_test.py --compiler CXX --source DIR
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The seam's headers whose classes hold the operations.
SEAM_HEADERS = ["platform/file_system.h", "platform/forms.h"]

# (class, the override as a backend declares it, the call)
MEMBER_CASES = [
    ("FileSystem", "Result holdStartFolder() override;", "holdStartFolder()"),
    ("FileSystem", "Result startFolderHeld() override;", "startFolderHeld()"),
    ("FileSystem", "Result holdFolder(const std::string& folder) override;", 'holdFolder("/opt")'),
    ("FileSystem", "Exclusive renameNoReplace(std::string_view from, std::string_view to) override;",
     'renameNoReplace("a", "b")'),
    ("FileSystem",
     "Exclusive copyToNew(std::string_view source, std::string_view to, std::string_view like) override;",
     'copyToNew("a", "b", "c")'),
    ("FileSystem", "Result replace(std::string_view from, std::string_view to) override;", 'replace("a", "b")'),
    ("FileSystem", "Result flushFolder() override;", "flushFolder()"),
    ("FileSystem", "Result removeFile(std::string_view name) override;", 'removeFile("a")'),
    ("FileSystem", "Result removeAtRestart(std::string_view name) override;", 'removeAtRestart("a")'),
    ("FileSystem", "Result sameEntry(std::string_view source, std::string_view name) override;",
     'sameEntry("a", "b")'),
    ("Forms", "Result setCaption(ControlId label, std::string_view text) override;",
     'setCaption(ControlId::Label3, "a")'),
    ("Forms", "Result repaint(ControlId label) override;", "repaint(ControlId::Label3)"),
    ("Forms", "Maybe<std::string> text(ControlId textBox) override;", "text(ControlId::Text1)"),
    ("Forms", "Result messageBox(std::string_view prompt, std::string_view title) override;",
     'messageBox("a", "b")'),
    # Compiled, never run: any Work will do.
    ("Forms", "Result keepAliveWhile(Work& work) override;", "keepAliveWhile(*new WorkOf<Result (*)()>(nullptr))"),
]

# Free functions of the seam: (name, the call)
FREE_CASES = [
    ("startForms", "startForms(0, nullptr, FormLayout{})"),
]

PRELUDE = """#include "platform/file_system.h"
#include "platform/forms.h"
#include "platform/start.h"
namespace velk {
"""


def member_snippet(base, override, call, through, kept):
    use = f"static_cast<void>(seam.{call})" if kept else f"seam.{call}"
    if through == "the base class":
        return PRELUDE + f"void drop({base}& seam) {{ {use}; }}\n}}\n"
    return PRELUDE + f"struct Backend : {base} {{ {override} }};\nvoid drop(Backend& seam) {{ {use}; }}\n}}\n"


def free_snippet(call, kept):
    use = f"static_cast<void>({call})" if kept else call
    return PRELUDE + f"void drop() {{ {use}; }}\n}}\n"


def compile_snippet(compiler, source, folder, name, text):
    path = os.path.join(folder, re.sub(r"\W+", "_", name) + ".cpp")
    with open(path, "w") as snippet:
        snippet.write(text)
    result = subprocess.run([compiler, "-std=c++17", "-fsyntax-only", "-Werror", "-I", source, path],
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    return result.returncode, result.stderr


def declared_operations(source):
    """(class, operation) of every non-const virtual that returns something."""
    found = set()
    for header in SEAM_HEADERS:
        with open(os.path.join(source, header)) as text:
            content = text.read()
        for block in re.finditer(r"class (\w+)[^{;]*\{(.*?)\n\};", content, re.S):
            for line in block.group(2).splitlines():
                match = re.match(r"\s*(?:\[\[\w+\]\]\s*)*virtual\s+(.+?)\s+(\w+)\((.*)\)(.*)= 0;", line)
                if not match or match.group(1) == "void" or "const" in match.group(4):
                    continue
                found.add((block.group(1), match.group(2)))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    if not shutil.which(args.compiler):
        print(f"FAILED: no compiler {args.compiler} (dev/deps test installs them)", file=sys.stderr)
        return 1
    failures = []

    covered = {(base, re.match(r"(\w+)\(", call).group(1)) for base, _, call in MEMBER_CASES}
    declared = declared_operations(args.source)
    if not declared:
        failures.append(f"no operation found in {', '.join(SEAM_HEADERS)}: has their layout changed?")
    for base, operation in sorted(declared - covered):
        failures.append(f"{base}::{operation} returns something and is no case here: add it")

    jobs = []
    for base, override, call in MEMBER_CASES:
        for through in ("the base class", "an override"):
            for kept in (False, True):
                jobs.append((f"{base}::{call} through {through}", kept,
                             member_snippet(base, override, call, through, kept)))
    for name, call in FREE_CASES:
        for kept in (False, True):
            jobs.append((name, kept, free_snippet(call, kept)))

    with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(8) as pool:
        runs = [(what, kept, text,
                 pool.submit(compile_snippet, args.compiler, args.source, folder,
                             f"{what} {'kept' if kept else 'dropped'}", text))
                for what, kept, text in jobs]
        for what, kept, text, run in runs:
            status, errors = run.result()
            if kept and status != 0:
                failures.append(f"{what}, cast to void, does not build:\n{text}{errors}")
            elif not kept and status == 0:
                failures.append(f"{what}: a dropped result builds without a word:\n{text}")
            elif not kept and "nodiscard" not in errors:
                failures.append(f"{what}: a dropped result fails, but not for being dropped:\n{errors}")

    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"{args.compiler}: every dropped result of the seam fails the build, through its base class and "
          f"through an override; each cast to void builds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
