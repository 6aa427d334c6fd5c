#!/usr/bin/python3
"""The time that Setup.exe is stamped with, as source_date.py looks it up:
the changelog's newest date as dpkg reads it (which the package's files
take), whatever the builder's time zone and whether or not the source is
in git; SOURCE_DATE_EPOCH before it; a changelog without a date refused.

    source_date_test.py SOURCE_DATE_PY
"""
import os
import subprocess
import sys
import tempfile

TRAILER = " -- Velk Software <velk-support@example.com>  {}\n"
OLDER = "velk-setup (3.9) unstable; urgency=medium\n\n  * Older.\n\n" + TRAILER.format(
    "Mon, 01 Jun 2026 08:00:00 +0000")


def changelog(date_line):
    return "velk-setup (4.0~beta1) unstable; urgency=medium\n\n  * Newer.\n\n" + date_line + "\n" + OLDER


# (what, changelog text, SOURCE_DATE_EPOCH or None, the seconds expected: None for dpkg's reading, or a message)
CASES = [
    ("a date in UTC", changelog(TRAILER.format("Sat, 19 Dec 2026 12:00:00 +0000")), None, None),
    ("a date east of UTC", changelog(TRAILER.format("Sat, 19 Dec 2026 12:00:00 +0530")), None, None),
    ("a date west of UTC", changelog(TRAILER.format("Fri, 18 Dec 2026 23:30:00 -0800")), None, None),
    ("a date in -0000, no zone of the builder's", changelog(TRAILER.format("Sat, 19 Dec 2026 12:00:00 -0000")),
     None, None),
    ("SOURCE_DATE_EPOCH before the changelog", changelog(TRAILER.format("Sat, 19 Dec 2026 12:00:00 +0000")),
     "1234567890", 1234567890),
    ("no date in the newest entry", changelog(" -- Velk Software <velk-support@example.com>"), None,
     "no date in the newest entry's last line"),
    ("SOURCE_DATE_EPOCH that is no time", changelog(TRAILER.format("Sat, 19 Dec 2026 12:00:00 +0000")),
     "tomorrow", "SOURCE_DATE_EPOCH must be a whole number of seconds"),
]

# Zones far from UTC either way, where a date read in local time is hours off.
BUILDER_ZONES = ("UTC", "Pacific/Kiritimati", "America/Adak")


def dpkg_timestamp(source):
    return int(subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(source, "debian", "changelog"),
                               "-STimestamp"], capture_output=True, text=True, check=True).stdout)


def look_up(script, source, output, zone, given, git):
    env = {name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"}
    env["TZ"] = zone
    if given is not None:
        env["SOURCE_DATE_EPOCH"] = given
    if git:  # a repository whose commit is of another time than the changelog's
        env.update(GIT_AUTHOR_DATE="@1500000000 +0000", GIT_COMMITTER_DATE="@1500000000 +0000",
                   GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@example.com", GIT_COMMITTER_NAME="t",
                   GIT_COMMITTER_EMAIL="t@example.com")
        for command in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "changelog"]):
            subprocess.run(["git", "-C", source, *command], env=env, check=True, capture_output=True)
    return subprocess.run([sys.executable, script, source, output], env=env, capture_output=True, text=True)


def main():
    script = sys.argv[1]
    failures = []
    for what, text, given, expected in CASES:
        for zone in BUILDER_ZONES:
            for git in (False, True):
                where = f"{what}, TZ={zone}, {'in git' if git else 'outside git'}"
                with tempfile.TemporaryDirectory() as source:
                    os.mkdir(os.path.join(source, "debian"))
                    with open(os.path.join(source, "debian", "changelog"), "w", encoding="utf-8") as out:
                        out.write(text)
                    output = os.path.join(source, "source_date_epoch.txt")
                    result = look_up(script, source, output, zone, given, git)
                    if isinstance(expected, str):
                        if result.returncode == 0 or expected not in result.stderr:
                            failures.append(f"{where}: status {result.returncode}, {result.stderr.strip()!r}, "
                                            f"not a refusal saying {expected!r}")
                        continue
                    want = dpkg_timestamp(source) if expected is None else expected
                    if result.returncode != 0:
                        failures.append(f"{where}: refused: {result.stderr.strip()}")
                        continue
                    with open(output, encoding="ascii") as written:
                        got = written.read()
                    if got != f"{want}\n":
                        failures.append(f"{where}: wrote {got!r}, not {want}")
    for failure in failures:
        print("FAILED", failure, file=sys.stderr)
    if not failures:
        print("passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
