"""Turns the icon's pixel art into a C++ header and the raw icon resources.

    make_icon_art.py ART_FILE OUTPUT_DIR

Writes into OUTPUT_DIR:
  icon_art.h              the images as palette indices, for any window system
  window_icon_<id>.bin    one RT_ICON image each (a DIB: header, palette,
                          colour bits, transparency mask), ids 30001 to 30003
  window_icon_group.bin   the RT_GROUP_ICON directory that lists them
  window_icon.rc          the resource statements that embed those files
"""
import os
import struct
import sys

TRANSPARENT = 0xFF
BLACK, WHITE = 0, 15

# The 16 standard colours, 0xRRGGBB, in their usual index order.
PALETTE = [
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
]

# (resource id, C++ name, source image, bits per pixel)
IMAGES = [
    (30001, "kWindow32Mono", "mono32", 1),
    (30002, "kWindow32", "32", 4),
    (30003, "kWindow16", "16", 4),
]
GROUP_ID = 1


class ArtError(Exception):
    pass


def parse_art(text):
    """Returns (legend, images): legend maps a character to (index, mono),
    images maps a size ("32", "16") to its rows of characters."""
    legend, images = {}, {}
    current = None
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        words = stripped.split()
        if words[0] == "colour":
            if len(words) != 4 or len(words[1]) != 1:
                raise ArtError(f"line {number}: expected: colour CHAR INDEX MONO")
            char, index, mono = words[1:]
            if index == "none":
                value = TRANSPARENT
            elif index.isdigit() and int(index) < 16:
                value = int(index)
            else:
                raise ArtError(f"line {number}: colour index must be 0 to 15 or none")
            if mono not in ("black", "white", "none", "half"):
                raise ArtError(f"line {number}: black-and-white value must be black, white, none or half")
            legend[char] = (value, mono)
        elif words[0] == "image":
            if len(words) != 2 or words[1] not in ("32", "16") or words[1] in images:
                raise ArtError(f"line {number}: expected a new image 32 or image 16")
            current = words[1]
            images[current] = []
        elif current is not None and len(images[current]) < int(current):
            row, size = stripped, int(current)
            if len(row) != size:
                raise ArtError(f"line {number}: row of {len(row)} pixels, the image is {size} wide")
            unknown = set(row) - set(legend)
            if unknown:
                raise ArtError(f"line {number}: no colour for {''.join(sorted(unknown))}")
            images[current].append(row)
        else:
            raise ArtError(f"line {number}: unexpected text")
    for size in ("32", "16"):
        if size not in images:
            raise ArtError(f"no image {size}")
        if len(images[size]) != int(size):
            raise ArtError(f"image {size} has {len(images[size])} rows")
    return legend, images


def colour_pixels(legend, rows):
    return [[legend[c][0] for c in row] for row in rows]


def mono_pixels(legend, rows):
    def mono(char, x, y):
        kind = legend[char][1]
        if kind == "half":
            return BLACK if (x + y) % 2 == 0 else TRANSPARENT
        return {"black": BLACK, "white": WHITE, "none": TRANSPARENT}[kind]

    return [[mono(c, x, y) for x, c in enumerate(row)] for y, row in enumerate(rows)]


def packed_rows(pixels, bits, value_of):
    """Bottom-up rows of `bits` per pixel, each padded to four bytes."""
    out = bytearray()
    for row in reversed(pixels):
        accumulator, filled, line = 0, 0, bytearray()
        for pixel in row:
            accumulator = (accumulator << bits) | value_of(pixel)
            filled += bits
            if filled == 8:
                line.append(accumulator)
                accumulator, filled = 0, 0
        if filled:
            line.append(accumulator << (8 - filled))
        while len(line) % 4:
            line.append(0)
        out += line
    return bytes(out)


def icon_image(pixels, bits):
    """One RT_ICON resource: the DIB with its height doubled for the mask."""
    height, width = len(pixels), len(pixels[0])
    if bits == 1:
        colours = [PALETTE[BLACK], PALETTE[WHITE]]
        to_bits = {BLACK: 0, WHITE: 1, TRANSPARENT: 0}.__getitem__
    else:
        colours = PALETTE
        to_bits = lambda index: 0 if index == TRANSPARENT else index
    colour_bits = packed_rows(pixels, bits, to_bits)
    mask = packed_rows(pixels, 1, lambda index: 1 if index == TRANSPARENT else 0)
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0,
                         len(colour_bits) + len(mask), 0, 0, 0, 0)
    palette = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0) for c in colours)
    return header + palette + colour_bits + mask


