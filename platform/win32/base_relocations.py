"""Setup.exe's base relocations: which of its addresses the loader moves
when it loads the program away from its preferred base, as Windows does for
a program that allows address space randomisation, and the check that every
reference to the import address table is among them."""
import struct

IMAGE_REL_BASED_HIGHLOW = 3
BASE_RELOCATION_DIRECTORY = 5
IMPORT_ADDRESS_TABLE_DIRECTORY = 12


class Image:
    """The headers of a 32-bit PE image that the relocations need."""

    def __init__(self, data):
        if data[:2] != b"MZ":
            raise ValueError("not a PE file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x10B:
            raise ValueError("not a 32-bit PE image")
        self.data = data
        self.image_base_at = optional + 28
        self.image_base = struct.unpack_from("<I", data, self.image_base_at)[0]
        self.directories = optional + 96
        self.sections = []
        for index in range(count):
            _, virtual_size, address, raw_size, raw_at = struct.unpack_from("<8sIIII", data,
                                                                          optional + optional_size + 40 * index)
            self.sections.append((address, max(virtual_size, raw_size), raw_at, raw_size))

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def offset_of(self, address):
        """The file offset of an image-relative address held in the file."""
        for start, size, raw_at, raw_size in self.sections:
            if start <= address < start + min(size, raw_size):
                return raw_at + address - start
        raise ValueError(f"address {address:#x} is in no section's contents")


def relocated(image):
    """The image-relative addresses of the 32-bit words that the loader moves."""
    address, size = image.directory(BASE_RELOCATION_DIRECTORY)
    words = set()
    if size == 0:
        return words
    at = image.offset_of(address)
    end = at + size
    while at + 8 <= end:
        page, block = struct.unpack_from("<II", image.data, at)
        if block < 8:
            break
        for entry in struct.unpack_from(f"<{(block - 8) // 2}H", image.data, at + 8):
            if entry >> 12 == IMAGE_REL_BASED_HIGHLOW:
                words.add(page + (entry & 0xFFF))
            elif entry >> 12:
                raise ValueError(f"a base relocation of type {entry >> 12}, which a 32-bit image does not take")
        at += block
    return words


def unrelocated_import_references(image):
    """Image-relative addresses of words that hold the address of an import
    address table slot, as a call or jump through it does, and that the
    loader would not move: each such call would go astray once the program
    is loaded elsewhere. Every byte of each section is looked at; a word
    that only happens to hold such a value is not told apart, which the
    table's few hundred addresses make unlikely."""
    table, table_size = image.directory(IMPORT_ADDRESS_TABLE_DIRECTORY)
    low, high = image.image_base + table, image.image_base + table + table_size
    moved = relocated(image)
    found = []
    for start, _, raw_at, raw_size in image.sections:
        contents = image.data[raw_at:raw_at + raw_size]
        for at in range(len(contents) - 3):
            value = struct.unpack_from("<I", contents, at)[0]
            if low <= value < high and start + at not in moved:
                found.append(start + at)
    return found


def rebased(data, new_base):
    """The image as the loader would lay out its words at another base: each
    relocated word moved by the difference, the header's base changed."""
    image = Image(data)
    delta = new_base - image.image_base
    moved = bytearray(data)
    for address in relocated(image):
        at = image.offset_of(address)
        struct.pack_into("<I", moved, at, (struct.unpack_from("<I", moved, at)[0] + delta) & 0xFFFFFFFF)
    struct.pack_into("<I", moved, image.image_base_at, new_base)
    return bytes(moved)
