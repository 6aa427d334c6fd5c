"""The exit status of each outcome, read from the program's own header, so that
the tests and the program can never disagree about them."""
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "outcome.h")


def outcomes(header=HEADER):
    """{"installed": status, ...}: each enumerator of Outcome, lower case."""
    with open(header) as f:
        text = f.read()
    body = re.search(r"enum class Outcome\b[^{]*\{(.*?)\};", text, re.S)
    if not body:
        raise RuntimeError(f"no enum class Outcome in {header}")
    found = {name.lower(): int(value) for name, value in re.findall(r"(\w+)\s*=\s*(\d+)", body.group(1))}
    if "installed" not in found:
        raise RuntimeError(f"Outcome in {header} has no Installed: {found}")
    return found


def posix_statuses(header=HEADER):
    """What a POSIX parent sees of each: the low byte, which is also what
    velk-setup returns."""
    return {name: value & 0xFF for name, value in outcomes(header).items()}
