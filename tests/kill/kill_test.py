#!/usr/bin/env python3
"""The install killed (SIGKILL) at instants spread over it, with a fixed seed.

After each kill velk.exe in the folder must hold the old or the new program,
never anything else; then a normal run must complete and leave velk.exe alone
in the folder, with the new program. Nothing outside the folder may change.
The kills must also have landed where it matters: at least half of them
before the install had finished, at least one leaving the old program and at
least one the new. Prints the figures: how many kills left the old, the new,
or anything else (a missing velk.exe included), and where the kills landed,
by phase, with their instants."""
import argparse
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from exit_statuses import EXIT_STATUSES  # noqa: E402

INSTALLED = EXIT_STATUSES["installed"][1]
COPY_NAME = "velk.exe.setup-new"  # the install's scratch copy, once it has a name
# Where a kill can land, in the order of the install.
PHASES = ["before copy", "during copy", "between copy and rename", "after rename", "ended before the kill"]


class Failed(Exception):
    pass


def digest(path):
    h = hashlib.blake2b(digest_size=20)
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            h.update(chunk)
    return h.hexdigest()


def write_pseudo_random(path, size, rng):
    block = 1 << 20
    with open(path, "wb") as f:
        for _ in range(size // block):
            f.write(rng.randbytes(block))
        f.write(rng.randbytes(size % block))


class LinuxInstaller:
    """The real install and Linux file system, driven without a window."""

    def __init__(self, driver):
        self.driver = os.path.abspath(driver)

    def folder_text(self, folder):
        return folder + "/"

    def start(self, start_folder, folder):
        process = subprocess.Popen([self.driver, self.folder_text(folder)], cwd=start_folder,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if process.stdout.readline().strip() != b"installing":
            process.kill()
            process.wait()
            raise Failed("the driver did not begin the install")
        return process

    def ended(self, process):
        pass

    def finished(self, process):
        """The driver answers the completion box at once and ends."""
        return process.poll() is not None

    def copy_began(self, process):
        """After its end: whether the driver had reached the copy stage."""
        said = process.stdout.read().split()
        process.stdout.close()
        return b"copying" in said

    def run_to_end(self, start_folder, folder, timeout=120):
        """Whether the run completed, and how long its install took."""
        process = self.start(start_folder, folder)
        began = time.monotonic()
        try:
            status = process.wait(timeout=timeout)
            process.stdout.close()
            return status == INSTALLED, time.monotonic() - began
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            return False, 0.0

    def close(self):
        pass


class WineInstaller:
    """Setup.exe under wine on a private display, driven by keys; the install
    begins with the Return in the folder box."""

    def __init__(self, exe, prefix):
        from desktop import Desktop
        from programs import WineProgram
        self.program = WineProgram(exe, prefix)
        self.desktop = Desktop()

    def start(self, start_folder, folder):
        process = self.program.start(self.desktop, start_folder)
        _, window = self.desktop.wait_for_window(["Upgrade Velk"], timeout=90)
        if not window or not self.desktop.activate(window):
            process.kill()
            process.wait()
            raise Failed(f"the installer window did not appear or take the focus: {self.desktop.last_seen}")
        self.desktop.key("Tab", "Tab")
        self.desktop.type_text(self.program.folder_text(folder))
        self.desktop.key("Return")
        return process

    def run_to_end(self, start_folder, folder, timeout=60):
        """Whether the run completed, and how long its install took: until the
        completion box, which waits for its OK."""
        process = self.start(start_folder, folder)
        began = time.monotonic()
        title, box = self.desktop.wait_for_window(["Setup", "Error"], timeout=timeout)
        took = time.monotonic() - began
        ended = False
        if title == "Setup" and self.desktop.activate(box):
            self.desktop.key("Return")
            try:
                ended = process.wait(timeout=20) == INSTALLED
            except subprocess.TimeoutExpired:
                pass
        if process.poll() is None:
            process.kill()
            process.wait()
        self.ended(process)
        return ended, took

    def ended(self, process):
        """The X server drops a killed program's windows a little after its end:
        the next run must not take them for its own."""
        for title in ("Upgrade Velk", "Setup"):
            self.desktop.wait_until_gone(title)

    def finished(self, process):
        """Setup.exe waits in its completion box once the install is over."""
        return process.poll() is not None or bool(self.desktop.windows_named("Setup"))

    def copy_began(self, process):
        """Unknown from outside; Setup.exe's scratch copy has its name from its
        first byte (and loses it with the kill), which tells instead."""
        return None

    def close(self):
        self.desktop.close()


class Trials:
    def __init__(self, installer, size, seed, kills, timing_runs):
        self.installer, self.kills, self.timing_runs = installer, kills, timing_runs
        self.rng = random.Random(seed)
        self.root = tempfile.mkdtemp(prefix="velk-kill-")
        self.start = os.path.join(self.root, "start")
        self.folder = os.path.join(self.root, "Velk")
        self.master = os.path.join(self.root, "old master")  # outside the folder
        os.makedirs(self.start)
        os.makedirs(self.folder)
        self.source = os.path.join(self.start, "velk.exe")
        write_pseudo_random(self.source, size, self.rng)
        write_pseudo_random(self.master, size, self.rng)
        self.new_digest, self.old_digest = digest(self.source), digest(self.master)
        self.old_inode = os.stat(self.master).st_ino
        self.start_names = None
        self.size = size
        self.figures = {"old": 0, "new": 0, "other": 0, "ended before the kill": 0,
                        "litter after the kill": 0}
        self.landings = {phase: [] for phase in PHASES}  # the kill instants, in seconds
        self.times = []  # of the uninterrupted installs

    def reset(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        # A second name of the master, so that a fresh old program costs no
        # copy; a write through velk.exe would show in the master's digest.
        os.link(self.master, os.path.join(self.folder, "velk.exe"))

    def program_in_folder(self):
        path = os.path.join(self.folder, "velk.exe")
        try:
            if os.lstat(path).st_ino == self.old_inode:
                return "old"
            found = digest(path)
        except OSError:
            return "other"
        return {self.new_digest: "new", self.old_digest: "old"}.get(found, "other")

    def time_runs(self):
        """Uninterrupted runs, from the start of the install to its end, after
        one on cold caches that is not counted."""
        for run in range(1 + self.timing_runs):
            self.reset()
            completed, took = self.installer.run_to_end(self.start, self.folder)
            if not completed:
                raise Failed("an uninterrupted install did not complete")
            if run > 0:
                self.times.append(took)
            self.check_completed("an uninterrupted run")

    def duration(self):
        """How long an install takes now: the median of the latest uninterrupted
        runs, the runs after the kills among them, so that a first run on cold
        caches or a machine that grows busier halfway does not skew the kills."""
        latest = sorted(self.times[-9:])
        return latest[len(latest) // 2]

    def check_completed(self, after):
        names = sorted(os.listdir(self.folder))
        if names != ["velk.exe"]:
            raise Failed(f"after {after} the folder holds {names}")
        if self.program_in_folder() != "new":
            raise Failed(f"after {after} velk.exe is not the new program")

    def run(self):
        self.time_runs()
        self.start_names = sorted(os.listdir(self.start))  # Setup.exe is there by now
        # Each kill at its own share of the install, a little beyond its end.
        shares = [1.05 * (i + self.rng.random()) / self.kills for i in range(self.kills)]
        print(f"an install takes {self.duration():.3f} s at first; {self.kills} kills from 0 to 105 % of it",
              flush=True)
        for trial, share in enumerate(shares, 1):
            delay = share * self.duration()
            self.reset()
            process = self.installer.start(self.start, self.folder)
            time.sleep(delay)  # the kill's instant itself, chosen above, not a wait for anything
            ended = self.installer.finished(process)
            copying = os.path.exists(os.path.join(self.folder, COPY_NAME))
            if ended:
                self.figures["ended before the kill"] += 1
            process.send_signal(signal.SIGKILL)
            process.wait()
            self.installer.ended(process)
            found = self.program_in_folder()
            self.figures[found] += 1
            copy_began = self.installer.copy_began(process)
            self.landings[self.phase(ended, found, copying if copy_began is None else copy_began)].append(delay)
            if found == "other":
                raise Failed(f"kill {trial} at {delay:.4f} s left velk.exe neither old nor new; "
                             f"the folder holds {sorted(os.listdir(self.folder))}")
            if sorted(os.listdir(self.folder)) != ["velk.exe"]:
                self.figures["litter after the kill"] += 1
            completed, took = self.installer.run_to_end(self.start, self.folder)
            if not completed:
                raise Failed(f"the run after kill {trial} did not complete")
            self.times.append(took)
            self.check_completed(f"the run after kill {trial}")
        if digest(self.master) != self.old_digest or digest(self.source) != self.new_digest:
            raise Failed("a file outside the folder changed")
        if sorted(os.listdir(self.start)) != self.start_names:
            raise Failed(f"the start folder holds {sorted(os.listdir(self.start))}")
        self.check_spread()

    def phase(self, ended, found, copy_began):
        """Where a kill landed, from what it left in the folder and whether the
        copy had begun."""
        if ended:
            return "ended before the kill"
        if found == "new":
            return "after rename"
        try:
            copied = os.lstat(os.path.join(self.folder, COPY_NAME)).st_size
        except OSError:
            copied = None
        if copied == self.size:
            return "between copy and rename"
        return "during copy" if copied is not None or copy_began else "before copy"

    def spread(self):
        """The kills by phase, with their instants, as lines."""
        times = sorted(self.times)
        return [f"  (uninterrupted installs: {len(times)}, from {times[0]:.3f} to {times[-1]:.3f} s, "
                f"median {times[len(times) // 2]:.3f} s)"] + [f"  {phase}: {len(instants)}" + (" at " + " ".join(f"{t:.3f}" for t in instants) if instants else "")
                for phase, instants in self.landings.items()]

    def check_spread(self):
        """The kills must have hit the install, on both sides of the rename."""
        landed = self.kills - len(self.landings["ended before the kill"])
        if 2 * landed < self.kills:
            raise Failed(f"only {landed} of {self.kills} kills landed before the install had finished")
        if self.figures["old"] == 0:
            raise Failed("no kill left the old program: none landed before the rename")
        if self.figures["new"] == 0:
            raise Failed("no kill left the new program: none reached the rename")

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--kills", type=int, required=True)
    parser.add_argument("--size-mib", type=int, required=True)
    parser.add_argument("--timing-runs", type=int, default=3, help="uninterrupted runs that time the install")
    sub = parser.add_subparsers(dest="program", required=True)
    linux = sub.add_parser("linux")
    linux.add_argument("--driver", required=True)
    windows = sub.add_parser("windows")
    windows.add_argument("--exe", required=True)
    windows.add_argument("--wine-prefix", required=True)
    args = parser.parse_args()

    if args.program == "linux":
        installer = LinuxInstaller(args.driver)
    else:
        if not os.path.exists(args.exe):
            print(f"no program at {args.exe}: build it first", file=sys.stderr)
            return 1
        installer = WineInstaller(args.exe, args.wine_prefix)
    trials = Trials(installer, args.size_mib << 20, args.seed, args.kills, args.timing_runs)
    try:
        trials.run()
    except Failed as failure:
        print(f"FAILED: {failure}; figures so far {trials.figures}", file=sys.stderr)
        print("\n".join(["where the kills so far landed (s after the install began):"] + trials.spread()),
              file=sys.stderr)
        return 1
    finally:
        trials.close()
        installer.close()
    print("\n".join(["where the kills landed (s after the install began):"] + trials.spread()))
    f = trials.figures
    print(f"trials {args.kills}: old {f['old']}, new {f['new']}, other {f['other']} "
          f"(ended before the kill {f['ended before the kill']}, "
          f"litter left by the kill {f['litter after the kill']}, all cleared by the next run)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
