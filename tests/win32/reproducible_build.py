#!/usr/bin/env python3
"""Setup.exe built from one source tree in two build folders of different
paths, one of them configured with a flag of a developer's own
(CMAKE_CXX_FLAGS=-Wshadow, which must add to Setup.exe's flags, not replace
them), is the same file byte for byte, within its size bound, and stamped
with the last commit's time; SOURCE_DATE_EPOCH, when set, stamps its own
time instead, and a value that is no time fails the build with a message.
Built from the same files outside git (as `git archive` or a release tarball
gives them), it is stamped with the date of debian/changelog's newest entry,
never 0, and is otherwise the same file.

    reproducible_build.py --cmake CMAKE --source DIR --work DIR --max-bytes N
"""
import email.utils
import os
import shutil
import struct
import subprocess
import sys

from setup_build import BuildFailed, build, build_test_arguments, configure, fail, setup_exe


def time_stamp(path):
    with open(path, "rb") as exe:
        data = exe.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<I", data, pe + 8)[0]


def first_difference(a, b):
    for offset, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return offset
    return min(len(a), len(b))


def changelog_time(source):
    """The newest entry's date, read here on its own: " -- NAME <MAIL>  DATE"."""
    with open(os.path.join(source, "debian", "changelog"), encoding="utf-8") as changelog:
        trailer = next(line for line in changelog if line.startswith(" -- "))
    return int(email.utils.parsedate_to_datetime(trailer.rpartition(">  ")[2].strip()).timestamp())


def copy_outside_git(source, target):
    """What git tracks and would track, without .git and the build folders."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, check=True).stdout.decode().split("\0")
    for name in filter(None, listed):
        if name.split("/")[0] != "build" and os.path.lexists(os.path.join(source, name)):
            os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
            shutil.copy2(os.path.join(source, name), os.path.join(target, name), follow_symlinks=False)


def outside_git(cmake, source, work, env, plain):
    """Setup.exe from the files outside git, against the plain build stamped
    with the same time; a message when they differ, else None."""
    tree = os.path.join(work, "outside-git", "source")
    copy_outside_git(source, tree)
    built = os.path.join(work, "outside-git", "build")
    expected = changelog_time(source)
    try:
        configure(cmake, tree, built, env=env)
        build(cmake, built, env)
        build(cmake, plain, dict(env, SOURCE_DATE_EPOCH=str(expected)))
    except BuildFailed as failure:
        return str(failure)
    if time_stamp(setup_exe(built)) != expected:
        return f"built outside git, Setup.exe is stamped {time_stamp(setup_exe(built))}, not the changelog's {expected}"
    with open(setup_exe(built), "rb") as a, open(setup_exe(plain), "rb") as b:
        first, second = a.read(), b.read()
    if first != second:
        return (f"built outside git, Setup.exe differs from the build in git stamped with the same time, "
                f"first at offset {first_difference(first, second):#x}")
    print(f"built outside git: stamped with the changelog's date, {expected}, and otherwise the same bytes")
    return None


def main():
    args = build_test_arguments()
    shutil.rmtree(args.work, ignore_errors=True)
    plain = os.path.join(args.work, "a")
    flagged = os.path.join(args.work, "elsewhere", "with a longer path", "b")
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    try:
        configure(args.cmake, args.source, plain, env=env)
        configure(args.cmake, args.source, flagged, ["-DCMAKE_CXX_FLAGS=-Wshadow"], env=env)
        build(args.cmake, plain, env)
        build(args.cmake, flagged, env)
    except BuildFailed as failure:
        return fail(failure)

    with open(setup_exe(plain), "rb") as a, open(setup_exe(flagged), "rb") as b:
        first, second = a.read(), b.read()
    for name, data in (("the plain build", first), ("the build with -Wshadow", second)):
        if len(data) > args.max_bytes:
            return fail(f"Setup.exe of {name} is {len(data)} bytes, over {args.max_bytes}")
    if first != second:
        return fail(f"the two builds differ: {len(first)} and {len(second)} bytes, "
                    f"first at offset {first_difference(first, second):#x}")
    print(f"two builds in different folders, one with -Wshadow: the same {len(first)} bytes")

    commit = subprocess.run(["git", "-C", args.source, "log", "-1", "--format=%ct"], capture_output=True,
                            text=True)
    if commit.returncode == 0:
        if time_stamp(setup_exe(plain)) != int(commit.stdout):
            return fail(f"time stamp {time_stamp(setup_exe(plain))}, the last commit's time is {commit.stdout.strip()}")
        print(f"stamped with the last commit's time, {int(commit.stdout)}")
    else:
        print("the source is not a git tree: the commit's time is not compared")

    if commit.returncode == 0:
        failure = outside_git(args.cmake, args.source, args.work, env, plain)
        if failure:
            return fail(failure)

    # Only the stamp is made anew: a rebuild of the same tree.
    given = dict(env, SOURCE_DATE_EPOCH="1234567890")
    try:
        build(args.cmake, plain, given)
    except BuildFailed as failure:
        return fail(failure)
    if time_stamp(setup_exe(plain)) != 1234567890:
        return fail(f"with SOURCE_DATE_EPOCH=1234567890 the time stamp is {time_stamp(setup_exe(plain))}")
    print("SOURCE_DATE_EPOCH=1234567890 stamps 1234567890")

    try:
        build(args.cmake, plain, dict(env, SOURCE_DATE_EPOCH="yesterday"))
        return fail("SOURCE_DATE_EPOCH=yesterday built a Setup.exe")
    except BuildFailed as failure:
        if "SOURCE_DATE_EPOCH must be a whole number of seconds" not in str(failure):
            return fail(f"SOURCE_DATE_EPOCH=yesterday failed without saying why:\n{failure}")
    print("SOURCE_DATE_EPOCH=yesterday fails the build, saying why")
    shutil.rmtree(args.work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
