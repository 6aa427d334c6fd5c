"""What installing the Linux program puts under its prefix."""
PROGRAM = "bin/velk-setup"
DESKTOP_ENTRY = "share/applications/velk-setup.desktop"
ICON_SIZES = (16, 32, 48)


def icon(size):
    return f"share/icons/hicolor/{size}x{size}/apps/velk-setup.png"


FILES = sorted([PROGRAM, DESKTOP_ENTRY] + [icon(size) for size in ICON_SIZES])
