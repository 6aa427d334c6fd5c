#!/usr/bin/env python3
"""Setup.exe built from one source tree in two build folders of different
paths, one of them configured with a flag of a developer's own
(CMAKE_CXX_FLAGS=-Wshadow, which must add to Setup.exe's flags, not replace
them), is the same file byte for byte, within its size bound, and stamped
with the date of debian/changelog's newest entry; SOURCE_DATE_EPOCH, when
set, stamps its own time instead, and a value that is no time fails the
build with a message. The last commit, as `git archive` gives it (a release
tarball) and as a clone holds it, builds the same file in both, stamped
with that commit's changelog date.

    reproducible_build.py --cmake CMAKE --source DIR --work DIR --max-bytes N
"""
import io
import os
import shutil
import struct
import subprocess
import sys
import tarfile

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
    """The newest entry's date as dpkg reads it, which the package takes."""
    return int(subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(source, "debian", "changelog"),
                               "-STimestamp"], capture_output=True, text=True, check=True).stdout)


def git(*arguments, **options):
    return subprocess.run(["git", *arguments], capture_output=True, check=True, **options).stdout


def is_git_top(source):
    """Whether source is the top of a git work tree, not just inside one."""
    try:
        top = git("-C", source, "rev-parse", "--show-toplevel", text=True).strip()
    except (OSError, subprocess.CalledProcessError):
        return False
    return os.path.realpath(top) == os.path.realpath(source)


def archive_and_clone(cmake, source, work, env):
    """Setup.exe of the last commit from `git archive` and from a clone of it:
    a message when they differ or are not stamped with the changelog's date,
    else None."""
    commit = git("-C", source, "rev-parse", "HEAD", text=True).strip()
    archived = os.path.join(work, "archive", "source")
    os.makedirs(archived)
    with tarfile.open(fileobj=io.BytesIO(git("-C", source, "archive", "--format=tar", commit))) as tar:
        tar.extractall(archived)
    cloned = os.path.join(work, "clone", "source")
    git("clone", "--quiet", "--no-checkout", source, cloned)
    git("-C", cloned, "checkout", "--quiet", "--detach", commit)
    expected = changelog_time(cloned)
    built = {}
    for name, tree in (("git archive", archived), ("a clone", cloned)):
        folder = os.path.join(os.path.dirname(tree), "build")
        try:
            configure(cmake, tree, folder, env=env)
            build(cmake, folder, env)
        except BuildFailed as failure:
            return f"{name} of {commit}: {failure}"
        with open(setup_exe(folder), "rb") as exe:
            built[name] = exe.read()
        if time_stamp(setup_exe(folder)) != expected:
            return (f"from {name} of {commit}, Setup.exe is stamped {time_stamp(setup_exe(folder))}, "
                    f"not the changelog's {expected}")
    first, second = built.values()
    if first != second:
        return (f"Setup.exe of {commit} from git archive and from a clone differ, "
                f"first at offset {first_difference(first, second):#x}")
    print(f"{commit} from git archive and from a clone: the same {len(first)} bytes, "
          f"stamped with the changelog's date, {expected}")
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

    expected = changelog_time(args.source)
    if time_stamp(setup_exe(plain)) != expected:
        return fail(f"time stamp {time_stamp(setup_exe(plain))}, the changelog's date is {expected}")
    print(f"stamped with the changelog's date, {expected}")

    if is_git_top(args.source):
        failure = archive_and_clone(args.cmake, args.source, args.work, env)
        if failure:
            return fail(failure)
    else:
        print("the source is not a git tree: git archive and a clone are not compared")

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
