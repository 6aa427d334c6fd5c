#!/usr/bin/env python3
"""Setup.exe built with every setting as long as its size budget allows
(platform/win32/CMakeLists.txt) is within its bound, holds each setting
whole, and is no larger than the budget reckoned; a setting one character
longer is refused by its name.

    longest_settings.py --cmake CMAKE --source DIR --work DIR --max-bytes N
"""
import os
import re
import shutil
import sys

from setup_build import BuildFailed, build, build_test_arguments, configure, fail, setup_exe

# The budget's lengths: bytes in UTF-8 for the first two, UTF-16 characters
# for the company. Non-ASCII text, so that bytes and characters differ.
EMAIL = "ü" * 20 + "x" * 12 + "@example.com"  # 64 bytes
FOLDER = "C:\\" + "Programme Vélk\\" * 7 + "1234567890ab\\"  # 128 bytes
COMPANY = "Vélk Software GmbH Co"  # 21 characters


def main():
    args = build_test_arguments()
    assert (len(EMAIL.encode()), len(FOLDER.encode()), len(COMPANY)) == (64, 128, 21)
    shutil.rmtree(args.work, ignore_errors=True)
    settings = [f"-DVELK_CONTACT_EMAIL={EMAIL}", f"-DVELK_INITIAL_FOLDER={FOLDER}", f"-DVELK_COMPANY_NAME={COMPANY}"]
    try:
        configure(args.cmake, args.source, args.work, settings)
        output = build(args.cmake, args.work)
    except BuildFailed as failure:
        return fail(f"the longest settings were refused: {failure}")
    with open(setup_exe(args.work), "rb") as exe:
        data = exe.read()
    if len(data) > args.max_bytes:
        return fail(f"Setup.exe is {len(data)} bytes with the longest settings, over {args.max_bytes}")
    for name, held in (("the e-mail address", EMAIL.encode()), ("the folder", FOLDER.encode()),
                       ("the company", COMPANY.encode("utf-16-le"))):
        if held not in data:
            return fail(f"Setup.exe does not hold {name} whole")
    reckoned = re.search(r"\((\d+) with the longest settings\)", output)
    if not reckoned:
        return fail(f"the build did not say what the longest settings would take:\n{output}")
    if len(data) > int(reckoned.group(1)):
        return fail(f"Setup.exe is {len(data)} bytes, more than the {reckoned.group(1)} its budget reckoned")
    print(f"Setup.exe with the longest settings: {len(data)} bytes, reckoned {reckoned.group(1)}")

    try:
        configure(args.cmake, args.source, args.work, [f"-DVELK_COMPANY_NAME={COMPANY}x"])
        build(args.cmake, args.work)
    except BuildFailed as failure:
        if "VELK_COMPANY_NAME is 22 characters long; Setup.exe has room for 21" not in str(failure):
            return fail(f"a company name too long failed for another reason: {failure}")
    else:
        return fail("a company name of 22 characters was not refused")
    shutil.rmtree(args.work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
