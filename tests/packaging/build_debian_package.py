#!/usr/bin/env python3
"""`dpkg-buildpackage -us -uc -b`, twice, of the source's files copied into
two folders outside git, of different paths, with other locales, time zones
and umasks, as two machines would build one release tarball. Leaves only the
packages, in WORK/a and WORK/elsewhere/on-a-longer-path/b, for the tests that
read them. (No blank in the paths: dpkg-buildflags maps no build path that
holds one out of the debugging data.) Without the tests: dev/test runs those.

    build_debian_package.py --source DIR --work DIR
"""
import argparse
import os
import shutil
import subprocess
import sys

BUILDS = (("a", {"LC_ALL": "C.UTF-8", "TZ": "UTC"}, 0o022),
          (os.path.join("elsewhere", "on-a-longer-path", "b"), {"LC_ALL": "C", "TZ": "Pacific/Kiritimati"}, 0o002))


def copy_outside_git(source, target):
    """The source's files as a release tarball holds them: what git tracks and
    what it would track, without the build folders and without .git."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, check=True).stdout.decode().split("\0")
    for name in filter(None, listed):
        if name.split("/")[0] == "build" or not os.path.lexists(os.path.join(source, name)):
            continue
        os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
        shutil.copy2(os.path.join(source, name), os.path.join(target, name), follow_symlinks=False)


def build(source, folder, environment, umask):
    tree = os.path.join(folder, "velk-setup")
    copy_outside_git(source, tree)
    env = {name: value for name, value in os.environ.items() if name not in ("SOURCE_DATE_EPOCH", "DEB_BUILD_OPTIONS")}
    env.update(environment, DEB_BUILD_OPTIONS="nocheck parallel=8")
    built = subprocess.run(["dpkg-buildpackage", "-us", "-uc", "-b"], cwd=tree, env=env, capture_output=True,
                           text=True, preexec_fn=lambda: os.umask(umask))
    shutil.rmtree(tree)
    if built.returncode != 0:
        print(f"dpkg-buildpackage in {tree} failed:\n" + (built.stdout + built.stderr)[-8000:], file=sys.stderr)
        return False
    print(f"built {sorted(name for name in os.listdir(folder) if name.endswith('.deb'))} in {folder}")
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    ok = all(build(args.source, os.path.join(args.work, folder), environment, umask)
             for folder, environment, umask in BUILDS)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
