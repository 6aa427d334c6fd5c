#!/usr/bin/env python3
"""Makes Setup.exe of the linked program: stamps it with the source's time
(written by source_date.py) so that every build of one source gives the same
bytes, refuses it when a reference to its import address table would not be
moved with the program (base_relocations.py), when it is over its size bound
or would be with the longest settings allowed (--settings), and signs it with
osslsigncode when a certificate is given. A key's password is read from the
environment variable VELK_SIGN_PASSWORD only, and handed to osslsigncode
through a pipe, never on a command line or in a file.

    finish_setup_exe.py --image LINKED.exe --source-date FILE --max-bytes N --settings FILE.json
        --out Setup.exe [--osslsigncode PROGRAM (--pkcs12 FILE | --cert FILE --key FILE) [--timestamp-url URL]]
"""
import argparse
import json
import os
import struct
import subprocess
import sys

import base_relocations

PASSWORD_VARIABLE = "VELK_SIGN_PASSWORD"
DESCRIPTION = "Velk Setup Utility"  # the program's name in the signature, as Windows shows it


class Failed(Exception):
    pass


def pe_offsets(data):
    """Offsets of the COFF header's time stamp and the optional header's checksum."""
    if data[:2] != b"MZ":
        raise Failed("the linked program is not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise Failed("the linked program is not a PE file")
    return pe + 8, pe + 24 + 64


FILE_BLOCK = 512  # the linker's file alignment: each section takes whole blocks


def sections(data):
    """(name, size of its contents, offset of its blocks, size of its blocks) of each section."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    table = pe + 24 + optional_size
    found = []
    for index in range(count):
        name, size, _, blocks, offset = struct.unpack_from("<8sIIII", data, table + 40 * index)
        found.append((name.rstrip(b"\0").decode(), size, offset, blocks))
    return found


def blocks_for(size):
    return -(-size // FILE_BLOCK) * FILE_BLOCK


def encoded(setting):
    """A setting's text as the image holds it, what that takes there, and
    what its longest allowed text would take."""
    text, most = setting["text"], setting["most"]
    if setting["encoding"] == "utf-8":
        # A string among the constants: the ones after it may move to their
        # next alignment, 8 bytes at the most (a double's; texts are built
        # with the alignment of their type, -malign-data=abi).
        held = text.encode()
        return held, len(held), most + 7
    # A value of the version record: UTF-16 with its terminator, padded to 4 bytes.
    held = text.encode("utf-16-le")
    return held, len(held) + 2 + 3 & ~3, (most + 1) * 2 + 3 & ~3


def growth_with_longest_settings(data, settings):
    """By how many bytes each section would grow were every setting as long
    as it may be: its code and fixed resources are the same, each section
    grows by what its settings could add."""
    layout = sections(data)
    growth = {name: 0 for name, *_ in layout}
    for name, setting in settings.items():
        text, taken, longest = encoded(setting)
        units = len(text) if setting["encoding"] == "utf-8" else len(text) // 2
        if units > setting["most"]:
            unit = "bytes in UTF-8" if setting["encoding"] == "utf-8" else "characters"
            raise Failed(f"{name} is {units} {unit} long; Setup.exe has room for {setting['most']}")
        held = [section for section, _, offset, blocks in layout
                for _ in range(data.count(text, offset, offset + blocks))] if text else []
        if not held:
            raise Failed(f"{name} ({setting['text']!r}) is not where the size budget looks for it")
        for section in held:
            growth[section] += max(0, longest - taken)
    return growth


def size_with_growth(data, growth):
    return len(data) + sum(blocks_for(size + growth[name]) - blocks for name, size, _, blocks in sections(data))


def relocation_count(data, offset, size):
    """The base relocations of a .reloc section: blocks of a page's address
    and their size, then two bytes an entry; type 0 only pads a block."""
    count, at, end = 0, offset, offset + size
    while at + 8 <= end:
        block = struct.unpack_from("<I", data, at + 4)[0]
        if block < 8:
            break
        entries = struct.unpack_from(f"<{(block - 8) // 2}H", data, at + 8)
        count += sum(1 for entry in entries if entry >> 12)
        at += block
    return count


def budget_lines(data, growth):
    """Each section's contents, its blocks and the slack before its next
    block, as built and with the longest settings."""
    lines = ["Setup.exe's sections: contents in blocks, slack as built; slack with the longest settings, "
             "reckoned from the settings' room, not built"]
    for name, size, offset, blocks in sections(data):
        longest = size + growth[name]
        more = blocks_for(longest) - blocks
        blocks_more = f" ({more // FILE_BLOCK} more block(s))" if more else ""
        extra = f"; {relocation_count(data, offset, size)} relocations" if name == ".reloc" else ""
        lines.append(f"  {name:8} {size:6} bytes in {blocks:6}: {blocks - size:4} left as built, "
                     f"{blocks_for(longest) - longest:4} with the longest settings{blocks_more}{extra}")
    return lines


def pe_checksum(data, checksum_at):
    """The image checksum as Windows computes it: 16-bit words added with
    their carries folded back, the checksum field left out, plus the length."""
    padded = data + b"\0" * (len(data) % 2)
    words = struct.unpack(f"<{len(padded) // 2}H", padded)
    skip = checksum_at // 2
    total = sum(words[:skip]) + sum(words[skip + 2:])
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def stamped(data, seconds):
    time_at, checksum_at = pe_offsets(data)
    image = bytearray(data)
    struct.pack_into("<I", image, time_at, seconds)
    struct.pack_into("<I", image, checksum_at, 0)
    struct.pack_into("<I", image, checksum_at, pe_checksum(bytes(image), checksum_at))
    return bytes(image)


def sign(args, unsigned, signed):
    """Signs with osslsigncode; the password, if set, goes through a pipe."""
    command = [args.osslsigncode, "sign"]
    command += ["-pkcs12", args.pkcs12] if args.pkcs12 else ["-certs", args.cert, "-key", args.key]
    command += ["-h", "sha256", "-n", DESCRIPTION]
    if args.timestamp_url:
        command += ["-ts", args.timestamp_url]
    environment = dict(os.environ)
    password = environment.pop(PASSWORD_VARIABLE, "")
    passed = ()
    if password:
        read_end, write_end = os.pipe()
        # A password is far smaller than a pipe's buffer: the write does not block.
        os.write(write_end, password.encode())
        os.close(write_end)
        command += ["-readpass", f"/dev/fd/{read_end}"]
        passed = (read_end,)
    command += ["-in", unsigned, "-out", signed]
    try:
        # A session of its own has no terminal, so a key that wants a password
        # fails at once instead of asking for one.
        result = subprocess.run(command, env=environment, pass_fds=passed, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, start_new_session=True)
    except OSError as error:
        raise Failed(f"cannot run {args.osslsigncode}: {error}") from error
    finally:
        for descriptor in passed:
            os.close(descriptor)
    if result.returncode != 0:
        hint = "" if password else f" (if the key has a password, set {PASSWORD_VARIABLE})"
        raise Failed(f"osslsigncode could not sign Setup.exe{hint}:\n{result.stdout}{result.stderr}".rstrip())


def finish(args):
    for leftover in (args.out, args.out + ".unsigned", args.out + ".signed"):
        if os.path.exists(leftover):
            os.remove(leftover)
    with open(args.source_date, encoding="ascii") as source_date:
        seconds = int(source_date.read())
    with open(args.image, "rb") as image:
        data = stamped(image.read(), seconds)
    astray = base_relocations.unrelocated_import_references(base_relocations.Image(data))
    if astray:
        raise Failed("Setup.exe refers to its import address table without a base relocation at "
                     + ", ".join(f"{address:#x}" for address in astray)
                     + ": a call of an import library's jump stub, that is of a system function declared without "
                     "dllimport (platform/win32/imported.h); loaded away from its preferred base, as Windows loads "
                     "it, the call would go astray")
    if len(data) > args.max_bytes:
        raise Failed(f"Setup.exe is {len(data)} bytes, over its bound of {args.max_bytes}")
    with open(args.settings, encoding="utf-8") as settings:
        growth = growth_with_longest_settings(data, json.load(settings))
    longest = size_with_growth(data, growth)
    print("\n".join(budget_lines(data, growth)))
    if longest > args.max_bytes:
        raise Failed(f"Setup.exe is {len(data)} bytes, but would be {longest} with the longest settings it allows, "
                     f"over its bound of {args.max_bytes}: its code and fixed resources take too much "
                     "(platform/win32/CMakeLists.txt has the budget)")
    unsigned = args.out + ".unsigned"
    with open(unsigned, "wb") as out:
        out.write(data)
    os.chmod(unsigned, 0o755)
    if not args.osslsigncode:
        os.replace(unsigned, args.out)
        print(f"Setup.exe: {len(data)} bytes ({longest} with the longest settings), not signed: no certificate configured "
              "(VELK_SIGN_PKCS12, or VELK_SIGN_CERT and VELK_SIGN_KEY)")
        return
    signed = args.out + ".signed"
    try:
        sign(args, unsigned, signed)
        os.chmod(signed, 0o755)
        os.replace(signed, args.out)
    finally:
        for leftover in (unsigned, signed):
            if os.path.exists(leftover):
                os.remove(leftover)
    print(f"Setup.exe: {len(data)} bytes ({longest} with the longest settings), "
          f"signed: {os.path.getsize(args.out)} bytes")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--image", required=True)
    parser.add_argument("--source-date", required=True)
    parser.add_argument("--max-bytes", type=int, required=True)
    parser.add_argument("--settings", required=True,
                        help="JSON: each setting's text, its encoding in the image and its longest length")
    parser.add_argument("--out", required=True)
    parser.add_argument("--osslsigncode")
    parser.add_argument("--pkcs12")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--timestamp-url")
    args = parser.parse_args()
    if args.osslsigncode and not (args.pkcs12 or (args.cert and args.key)):
        parser.error("signing needs --pkcs12, or --cert and --key")
    try:
        finish(args)
    except (Failed, OSError, ValueError) as failure:
        print(f"Setup.exe: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