def group_directory(entries):
    """entries: (id, width, height, bits, size in bytes)."""
    out = struct.pack("<HHH", 0, 1, len(entries))
    for resource_id, width, height, bits, size in entries:
        out += struct.pack("<BBBBHHIH", width % 256, height % 256, 1 << bits, 0, 1, bits, size, resource_id)
    return out


def cxx_header(named_pixels):
    lines = [
        "#pragma once",
        "// Generated from art/window_icon.txt by art/make_icon_art.py.",
        "#include <cstdint>",
        "",
        "namespace velk::art {",
        "",
        "// Palette index per pixel, rows top-down; kTransparent where nothing is drawn.",
        "struct Image {",
        "    int width;",
        "    int height;",
        "    const std::uint8_t* indices;",
        "};",
        "",
        "// The 16 standard colours, 0xRRGGBB.",
        "inline constexpr std::uint32_t kPalette[16] = {",
        "    " + ", ".join(f"0x{c:06X}" for c in PALETTE[:8]) + ",",
        "    " + ", ".join(f"0x{c:06X}" for c in PALETTE[8:]) + ",",
        "};",
        "inline constexpr std::uint8_t kTransparent = 0xFF;",
        "",
    ]
    for name, pixels in named_pixels:
        flat = [p for row in pixels for p in row]
        lines.append(f"inline constexpr std::uint8_t {name}Indices[{len(flat)}] = {{")
        for row in pixels:
            lines.append("    " + ", ".join(f"{p:3d}" for p in row) + ",")
        lines.append("};")
        lines.append(f"inline constexpr Image {name} = {{{len(pixels[0])}, {len(pixels)}, {name}Indices}};")
        lines.append("")
    lines.append("}  // namespace velk::art")
    return "\n".join(lines) + "\n"


def rc_string(path):
    return '"' + path.replace("\\", "\\\\").replace('"', '""') + '"'


def write_if_changed(path, data):
    if isinstance(data, str):
        data = data.encode()
    try:
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path, "wb") as out:
        out.write(data)


def art_from_command_line(argv, usage):
    """(legend, rows, output folder) from ART_FILE OUT_DIR, or the exit status
    after saying what is wrong."""
    if len(argv) != 3:
        print(usage, file=sys.stderr)
        return 2
    art_file, out_dir = argv[1], os.path.abspath(argv[2])
    with open(art_file, encoding="utf-8") as source:
        try:
            legend, rows = parse_art(source.read())
        except ArtError as error:
            print(f"{art_file}: {error}", file=sys.stderr)
            return 1
    return legend, rows, out_dir


def main(argv):
    art = art_from_command_line(argv, __doc__)
    if isinstance(art, int):
        return art
    legend, rows, out_dir = art
    pixels = {
        "32": colour_pixels(legend, rows["32"]),
        "16": colour_pixels(legend, rows["16"]),
        "mono32": mono_pixels(legend, rows["32"]),
    }
    os.makedirs(out_dir, exist_ok=True)
    entries, rc_lines = [], ["// Generated by art/make_icon_art.py: the program's icon, type 3 images, type 14 group."]
    for resource_id, _, source, bits in IMAGES:
        image = icon_image(pixels[source], bits)
        path = os.path.join(out_dir, f"window_icon_{resource_id}.bin")
        write_if_changed(path, image)
        size = len(pixels[source])
        entries.append((resource_id, size, size, bits, len(image)))
        rc_lines.append(f"{resource_id} 3 {rc_string(path)}")
    group_path = os.path.join(out_dir, "window_icon_group.bin")
    write_if_changed(group_path, group_directory(entries))
    rc_lines.append(f"{GROUP_ID} 14 {rc_string(group_path)}")
    write_if_changed(os.path.join(out_dir, "window_icon.rc"), "\n".join(rc_lines) + "\n")
    write_if_changed(os.path.join(out_dir, "icon_art.h"),
                     cxx_header([("kWindow32", pixels["32"]), ("kWindow16", pixels["16"]),
                                 ("kWindow32Mono", pixels["mono32"])]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
