"""Draws the icon's pixel art as the PNG files a Linux desktop shows.

    make_icon_pngs.py ART_FILE OUTPUT_DIR

Writes window_icon_16.png and window_icon_32.png from the images of those
sizes, and window_icon_48.png from the 32 by 32 image, each art pixel taking
one or two pixels in turn; transparent where the art draws nothing.
"""
import os
import struct
import sys
import zlib

from make_icon_art import PALETTE, TRANSPARENT, art_from_command_line, colour_pixels, write_if_changed

# (size in pixels, art image it is drawn from)
SIZES = [(16, "16"), (32, "32"), (48, "32")]


def scaled(pixels, size):
    """Nearest art pixel for each of size x size pixels."""
    source = len(pixels)
    return [[pixels[y * source // size][x * source // size] for x in range(size)] for y in range(size)]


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


def main(argv):
    art = art_from_command_line(argv, __doc__)
    if isinstance(art, int):
        return art
    legend, rows, out_dir = art
    os.makedirs(out_dir, exist_ok=True)
    for size, image in SIZES:
        pixels = scaled(colour_pixels(legend, rows[image]), size)
        write_if_changed(os.path.join(out_dir, f"window_icon_{size}.png"), png(pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
