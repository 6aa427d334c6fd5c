#!/usr/bin/python3
"""Reads Setup.exe back and checks one aspect of it: its version record, its
icon against the pixel art, its manifest, what it imports, what its header
claims (the Windows it needs, its checksum), its hardening (address space
randomisation and data execution prevention), or its size without its
signature, if it has one.

    check_setup_exe.py --exe SETUP_EXE --art ART_FILE --company NAME [--max-bytes N] ASPECT
"""
import argparse
import os
import struct
import sys
import xml.etree.ElementTree as ET

import pefile

RT_ICON, RT_VERSION, RT_GROUP_ICON, RT_MANIFEST = 3, 16, 14, 24

# DLLs that every Windows has; nothing else may be needed beside Setup.exe.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ntdll.dll", "ole32.dll"}

STANDARD_COLOURS = [
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
]
BLACK, WHITE = 0x000000, 0xFFFFFF


class Failed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def resources(pe):
    """{(type, id): [data of each language]} from the resource directory."""
    found = {}
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    check(directory is not None, "Setup.exe has no resources")
    for kind in directory.entries:
        for name in kind.directory.entries:
            key = (kind.id if kind.id is not None else str(kind.name), name.id if name.id is not None else str(name.name))
            for language in name.directory.entries:
                entry = language.data.struct
                data = pe.get_data(entry.OffsetToData, entry.Size)
                found.setdefault(key, []).append((language.id, data))
    return found


def only_resource(found, kind, number):
    check((kind, number) in found, f"no resource of type {kind} with id {number}")
    entries = found[(kind, number)]
    check(len(entries) == 1, f"resource {kind}/{number} exists in {len(entries)} languages")
    return entries[0][1]


# --- version record -------------------------------------------------------

def version_blocks(data, offset, end):
    """Children of a VS_VERSIONINFO-style block: (key, value bytes, is_text, children range)."""
    while offset + 6 <= end:
        length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
        check(length >= 6, f"broken version block at {offset}")
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6:key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if is_text else value_length
        value = data[value_start:value_start + value_bytes]
        children = ((value_start + value_bytes + 3) & ~3, offset + length)
        yield key, value, is_text, children
        offset = (offset + length + 3) & ~3


def text_value(value):
    text = value.decode("utf-16-le")
    return text[:-1] if text.endswith("\0") else text


def check_version(pe, found, args):
    data = only_resource(found, RT_VERSION, 1)
    (root,) = list(version_blocks(data, 0, len(data)))
    key, fixed, _, (start, end) = root
    check(key == "VS_VERSION_INFO", f"version record named {key!r}")
    check(len(fixed) == 52, f"fixed part of {len(fixed)} bytes")
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os_kind, file_type,
     subtype, _, _) = struct.unpack("<13I", fixed)
    check(signature == 0xFEEF04BD, "fixed part has no signature")
    want = [
        ("file version", (file_ms, file_ls), (0x00040000, 0)),
        ("product version", (product_ms, product_ls), (0x00040000, 0)),
        ("flags", flags, 0),
        ("operating system", os_kind, 0x00000004),  # VOS__WINDOWS32
        ("file type", file_type, 0x00000001),  # VFT_APP
        ("subtype", subtype, 0),
    ]
    for name, got, expected in want:
        check(got == expected, f"{name} is {got!r}, not {expected!r}")

    children = {key: (value, child_range) for key, value, _, child_range in version_blocks(data, start, end)}
    check(set(children) == {"StringFileInfo", "VarFileInfo"}, f"version blocks {sorted(children)}")

    tables = list(version_blocks(data, *children["StringFileInfo"][1]))
    check([t[0] for t in tables] == ["040904B0"], f"string tables {[t[0] for t in tables]}, want 040904B0 only")
    strings = [(key, text_value(value)) for key, value, is_text, _ in version_blocks(data, *tables[0][3])]
    expected_strings = [
        ("Comments", "Build 98040000"),
        ("CompanyName", args.company),
        ("ProductName", "Velk Setup Utility"),
        ("FileVersion", "4.00"),
        ("ProductVersion", "4.00"),
        ("InternalName", "Setup"),
        ("OriginalFilename", "Setup.exe"),
    ]
    check(strings == expected_strings, f"version strings {strings}")

    translations = list(version_blocks(data, *children["VarFileInfo"][1]))
    check([t[0] for t in translations] == ["Translation"], "VarFileInfo holds no Translation alone")
    pairs = struct.unpack(f"<{len(translations[0][1]) // 2}H", translations[0][1])
    check(pairs == (0x0409, 1200), f"translation {pairs}, want US English in code page 1200")
    print("version record: 4.0.0.0, VOS__WINDOWS32, VFT_APP, no flags, 040904B0 with", strings)


