#!/usr/bin/env python3
"""`dpkg-buildpackage -us -uc -b`, twice, of the source's files copied into
two folders outside git, of different paths, with other locales, time zones
and umasks, as two machines would build one release tarball. The first
build is nocheck; the second runs the package's tests, as a plain user, as
buildds do: where these tests run as root, it runs as a uid of no account
(setpriv), on a copy that it owns, in a scratch folder under /tmp. Leaves
only the packages, in WORK/a and WORK/elsewhere/on-a-longer-path/b, for the
tests that read them. (No blank in the paths: dpkg-buildflags maps no build
path that holds one out of the debugging data.) Not the tests that need a
display or wine: dev/test runs those.

    build_debian_package.py --source DIR --work DIR
"""
import argparse
import grp
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

# (folder under WORK, environment, umask, whether the package's tests run)
BUILDS = (("a", {"LC_ALL": "C.UTF-8", "TZ": "UTC"}, 0o022, False),
          (os.path.join("elsewhere", "on-a-longer-path", "b"), {"LC_ALL": "C", "TZ": "Pacific/Kiritimati"}, 0o002,
           True))

# A uid of no account, not nobody: as root the tests give files to nobody,
# and nobody could give them to itself, so a test that fails for a plain
# user could pass as nobody. From the top of the numbers that adduser gives
# to users, which a container's 65,536 mapped ids hold too.
PLAIN_UIDS = range(59999, 59000, -1)
# What a user's own session would hold; root's would be refused or unwritable.
ROOTS_OWN = ("HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
             "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")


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


def unused_id():
    """The first uid of PLAIN_UIDS that neither an account nor a group has."""
    def known(lookup, number):
        try:
            lookup(number)
            return True
        except KeyError:
            return False
    return next(number for number in PLAIN_UIDS if not known(pwd.getpwuid, number) and not known(grp.getgrgid, number))


def give_to(folder, number):
    for top, folders, files in os.walk(folder):
        for name in [top] + [os.path.join(top, entry) for entry in folders + files]:
            os.lchown(name, number, number)


def build(source, folder, environment, umask, check):
    """The packages into folder; whether dpkg-buildpackage passed."""
    env = {name: value for name, value in os.environ.items() if name not in ("SOURCE_DATE_EPOCH", "DEB_BUILD_OPTIONS")}
    jobs = len(os.sched_getaffinity(0))
    env.update(environment, DEB_BUILD_OPTIONS=f"parallel={jobs}" if check else f"nocheck parallel={jobs}")
    command = ["dpkg-buildpackage", "-us", "-uc", "-b"]
    os.makedirs(folder)
    place, who, user = folder, "root" if os.geteuid() == 0 else "its user", None
    if check and os.geteuid() == 0:
        user = unused_id()
        # Not under TMPDIR, which may be root's own: /tmp is every user's.
        place, who = tempfile.mkdtemp(prefix="velk-package-", dir="/tmp"), f"uid {user}"
        for name in ROOTS_OWN:
            env.pop(name, None)
        env["HOME"] = os.path.join(place, "home")
        os.mkdir(env["HOME"])
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *command]
    tree = os.path.join(place, "velk-setup")
    try:
        copy_outside_git(source, tree)
        if user is not None:
            give_to(place, user)
        built = subprocess.run(command, cwd=tree, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                               preexec_fn=lambda: os.umask(umask))
        if user is not None:  # only the packages, and no link that the plain user may have put in their place
            for name in os.listdir(place):
                made = os.path.join(place, name)
                if name.endswith(".deb") and os.path.isfile(made) and not os.path.islink(made):
                    shutil.move(made, os.path.join(folder, name))
    finally:
        shutil.rmtree(place if user is not None else tree, ignore_errors=True)
    tests = "with its tests" if check else "without its tests"
    if built.returncode != 0:
        print(f"dpkg-buildpackage as {who}, {tests}, in {tree} failed:\n" + (built.stdout + built.stderr)[-8000:],
              file=sys.stderr)
        return False
    if check and "100% tests passed" not in built.stdout:
        print(f"dpkg-buildpackage as {who} passed without running the tests:\n" + built.stdout[-4000:],
              file=sys.stderr)
        return False
    print(f"built {sorted(name for name in os.listdir(folder) if name.endswith('.deb'))} as {who}, {tests}, "
          f"in {tree}")
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    ok = all(build(args.source, os.path.join(args.work, folder), environment, umask, check)
             for folder, environment, umask, check in BUILDS)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
