"""What installing the Linux program puts under its prefix."""
PROGRAM = "bin/velk-setup"
DESKTOP_ENTRY = "share/applications/velk-setup.desktop"
MANUAL_PAGE = "share/man/man1/velk-setup.1.gz"
COPYRIGHT = "share/doc/velk-setup/copyright"
CHANGELOG = "share/doc/velk-setup/changelog.gz"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
SCALABLE_ICON = "share/icons/hicolor/scalable/apps/velk-setup.svg"


def icon(size):
    return f"share/icons/hicolor/{size}x{size}/apps/velk-setup.png"


def metainfo(appstream_id):
    return f"share/metainfo/{appstream_id}.metainfo.xml"


def files(appstream_id):
    return sorted([PROGRAM, DESKTOP_ENTRY, MANUAL_PAGE, COPYRIGHT, CHANGELOG, SCALABLE_ICON, metainfo(appstream_id)] +
                  [icon(size) for size in ICON_SIZES])
