#!/usr/bin/env python3
"""Writes the time that Setup.exe's build stamps into it, in seconds since
1970: SOURCE_DATE_EPOCH when it is set, else the date of the newest entry of
debian/changelog, as Debian's package builds take it. Never the last commit's
time: a release tarball has none, and Setup.exe built from it must be the
same file as one built from a clone. The file is rewritten only when the time
changes, so that only then is Setup.exe made anew.

    source_date.py SOURCE_DIR OUTPUT_FILE
"""
import datetime
import email.utils
import os
import sys

LARGEST = 0xFFFFFFFF  # a PE time stamp has 32 bits


def changelog_time(source):
    """The date of debian/changelog's newest entry, from its " -- " line."""
    path = os.path.join(source, "debian", "changelog")
    with open(path, encoding="utf-8") as changelog:
        trailer = next((line for line in changelog if line.startswith(" -- ")), None)
    date = trailer.rpartition(">  ")[2].strip() if trailer else ""
    try:
        when = email.utils.parsedate_to_datetime(date)
    except (TypeError, ValueError):
        raise SystemExit(f"{path}: no date in the newest entry's last line: {trailer!r}")
    # "-0000" reads as no zone, which timestamp() would take as the builder's.
    if when.tzinfo is None:
        when = when.replace(tzinfo=datetime.timezone.utc)
    return int(when.timestamp())


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, output = sys.argv[1:]
    given = os.environ.get("SOURCE_DATE_EPOCH")
    if given is not None:
        if not given.isdigit() or int(given) > LARGEST:
            print(f"SOURCE_DATE_EPOCH must be a whole number of seconds from 0 to {LARGEST}, not {given!r}",
                  file=sys.stderr)
            return 1
        seconds = int(given)
    else:
        seconds = changelog_time(source)
        if not 0 <= seconds <= LARGEST:
            print(f"the changelog's date, {seconds}, does not fit in a time stamp of 32 bits", file=sys.stderr)
            return 1
    text = f"{seconds}\n"
    try:
        with open(output, encoding="ascii") as old:
            if old.read() == text:
                return 0
    except OSError:
        pass
    with open(output + ".tmp", "w", encoding="ascii") as new:
        new.write(text)
    os.replace(output + ".tmp", output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
