"""The exit status of each ending, as the README promises it to scripts and
deployment tools. Written out here rather than read from the program, so
that a changed value in the program fails the tests."""

# ending: (Setup.exe's status, velk-setup's status)
EXIT_STATUSES = {
    "installed": (0, 0),
    "cancelled": (1602, 66),
    "failed": (1603, 67),
    "no window": (1, 1),
    # velk-setup alone takes a command line: --help or --version answered,
    # or a command line or a named file that it refuses.
    "answered": (None, 0),
    "refused": (None, 2),
}


def seen_by_parent(program, ending):
    """What a POSIX parent sees when the program ends so: the whole status of
    velk-setup, the low byte of Setup.exe's under wine."""
    windows, linux = EXIT_STATUSES[ending]
    return windows & 0xFF if program == "windows" else linux
