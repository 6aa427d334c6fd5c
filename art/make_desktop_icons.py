"""Draws the icon's pixel art as the files a Linux desktop shows.

    make_desktop_icons.py ART_FILE OUTPUT_DIR

Writes window_icon_<size>.png at each size of SIZES, every art pixel an
exact square of whole pixels, so that no outline comes out thicker on one
side than on the other; and window_icon.svg, the 32 by 32 art's squares as
rectangles. Transparent where the art draws nothing.
"""
import os
import struct
import sys
import zlib

from make_icon_art import PALETTE, TRANSPARENT, art_from_command_line, colour_pixels, write_if_changed

# (size in pixels, art image it is drawn from): each a whole multiple of its
# art, 48 of the 16-pixel drawing, whose outlines thicken evenly at 3 times.
SIZES = [(16, "16"), (32, "32"), (48, "16"), (64, "32"), (128, "32"), (256, "32")]
SVG_ART = "32"


def scaled(pixels, size):
    """Each art pixel as a factor x factor square."""
    factor, rest = divmod(size, len(pixels))
    if rest:
        raise ValueError(f"{size} pixels is no whole multiple of the {len(pixels)}-pixel art")
    return [[pixels[y // factor][x // factor] for x in range(size)] for y in range(size)]


def rgba(index):
    if index == TRANSPARENT:
        return b"\0\0\0\0"
    colour = PALETTE[index]
    return bytes((colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF, 0xFF))


def png(pixels):
    """An 8-bit RGBA PNG: signature, IHDR, one IDAT, IEND."""
    height, width = len(pixels), len(pixels[0])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + b"".join(rgba(p) for p in row) for row in pixels)  # filter type 0 per row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def svg(pixels):
    """One rectangle for each run of equal pixels in a row, on whole units."""
    size = len(pixels)
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
             f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">']
    for y, row in enumerate(pixels):
        x = 0
        while x < size:
            end = x
            while end < size and row[end] == row[x]:
                end += 1
            if row[x] != TRANSPARENT:
                lines.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" fill="#{PALETTE[row[x]]:06x}"/>')
            x = end
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def main(argv):
    art = art_from_command_line(argv, __doc__)
    if isinstance(art, int):
        return art
    legend, rows, out_dir = art
    os.makedirs(out_dir, exist_ok=True)
    for size, image in SIZES:
        pixels = scaled(colour_pixels(legend, rows[image]), size)
        write_if_changed(os.path.join(out_dir, f"window_icon_{size}.png"), png(pixels))
    write_if_changed(os.path.join(out_dir, "window_icon.svg"), svg(colour_pixels(legend, rows[SVG_ART])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
