#!/usr/bin/python3
"""Runs the benchmarks against their references and prints one table.

Every figure is the median of alternating runs of the program (A) and its
reference (B), in A B B A order so that a drift of the machine falls on both;
the ratio is A / B within the same run. Called by dev/bench with the builds it
made:

    run_bench.py --root DIR --tmpfs DIR --velk-setup EXE --plain-dialog EXE
                 --probe EXE --setup-exe EXE --min-window EXE [--rounds N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

import pefile

MIB = 1 << 20
# Right of every control, in one of the upper bands, on the 1024 x 768 screen.
PROBE_X, PROBE_Y = 1000, 60


class Bench:
    def __init__(self, args):
        self.args = args
        self.rows = []
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["WINEDEBUG"] = "-all"
        self.env["WINEPREFIX"] = os.path.join(args.root, "wine-prefix")
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.link = os.path.join(args.root, "install")  # the folder both builds start with

    # --- the private display and wine -------------------------------------

    def start_display(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            sys.exit("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def start_wine(self):
        # Booted with wine's own fonts, as the tests' prefixes are.
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "win32", "wine_prefix.sh")
        subprocess.run([script, self.env["WINEPREFIX"]], env=dict(self.env, DISPLAY=""), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        # A server that stays up between runs, so no run pays for starting it.
        self.wineserver = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        # Wine's services start with the first program and stay with the
        # server; started by a timed program, they would hold its output open
        # and the bench would wait for its end forever.
        subprocess.run(["wineboot"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL, check=True)

    def stop(self):
        if getattr(self, "wineserver", None):
            subprocess.run(["wineserver", "-k"], env=self.env, check=False)
            self.wineserver.wait()
        self.xvfb.terminate()
        self.xvfb.wait()

    # --- single runs --------------------------------------------------------

    def probe(self, mode, command, cwd, settle=None):
        argv = [self.args.probe, mode, str(PROBE_X), str(PROBE_Y)] + ([str(settle)] if settle else []) + ["--"]
        result = subprocess.run(argv + command, cwd=cwd, env=self.env, capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit(f"{' '.join(command)}: {result.stderr.strip()}")
        return {key: float(value) for key, value in (item.split("=") for item in result.stdout.split())}

    @staticmethod
    def timed(command, cwd=None):
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, check=True)
        return (time.perf_counter() - start) * 1000

    def alternate(self, rounds, run_a, run_b):
        a, b = [], []
        for round_number in range(rounds):
            pair = [(a, run_a), (b, run_b)]
            for results, run in (pair if round_number % 2 == 0 else reversed(pair)):
                results.append(run())
        return a, b

    def add(self, figure, a, b, unit, a_name, b_name):
        median_a, median_b = statistics.median(a), statistics.median(b)
        # How far the pairs' own ratios spread shows how much of the ratio is the
        # machine's noise: a gap inside that spread is no gap.
        pair_ratios = sorted(x / y for x, y in zip(a, b))
        low, _, high = statistics.quantiles(pair_ratios, n=4) if len(pair_ratios) > 1 else pair_ratios * 3
        self.rows.append((figure, a_name, f"{median_a:,.1f} {unit}", b_name, f"{median_b:,.1f} {unit}",
                          f"{median_a / median_b:.3f}", f"{low:.2f} – {high:.2f}", len(a)))

    # --- installs ---------------------------------------------------------------

    def prepare_install(self, where, size):
        start = os.path.join(where, "start")
        target = os.path.join(where, "target")
        os.makedirs(start, exist_ok=True)
        os.makedirs(target, exist_ok=True)
        source = os.path.join(start, "velk.exe")
        if not os.path.exists(source) or os.path.getsize(source) != size:
            with open(source, "wb") as out:
                block = os.urandom(min(size, MIB))
                for _ in range(size // len(block)):
                    out.write(block)
            subprocess.run(["sync", source], check=True)
        if os.path.lexists(self.link):
            os.remove(self.link)
        os.symlink(target, self.link)
        return start, target, source

    @staticmethod
    def clear(folder):
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))

    def install_row(self, label, where, size, rounds, program, program_name):
        start, target, source = self.prepare_install(where, size)

        def through_window():
            self.clear(target)
            with open(os.path.join(target, "velk.exe"), "wb") as old:
                old.write(b"old program")
            subprocess.run(["sync", target], check=True)
            result = self.probe("install", program, start)["install_ms"]
            if os.path.getsize(os.path.join(target, "velk.exe")) != size:
                sys.exit(f"{program_name} did not install the new file")
            return result

        def copy_and_sync():
            self.clear(target)
            copy = os.path.join(target, "velk.exe")
            return self.timed(["sh", "-c", 'cp "$0" "$1" && sync "$1"', source, copy])

        a, b = self.alternate(rounds, through_window, copy_and_sync)
        amount = f"{size // MIB} MiB" if size >= MIB else f"{size} byte" + ("s" if size > 1 else "")
        self.add(f"install {amount}, {label}", a, b, "ms", program_name, "cp + sync")
        self.clear(target)

    # --- the window -------------------------------------------------------------

    def window_rows(self, label, program, program_name, reference, reference_name, cwd, rounds):
        runs_a, runs_b = self.alternate(rounds, lambda: self.probe("paint", program, cwd, 400),
                                        lambda: self.probe("paint", reference, cwd, 400))
        self.add(f"{label}: first painted window", [r["first_paint_ms"] for r in runs_a],
                 [r["first_paint_ms"] for r in runs_b], "ms", program_name, reference_name)
        for key, name in (("vmhwm_kib", "peak RSS (VmHWM)"), ("vmrss_kib", "RSS at the waiting window")):
            self.add(f"{label}: {name}", [r[key] / 1024 for r in runs_a], [r[key] / 1024 for r in runs_b], "MiB",
                     program_name, reference_name)

    # --- the table --------------------------------------------------------------

    def print_table(self):
        header = ("figure", "A", "A median", "B (reference)", "B median", "A / B", "pairs' A / B, quartiles", "runs")
        widths = [max(len(str(row[i])) for row in self.rows + [header]) for i in range(len(header))]
        line = lambda row: "| " + " | ".join(str(cell).ljust(width) for cell, width in zip(row, widths)) + " |"
        print(line(header))
        print("|" + "|".join("-" * (width + 2) for width in widths) + "|")
        for row in self.rows:
            print(line(row))

    def print_sizes(self):
        setup = self.args.setup_exe
        reference = self.args.min_window
        size, reference_size = os.path.getsize(setup), os.path.getsize(reference)
        print()
        print(f"Setup.exe: {size:,} bytes (bound 23,552, unsigned); the minimal window with the same flags: "
              f"{reference_size:,} bytes; ratio {size / reference_size:.2f}")
        for section in pefile.PE(setup).sections:
            name = section.Name.rstrip(b"\0").decode(errors="replace")
            print(f"  {name:8} {section.SizeOfRawData:6,} bytes in the file, {section.Misc_VirtualSize:6,} used")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--root", "--tmpfs", "--velk-setup", "--plain-dialog", "--probe", "--setup-exe", "--min-window"):
        parser.add_argument(option, required=True)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()

    bench = Bench(args)
    bench.start_display()
    try:
        bench.start_wine()
        disk = os.path.join(args.root, "disk")
        rounds = args.rounds
        for label, where in (("work disk", disk), ("tmpfs", args.tmpfs)):
            # One byte: what the install's own steps cost, the copy taking nothing.
            for size in (1, 256 * MIB, 1024 * MIB):
                bench.install_row(label, where, size, rounds, [args.velk_setup], "velk-setup")
            shutil.rmtree(os.path.join(where, "start"), ignore_errors=True)
        for size in (1, 256 * MIB):
            bench.install_row("work disk, under wine", disk, size, rounds, ["wine", args.setup_exe], "Setup.exe")
        shutil.rmtree(os.path.join(disk, "start"), ignore_errors=True)

        cwd = os.path.join(args.root, "empty")
        os.makedirs(cwd, exist_ok=True)
        bench.window_rows("Linux", [args.velk_setup], "velk-setup", [args.plain_dialog], "plain Qt dialog", cwd,
                          2 * rounds + 1)
        bench.window_rows("wine", ["wine", args.setup_exe], "Setup.exe", ["wine", args.min_window],
                          "minimal Win32 window", cwd, rounds)
    finally:
        bench.stop()
    bench.print_table()
    bench.print_sizes()


if __name__ == "__main__":
    main()