# --- icon -----------------------------------------------------------------

def read_art(path):
    """{size: rows of (colour, mono)} from the art file, as the art file documents it."""
    legend, images, current = {}, {}, None
    with open(path, encoding="utf-8") as art:
        for line in art:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "colour":
                char, index, mono = words[1:]
                legend[char] = (None if index == "none" else STANDARD_COLOURS[int(index)], mono)
            elif words[0] == "image":
                current = int(words[1])
                images[current] = []
            else:
                images[current].append(words[0])
    return legend, images


def expected_pixels(legend, rows, mono):
    """Top-down rows of colours, None where transparent."""
    out = []
    for y, row in enumerate(rows):
        line = []
        for x, char in enumerate(row):
            colour, kind = legend[char]
            if not mono:
                line.append(colour)
            elif kind == "half":
                line.append(BLACK if (x + y) % 2 == 0 else None)
            else:
                line.append({"black": BLACK, "white": WHITE, "none": None}[kind])
        out.append(line)
    return out


def decode_icon_image(data):
    """(width, height, bits, palette, top-down rows of colours, None where the mask is set)."""
    (size, width, double_height, planes, bits, compression) = struct.unpack_from("<IiiHHI", data, 0)
    check(size == 40, f"image header of {size} bytes")
    check(compression == 0, "compressed image")
    check(planes == 1, f"{planes} planes")
    height = double_height // 2
    colours = 1 << bits
    palette = []
    for i in range(colours):
        b, g, r, _ = data[40 + 4 * i:44 + 4 * i]
        palette.append((r << 16) | (g << 8) | b)
    xor_start = 40 + 4 * colours
    xor_stride = ((width * bits + 31) // 32) * 4
    and_stride = ((width + 31) // 32) * 4
    and_start = xor_start + xor_stride * height
    check(len(data) == and_start + and_stride * height,
          f"image of {len(data)} bytes, its bitmaps need {and_start + and_stride * height}")
    rows = []
    for y in range(height):
        stored = height - 1 - y  # bitmaps are stored bottom-up
        line = []
        for x in range(width):
            bit_offset = x * bits
            byte = data[xor_start + stored * xor_stride + bit_offset // 8]
            index = (byte >> (8 - bits - bit_offset % 8)) & (colours - 1)
            mask_byte = data[and_start + stored * and_stride + x // 8]
            transparent = (mask_byte >> (7 - x % 8)) & 1
            line.append(None if transparent else palette[index])
        rows.append(line)
    return width, height, bits, palette, rows


def check_icon(pe, found, args):
    group = only_resource(found, RT_GROUP_ICON, 1)
    groups = [key for key in found if key[0] == RT_GROUP_ICON]
    check(groups == [(RT_GROUP_ICON, 1)], f"icon groups {groups}, want group 1 alone")
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    check((reserved, kind) == (0, 1), "group is not an icon directory")
    check(len(group) == 6 + 14 * count, f"group of {len(group)} bytes for {count} images")
    entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]

    legend, art = read_art(args.art)
    # (id, width, height, colours, bits, source image, black and white)
    want = [(30001, 32, 32, 2, 1, 32, True), (30002, 32, 32, 16, 4, 32, False), (30003, 16, 16, 16, 4, 16, False)]
    check([e[7] for e in entries] == [w[0] for w in want], f"group lists images {[e[7] for e in entries]}")
    images = sorted(key[1] for key in found if key[0] == RT_ICON)
    check(images == [w[0] for w in want], f"icon images {images} in the file")

    for entry, (number, width, height, colours, bits, source, mono) in zip(entries, want):
        e_width, e_height, e_colours, _, planes, e_bits, e_size, _ = entry
        check((e_width, e_height, e_colours, planes, e_bits) == (width, height, colours, 1, bits),
              f"group entry {number}: {e_width}x{e_height}, {e_colours} colours, {e_bits} bits, {planes} planes")
        data = only_resource(found, RT_ICON, number)
        check(e_size == len(data), f"group entry {number} says {e_size} bytes, the image has {len(data)}")
        got_width, got_height, got_bits, palette, pixels = decode_icon_image(data)
        check((got_width, got_height, got_bits) == (width, height, bits),
              f"image {number} is {got_width}x{got_height} at {got_bits} bits")
        if mono:
            check(palette == [BLACK, WHITE], f"image {number} palette {palette}")
        else:
            check(palette == STANDARD_COLOURS, f"image {number} does not use the 16 standard colours")
        expected = expected_pixels(legend, art[source], mono)
        wrong = [(x, y) for y in range(height) for x in range(width) if pixels[y][x] != expected[y][x]]
        check(not wrong, f"image {number}: {len(wrong)} pixels differ from the art, first at {wrong[:3]}")
        drawn = {c for row in pixels for c in row if c is not None}
        wanted = {BLACK, WHITE} if mono else {BLACK, WHITE, 0x00FFFF, 0x808080}
        check(drawn == wanted, f"image {number} shows colours {sorted(drawn)}")
        print(f"icon image {number}: {width}x{height}, {colours} colours, {len(data)} bytes, matches the art")


# --- manifest -------------------------------------------------------------

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
WINDOWS_SETTINGS = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"


def check_manifest(pe, found, args):
    manifests = [key for key in found if key[0] == RT_MANIFEST]
    check(manifests == [(RT_MANIFEST, 1)], f"manifests {manifests}, want id 1 alone")
    data = only_resource(found, RT_MANIFEST, 1)
    root = ET.fromstring(data)
    check(root.tag == ASM_V1 + "assembly", f"manifest root {root.tag}")
    levels = [e.get("level") for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
    check(levels == ["requireAdministrator"], f"execution levels {levels}")
    controls = [e.attrib for e in root.iter(ASM_V1 + "assemblyIdentity")
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0"
          and controls[0].get("publicKeyToken") == "6595b64144ccf1df", f"common controls dependency {controls}")
    dpi = [e.text.strip().lower() for e in root.iter(WINDOWS_SETTINGS + "dpiAware")]
    check(dpi == ["true"], f"DPI awareness {dpi}")
    print(f"manifest: requireAdministrator, common controls 6, dpiAware true ({len(data)} bytes)")


# --- imports and file -----------------------------------------------------

def check_imports(pe, found, args):
    check(pe.FILE_HEADER.Machine == 0x14C, f"machine {pe.FILE_HEADER.Machine:#x}, not 32-bit x86")
    check(pe.OPTIONAL_HEADER.Magic == 0x10B, "not a PE32 file")
    check(pe.OPTIONAL_HEADER.Subsystem == 2, f"subsystem {pe.OPTIONAL_HEADER.Subsystem}, not the GUI one")
    check(pe.FILE_HEADER.PointerToSymbolTable == 0 and pe.FILE_HEADER.NumberOfSymbols == 0, "not stripped")
    imports = {entry.dll.decode().lower(): [i.name.decode() for i in entry.imports if i.name]
               for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    extra = set(imports) - SYSTEM_DLLS
    check(not extra, f"imports DLLs that Windows does not ship: {sorted(extra)}")
    ansi = sorted(name for dll in ("kernel32.dll", "user32.dll", "gdi32.dll") for name in imports.get(dll, [])
                  if len(name) > 1 and name.endswith("A") and name[-2].islower())
    check(not ansi, f"calls ANSI functions: {ansi}")
    for dll in sorted(imports):
        print(f"imports {dll}: {len(imports[dll])} functions")


# Windows Vista: the oldest Windows that has every function Setup.exe imports
# (GetFinalPathNameByHandleW and the like), so that an older one refuses it
# instead of failing on a missing entry point.
WINDOWS_VERSION = (6, 0)
IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE = 0x8000


def check_header(pe, found, args):
    header = pe.OPTIONAL_HEADER
    versions = {
        "operating system": (header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion),
        "subsystem": (header.MajorSubsystemVersion, header.MinorSubsystemVersion),
    }
    for name, version in versions.items():
        check(version == WINDOWS_VERSION, f"{name} version {version[0]}.{version[1]}, not "
              f"{WINDOWS_VERSION[0]}.{WINDOWS_VERSION[1]}")
    check(header.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE,
          "not marked as aware of Terminal Services")
    check(header.CheckSum == pe.generate_checksum(),
          f"checksum {header.CheckSum:#x}, the file's is {pe.generate_checksum():#x}")
    print(f"needs Windows {WINDOWS_VERSION[0]}.{WINDOWS_VERSION[1]} (operating system and subsystem), "
          f"TERMINAL_SERVER_AWARE, checksum {header.CheckSum:#x} right")


IMAGE_FILE_RELOCS_STRIPPED = 0x0001
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000
BASE_RELOCATION_DIRECTORY = 5
SECURITY_DIRECTORY = 4


def check_hardening(pe, found, args):
    characteristics = pe.OPTIONAL_HEADER.DllCharacteristics
    check(characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "not built for address space randomisation")
    check(characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "not marked for data execution prevention")
    # Without relocations the loader cannot move the program, whatever the flag says.
    check(not pe.FILE_HEADER.Characteristics & IMAGE_FILE_RELOCS_STRIPPED, "relocations marked as stripped")
    directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY[BASE_RELOCATION_DIRECTORY]
    check(directory.VirtualAddress != 0 and directory.Size > 0, "no relocation directory")
    blocks = getattr(pe, "DIRECTORY_ENTRY_BASERELOC", [])
    entries = sum(1 for block in blocks for entry in block.entries if entry.type != 0)
    check(entries > 0, "the relocation directory holds no relocations")
    both = [section.Name.rstrip(b"\0").decode(errors="replace") for section in pe.sections
            if section.Characteristics & IMAGE_SCN_MEM_EXECUTE and section.Characteristics & IMAGE_SCN_MEM_WRITE]
    check(not both, f"sections both writable and executable: {both}")
    print(f"DYNAMIC_BASE and NX_COMPAT set; {entries} relocations in {len(blocks)} blocks ({directory.Size} bytes); "
          "no section both writable and executable")


def unsigned_size(pe, size):
    """The file's size without its signature, which osslsigncode appends at its end."""
    table = pe.OPTIONAL_HEADER.DATA_DIRECTORY[SECURITY_DIRECTORY]
    if table.VirtualAddress == 0:
        return size, None
    # The certificate table's address is a file offset, not an address in memory.
    check(table.VirtualAddress + table.Size == size, "the signature is not at the end of the file")
    return table.VirtualAddress, table.Size


def check_size(pe, found, args):
    check(args.max_bytes is not None, "no --max-bytes given for the size")
    size, signature = unsigned_size(pe, os.path.getsize(args.exe))
    signed = "" if signature is None else f", and a signature of {signature} bytes after them"
    print(f"Setup.exe is {size} bytes ({size / 1024:.1f} KiB) with all its resources{signed}; at most {args.max_bytes}")
    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode(errors="replace")
        print(f"  {name:8} {section.SizeOfRawData:6} bytes in the file, {section.Misc_VirtualSize:6} used")
    check(size <= args.max_bytes, f"{size} bytes is over {args.max_bytes}")


ASPECTS = {"version": check_version, "icon": check_icon, "manifest": check_manifest,
           "imports": check_imports, "header": check_header, "hardening": check_hardening, "size": check_size}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--art", required=True)
    parser.add_argument("--company", required=True)
    parser.add_argument("--max-bytes", type=int, help="the size bound, without a signature")
    parser.add_argument("aspect", choices=sorted(ASPECTS))
    args = parser.parse_args()
    if not os.path.isfile(args.exe):
        print(f"FAILED: no Setup.exe at {args.exe}: build it with the windows preset", file=sys.stderr)
        return 1
    try:
        pe = pefile.PE(args.exe)
        ASPECTS[args.aspect](pe, resources(pe), args)
    except (Failed, pefile.PEFormatError) as failure:
        print(f"FAILED {args.aspect}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
