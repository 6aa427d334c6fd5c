#!/usr/bin/env python3
"""The Windows programs that the tests run under wine need no DLL of the
compiler's beside them: they take the same static runtime as Setup.exe,
since wine finds no such DLL and a program that needs one never starts.

    stand_alone_programs.py PROGRAM.exe...
"""
import re
import sys

import pefile

COMPILER_DLL = re.compile(r"^(libgcc|libstdc\+\+|libwinpthread)", re.I)


def main():
    failed = False
    for path in sys.argv[1:]:
        try:
            pe = pefile.PE(path, fast_load=True)
        except (OSError, pefile.PEFormatError) as error:
            print(f"FAILED: {path}: {error} (the windows preset builds it)", file=sys.stderr)
            failed = True
            continue
        pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
        dlls = sorted(entry.dll.decode() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
        compilers = [dll for dll in dlls if COMPILER_DLL.match(dll)]
        if compilers:
            print(f"FAILED: {path} needs the compiler's {', '.join(compilers)}", file=sys.stderr)
            failed = True
        else:
            print(f"{path}: imports {', '.join(dlls)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
