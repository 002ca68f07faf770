#!/usr/bin/env python3
"""Times hexcheck on generated listings against the cost of their bytes alone.

First, with --valgrind, the instructions a line of every shape, as callgrind
counts them: the difference between runs on 2*10^5 and 10^6 lines, so that
start-up drops out, and start-up apart (a run on an empty listing); for
hexcheck and, with --hexcheck-ssse3, for the bench's build of it without its
AVX2 forms, whose reports must be hexcheck's. Bounds: 140 on the report form
and the typed listing, 1.3 times the report form's on every other shape.

Then the shapes: a listing of one kind of line each, timed against its
I/O floor, `cat ASM.txt >/dev/null; cat REPORT > result.txt`, where REPORT is
the report hexcheck wrote for it: the same bytes read and written, no work on
them. GNU cat copies a file to a file inside the kernel (copy_file_range), so
the bytes of REPORT never pass through a process; a second floor sends them
through a user buffer as hexcheck must, with dd in hexcheck's own block sizes
(64 KiB in, 1 MiB out, as hexcheck writes a report past its first MiB), emptying the report of the run before as hexcheck and
the shell's `>` do, and its ratio is shown beside; a third
adds to it the memory of the run's records (record_memory keeps as many records
as the listing has lines with a colon, in the run's own RecordList), which no
parser can save, and shows what is left to the parsing; last, all_but_hex does
all the work of a run but reading hex (the run's blocks, a memchr for each CR,
a 16-byte record and a 39-byte report line per line, as many bytes in all as
hexcheck's report, the report emptied): the least that any design adds to the
floor. Then hexcheck, the I/O floor, the floor with the records' memory and
all_but_hex once more with result.txt removed before each (outside the
timing), over --first-runs rounds: a first run in a folder, with no earlier
report to empty. On a virtual machine that hands free memory back to its host,
memory a run takes may have to be supplied again, page by page, at a cost
that comes and goes with the host; hexcheck's records are the only memory of
note that a run takes, so the floor with the records' memory meets that cost
as hexcheck does, and --idle-runs shows it at its full (the report form's
first runs, each after an idle longer than the machine keeps free memory).
The bounds hold for
the ratios to the I/O floor: 1.5 on a rerun (1.3 for the report form), 1.8 on a
first run; the ratios to all_but_hex are printed without a bound (a memchr per
line is its own largest cost, so it is no true floor). The sizes: the typed
listing at each given number of lines, timed against `cat ASM.txt >
result.txt`, `dd bs=1M` (a copy through a user buffer) and all_but_hex, on a
rerun and (against all_but_hex) on a first run. Last, the whole process on
typed listings of 100, 2,000 and 20,000 lines, as a person compares typing
`hexcheck` with typing `cat ASM.txt > result.txt` in a shell: hexcheck started
by time_run itself, as a shell starts a command, against `sh -c 'cat ASM.txt >
result.txt'` started by the same time_run (dash forks for the cat, opening
result.txt on the way, as a shell does for a typed line), each first in turn,
over --startup-runs rounds, printed beside its aims (0.75, 0.80 and 1.00);
and beside them, as information only, cat started as hexcheck is (time_run's
child opens result.txt as a shell's `>` does, with no shell's own start in
the time), and both through `sh -c 'exec ...'`, where the shell's own start
weighs on both. Memory: 16 bytes a record plus 8 MiB on every listing.
Every command runs alternately with hexcheck in the listing's folder, so that
both meet the same state of the machine, each after a `sync` (outside the
timing) so that no run pays for the writeback of the one before; the tables
give medians, and
hexcheck's peak resident memory from the child's own rusage.

With --versus (given once for each), other builds of hexcheck (built from the
same sources with other settings, or from an earlier commit) run in every round
beside this one, each in turn first, and must write the same report; a last
table gives every build's median, the median of the rounds' ratios, this
build's time over the other's, and each build's ratio to the row's reference
(the I/O floor, cat, or for a first run the first run's floor) where it has one.

Exit status: 1 when a report differs from its stored checksum, 3 when a bound
is missed (unless --no-bounds: then bounds are only printed), else 0.
"""
import argparse
import hashlib
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import time

TIME_RUN = None
FIGURES = None  # where time_run -o writes its figures, apart from the child's output

# Shapes in the order of the table, with what they hold.
SHAPES = [
    ("report", "report form, capitals, CR LF"),
    ("lower", "the same in lower case"),
    ("short", "short lines, 1 to 7 bytes"),
    ("six-digit", "six-digit addresses"),
    ("comment", "a comment after the bytes"),
    ("cr", "report form, lines ended by CR alone"),
    ("lf", "report form, lines ended by LF alone"),
    ("mix", "a typed mix"),
]
SHAPE_BOUND, REPORT_FORM_BOUND, FIRST_RUN_BOUND = 1.5, 1.3, 1.8
FLOOR = "cat ASM.txt >/dev/null; cat REPORT > result.txt"
# How long a virtual machine keeps free memory before it hands it back to its host.
PAGE_REPORTING_DELAY = "/sys/module/page_reporting/parameters/page_reporting_delay_ms"
# The whole process: hexcheck started straight from time_run, as a shell starts
# a command a person types, against this shell line started by the same
# time_run; dash forks for its cat as a person's shell does.
CAT = "cat ASM.txt > result.txt"
# Information only: both through sh, which then starts each in its own place.
EXEC_CAT = "exec cat ASM.txt > result.txt"
# Instructions a line: at most this on report-form lines and on the typed
# listing, and at most the report form's times the factor on every other shape.
INSTRUCTIONS_BOUND, INSTRUCTIONS_FACTOR = 140, 1.3
COUNTED_LINES = (200_000, 1_000_000)
COUNTED_SHAPES = ["report", "typed"] + [shape for shape, _ in SHAPES if shape != "report"]
# The whole process on short typed listings, against cat started the same way:
# what a person compares it with. Aims, printed beside the ratios.
STARTUP_AIMS = [(100, 0.75), (2_000, 0.80), (20_000, 1.00)]


def run(command, folder):
    """Runs `command` through sh in `folder`; gives (seconds, peak KiB, status)."""
    # The dirty pages of the run before are written back first, outside the timing.
    os.sync()
    result = subprocess.run([TIME_RUN, "sh", "-c", command], cwd=folder,
                            stdout=subprocess.PIPE, check=True, text=True)
    seconds, peak, status = result.stdout.split()
    return float(seconds), int(peak), int(status)


def run_direct(argv, folder):
    """Runs `argv` straight from time_run in `folder`, no shell between, its
    standard output (the bell) to /dev/null, or where `argv` starts with
    time_run's -w FILE, to FILE; gives (seconds, peak KiB, status)."""
    os.sync()
    subprocess.run([TIME_RUN, "-o", FIGURES, *argv], cwd=folder, stdout=subprocess.DEVNULL,
                   check=True)
    with open(FIGURES) as f:
        seconds, peak, status = f.read().split()
    return float(seconds), int(peak), int(status)


def remove_report(folder):
    """Removes result.txt, outside the timed command: the run after it writes a new one."""
    os.remove(os.path.join(folder, "result.txt"))


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def count(path, byte):
    n = 0
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            n += block.count(byte)
    return n


class Bench:
    def __init__(self, args):
        self.args = args
        self.hexcheck = "exec " + os.path.abspath(args.hexcheck) + " >/dev/null"
        self.all_but_hex = "exec " + shlex.quote(os.path.abspath(args.all_but_hex))
        self.versus = ["exec " + os.path.abspath(path) + " >/dev/null" for path in args.versus]
        # (listing, this build's median, its ratio to the reference, and for
        # each other build (median, ratio to the reference, median, lowest
        # and highest of the rounds' ratios))
        self.versus_rows = []
        self.expected = {}
        self.all_but_hex_in = {}  # by folder
        self.failed = False
        self.over = []
        self.per_line = {}  # instructions a line by shape, where counted
        if args.checksums:
            with open(args.checksums) as f:
                for line in f:
                    if line.strip() and not line.startswith("#"):
                        shape, lines, digest = line.split()
                        self.expected[(shape, int(lines))] = digest

    def make(self, shape, lines):
        """Writes the listing, runs hexcheck once on it (which also warms the
        page cache) and checks its report; gives the folder."""
        folder = os.path.join(self.args.folder, f"{shape}-{lines}")
        os.makedirs(folder, exist_ok=True)
        subprocess.run([self.args.make_listing, "--shape", shape, str(lines),
                        os.path.join(folder, "ASM.txt")], check=True)
        self.hexcheck_run(folder, shape, lines)
        # all_but_hex writes as many bytes as hexcheck's report holds.
        self.all_but_hex_in[folder] = (
            f"{self.all_but_hex} {os.path.getsize(os.path.join(folder, 'result.txt'))}")
        report = os.path.join(folder, "result.txt")
        ours = self.versus and sha256(report)
        for path, command in zip(self.args.versus, self.versus):
            self.hexcheck_run(folder, shape, lines, command)
            if sha256(report) != ours:
                sys.exit(f"the report of {path} on the {lines}-line {shape} listing differs")
        digest = self.expected.get((shape, lines))
        if digest is not None:
            got = sha256(os.path.join(folder, "result.txt"))
            verdict = "matches" if got == digest else "DIFFERS from"
            self.failed |= got != digest
            print(f"report of the {lines}-line {shape} listing {verdict} the stored checksum",
                  flush=True)
        return folder

    def hexcheck_run(self, folder, shape, lines, command=None):
        seconds, peak, status = run(command or self.hexcheck, folder)
        if status != 0:
            sys.exit(f"hexcheck failed on the {lines}-line {shape} listing")
        return seconds, peak

    def others(self):
        """One list of seconds for each other build."""
        return [[] for _ in self.versus]

    def both_runs(self, folder, shape, lines, round_, theirs, before=None):
        """Runs this build and, with --versus, the others, each in turn first
        by round; adds each other's seconds to its list in `theirs` and gives
        this build's (seconds, peak). `before` runs ahead of each, untimed."""
        order = [None] + list(range(len(self.versus)))
        shift = round_ % len(order)
        for other in order[shift:] + order[:shift]:
            if before:
                before(folder)
            if other is None:
                ours = self.hexcheck_run(folder, shape, lines)
            else:
                theirs[other].append(self.hexcheck_run(folder, shape, lines,
                                                       self.versus[other])[0])
        return ours

    def versus_row(self, what, ours, theirs, reference=None):
        if not self.versus:
            return
        base = statistics.median(reference) if reference else None
        row = []
        for other in theirs:
            ratios = [a / b for a, b in zip(ours, other)]
            median = statistics.median(other)
            row.append((median, base and median / base, statistics.median(ratios), min(ratios),
                        max(ratios)))
        ours_median = statistics.median(ours)
        self.versus_rows.append((what, ours_median, base and ours_median / base, row))

    def versus_table(self):
        if not self.versus:
            return
        print()
        print(f"this build ({self.args.hexcheck}) against "
              + ", ".join(f"build {n + 1} ({path})" for n, path in enumerate(self.args.versus))
              + ", in the same rounds, each in turn first; medians of the rounds of the row's "
              "table; to the reference: the median over the row's I/O floor or cat")
        print()
        print("| listing | this build s | to the reference | " + " | ".join(
            f"build {n + 1} s | to the reference | this / it, median of the rounds | lowest "
            "| highest" for n in range(len(self.versus))) + " |")
        print("|---|---:|---:|" + "---:|---:|---:|---:|---:|" * len(self.versus))

        def shown(ratio):
            return "-" if ratio is None else f"{ratio:.2f}"

        for what, ours, ours_ratio, row in self.versus_rows:
            print(f"| {what} | {ours:.4f} | {shown(ours_ratio)} | " + " | ".join(
                f"{theirs:.4f} | {shown(to_reference)} | {ratio:.3f} | {low:.3f} | {high:.3f}"
                for theirs, to_reference, ratio, low, high in row) + " |")
        print(flush=True)

    def timed(self, command, folder, what):
        seconds, _, status = run(command, folder)
        if status != 0:
            sys.exit(f"measure.py: {what} failed with status {status}")
        return seconds

    def informative(self, ratio):
        return f"{ratio:.2f}"

    def bound(self, what, ratio, limit):
        within = ratio <= limit
        if not within:
            self.over.append(what)
        return f"{ratio:.2f} ({'within' if within else 'OVER'} {limit})"

    def shapes(self, lines):
        rows = []
        for shape, title in SHAPES:
            folder = self.make(shape, lines)
            shutil.copyfile(os.path.join(folder, "result.txt"), os.path.join(folder, "REPORT"))
            records = count(os.path.join(folder, "ASM.txt"), b":")
            ours, floors, buffered, kept, peaks, fresh, fresh_floors = [], [], [], [], [], [], []
            fresh_kept = []
            nohex, fresh_nohex = [], []
            theirs, fresh_theirs = self.others(), self.others()
            for round_ in range(self.args.runs):
                seconds, peak = self.both_runs(folder, shape, lines, round_, theirs)
                ours.append(seconds)
                peaks.append(peak)
                floors.append(run(FLOOR, folder)[0])
                # dd empties result.txt when it opens it, as hexcheck does.
                through = ("dd if=ASM.txt of=/dev/null bs=64K status=none; "
                           "dd if=REPORT of=result.txt bs=1M status=none")
                buffered.append(run(through, folder)[0])
                seconds, _, status = run(
                    f"{through}; {shlex.quote(self.args.record_memory)} {records}", folder)
                if status != 0:
                    sys.exit(f"measure.py: record_memory failed with status {status}")
                kept.append(seconds)
                nohex.append(self.timed(self.all_but_hex_in[folder], folder, "all_but_hex"))
            # A first run: no earlier report to empty, for any. Apart
            # from the runs above, whose files it would leave in another state.
            # More rounds: here a run meets memory the host has taken back now
            # and then (see idle_first_runs), and only hexcheck takes much.
            for round_ in range(self.args.first_runs):
                fresh.append(self.both_runs(folder, shape, lines, round_, fresh_theirs,
                                            before=remove_report)[0])
                remove_report(folder)
                fresh_floors.append(run(FLOOR, folder)[0])
                remove_report(folder)
                # The floor with memory for the records, fresh as hexcheck's.
                fresh_kept.append(self.timed(f"{FLOOR}; {shlex.quote(self.args.record_memory)} "
                                             f"{records}", folder, "record_memory"))
                remove_report(folder)
                fresh_nohex.append(self.timed(self.all_but_hex_in[folder], folder, "all_but_hex"))
            self.versus_row(f"{title}, {lines:,} lines, to the I/O floor", ours, theirs, floors)
            self.versus_row(f"{title}, no earlier report, to its floor", fresh, fresh_theirs,
                            fresh_floors)
            listing = os.path.join(folder, "ASM.txt")
            rows.append((shape, title, os.path.getsize(listing), statistics.median(ours),
                         statistics.median(floors), statistics.median(buffered),
                         statistics.median(kept), statistics.median(fresh),
                         statistics.median(fresh_floors), max(peaks) * 1024, records,
                         statistics.median(nohex), statistics.median(fresh_nohex),
                         statistics.median(fresh_kept)))
            shutil.rmtree(folder)
        print()
        print(f"{lines:,} lines of each shape; medians of {self.args.runs} runs, "
              "hexcheck, the I/O floor, the floor through a user buffer, that with the records' "
              "memory and all but hex alternately; then hexcheck, the I/O floor and all but hex "
              "alternately without an earlier result.txt, and the floor with the records' memory, "
              f"medians of {self.args.first_runs} runs")
        print()
        print("| shape | instructions a line | listing MB | hexcheck s | I/O floor s | ratio "
              "| through a buffer s "
              "| ratio to it | with the records s | ratio to it | all but hex s | ratio to it "
              "| no earlier report: hexcheck s | floor s | ratio | with the records s "
              "| ratio to it | all but hex s | ratio to it | peak RSS MiB |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
              "---:|---:|---:|---:|")
        for (shape, title, size, ours, floor, buffer_floor, kept_floor, fresh, fresh_floor, peak,
             records, nohex_s, fresh_nohex_s, fresh_kept_s) in rows:
            limit = REPORT_FORM_BOUND if shape == "report" else SHAPE_BOUND
            ratio = self.bound(f"the {shape} shape", ours / floor, limit)
            fresh_ratio = self.bound(f"the {shape} shape on a first run", fresh / fresh_floor,
                                     FIRST_RUN_BOUND)
            nohex_ratio = self.informative(ours / nohex_s)
            fresh_nohex_ratio = self.informative(fresh / fresh_nohex_s)
            self.memory(f"the {shape} shape", peak, records)
            print(f"| {title} | {self.per_line.get(shape, '-')} | {size / 1e6:.1f} | {ours:.4f} "
                  f"| {floor:.4f} | {ratio} "
                  f"| {buffer_floor:.4f} | {ours / buffer_floor:.2f} | {kept_floor:.4f} "
                  f"| {ours / kept_floor:.2f} | {nohex_s:.4f} | {nohex_ratio} "
                  f"| {fresh:.4f} | {fresh_floor:.4f} | {fresh_ratio} "
                  f"| {fresh_kept_s:.4f} | {self.informative(fresh / fresh_kept_s)} "
                  f"| {fresh_nohex_s:.4f} | {fresh_nohex_ratio} | {peak / 2**20:.1f} |")
        print(flush=True)

    def idle_first_runs(self, lines, runs):
        """Information only: first runs on the report form, hexcheck and the
        I/O floor in turn, each after the machine has lain idle longer than it
        keeps free memory before handing it back to its host (free page
        reporting, a virtual machine's). The next run to take that memory pays
        for the host to supply it again, page by page; hexcheck's records are
        the only memory of note a run takes, so the floor pays little."""
        try:
            with open(PAGE_REPORTING_DELAY) as f:
                delay = int(f.read()) / 1000
        except OSError:
            print("\nno free page reporting here: first runs after idling left out", flush=True)
            return
        folder = self.make("report", lines)
        shutil.copyfile(os.path.join(folder, "result.txt"), os.path.join(folder, "REPORT"))
        times = {self.hexcheck: [], FLOOR: []}
        for round_ in range(runs):
            order = list(times)[round_ % 2:] + list(times)[:round_ % 2]
            for command in order:
                remove_report(folder)
                os.sync()
                time.sleep(delay + 1)
                times[command].append(self.timed(command, folder, command))
        ours, floor = (statistics.median(times[c]) for c in (self.hexcheck, FLOOR))
        shutil.rmtree(folder)
        print()
        print(f"first runs after idling: the {lines:,}-line report form, hexcheck and the I/O "
              f"floor in turn, each after {delay + 1:g} s idle (this machine hands memory that "
              f"lay free {delay:g} s back to its host); medians of {runs} runs, no bound")
        print()
        print("| hexcheck s | lowest | highest | I/O floor s | lowest | highest | ratio |")
        print("|---:|---:|---:|---:|---:|---:|---:|")
        print(f"| {ours:.4f} | {min(times[self.hexcheck]):.4f} | {max(times[self.hexcheck]):.4f} "
              f"| {floor:.4f} | {min(times[FLOOR]):.4f} | {max(times[FLOOR]):.4f} "
              f"| {self.informative(ours / floor)} |")
        print(flush=True)

    def memory(self, what, peak, records):
        if peak > 16 * records + 8 * 2**20:
            self.over.append(f"memory on {what}")

    def sizes(self, sizes):
        rows = []
        for lines in sizes:
            folder = self.make("typed", lines)
            ours, theirs, copies, peaks, others = [], [], [], [], self.others()
            nohex, fresh, fresh_nohex, fresh_others = [], [], [], self.others()
            for round_ in range(self.args.runs):
                seconds, peak = self.both_runs(folder, "typed", lines, round_, others)
                ours.append(seconds)
                peaks.append(peak)
                theirs.append(run(EXEC_CAT, folder)[0])
                # cat copies inside the kernel (copy_file_range) where it can.
                copies.append(run("exec dd if=ASM.txt of=result.txt bs=1M status=none",
                                  folder)[0])
                nohex.append(self.timed(self.all_but_hex_in[folder], folder, "all_but_hex"))
            for round_ in range(self.args.runs):
                fresh.append(self.both_runs(folder, "typed", lines, round_, fresh_others,
                                            before=remove_report)[0])
                remove_report(folder)
                fresh_nohex.append(self.timed(self.all_but_hex_in[folder], folder, "all_but_hex"))
            self.versus_row(f"the typed listing, {lines:,} lines, to cat", ours, others, theirs)
            self.versus_row(f"the typed listing, {lines:,} lines, no earlier report", fresh,
                            fresh_others)
            listing = os.path.join(folder, "ASM.txt")
            rows.append((lines, os.path.getsize(listing), statistics.median(ours),
                         statistics.median(theirs), max(peaks) * 1024, count(listing, b":"),
                         statistics.median(copies), statistics.median(nohex),
                         statistics.median(fresh), statistics.median(fresh_nohex)))
            shutil.rmtree(folder)
        print()
        print(f"the typed listing; medians of {self.args.runs} runs each, "
              "hexcheck, cat, dd bs=1M and all but hex alternately; then hexcheck and all but hex "
              "alternately without an earlier result.txt")
        print()
        print("| lines | listing MB | hexcheck s | cat s | ratio | lines/s | peak RSS MiB "
              "| peak bytes/record | dd s | ratio to dd | all but hex s | ratio to it "
              "| no earlier report: hexcheck s | all but hex s | ratio to it |")
        print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for lines, size, ours, theirs, peak, records, copy, nohex_s, fresh, fresh_nohex_s in rows:
            self.memory(f"{lines:,} lines", peak, records)
            nohex_ratio = self.informative(ours / nohex_s)
            fresh_ratio = self.informative(fresh / fresh_nohex_s)
            print(f"| {lines:,} | {size / 1e6:.1f} | {ours:.4f} | {theirs:.4f} | "
                  f"{ours / theirs:.2f} | {lines / ours / 1e6:.1f} M | {peak / 2**20:.1f} | "
                  f"{peak / records:.1f} | {copy:.4f} | {ours / copy:.2f} | {nohex_s:.4f} "
                  f"| {nohex_ratio} | {fresh:.4f} | {fresh_nohex_s:.4f} | {fresh_ratio} |")
        print(flush=True)

    def startup(self, runs):
        """The whole process on short typed listings: hexcheck started straight
        from time_run against `sh -c 'cat ASM.txt > result.txt'` started by the
        same time_run, and, for information, both through `sh -c 'exec ...'`;
        all in turn first by round."""
        rows = []
        hexcheck = [os.path.abspath(self.args.hexcheck)]
        for lines, aim in STARTUP_AIMS:
            folder = self.make("typed", lines)
            ours, theirs, bare, exec_ours, exec_theirs = [], [], [], [], []
            others = self.others()
            # `bare`: cat started as hexcheck is, its result.txt opened by
            # time_run's child as a shell's `>` opens it, and no shell.
            commands = [(ours, hexcheck), (theirs, ["sh", "-c", CAT]),
                        (bare, ["-w", "result.txt", "cat", "ASM.txt"]),
                        (exec_ours, ["sh", "-c", self.hexcheck]),
                        (exec_theirs, ["sh", "-c", EXEC_CAT])]
            commands += [(times, [os.path.abspath(path)])
                         for times, path in zip(others, self.args.versus)]
            for round_ in range(runs):
                shift = round_ % len(commands)
                for times, argv in commands[shift:] + commands[:shift]:
                    seconds, _, status = run_direct(argv, folder)
                    if status != 0:
                        sys.exit(f"measure.py: {shlex.join(argv)} failed with status {status}")
                    times.append(seconds)
            ratios = [a / b for a, b in zip(ours, theirs)]
            rows.append((lines, statistics.median(ours), statistics.median(theirs),
                         statistics.median(ratios), aim, statistics.median(bare),
                         statistics.median(exec_ours), statistics.median(exec_theirs)))
            self.versus_row(f"the whole process on {lines:,} typed lines, to sh -c cat", ours,
                            others, theirs)
            shutil.rmtree(folder)
        print()
        print("the whole process on short typed listings: hexcheck started by time_run itself "
              f"(its bell to /dev/null) against `sh -c '{CAT}'` started by time_run"
              f"{', and the other builds started as hexcheck is' if self.versus else ''}; "
              "for information only, cat started as hexcheck is, result.txt opened by time_run's "
              "child as a shell's `>` opens it, and both through `sh -c 'exec ...'`; each first "
              f"in turn, medians of {runs} rounds")
        print()
        print("| lines | hexcheck ms | sh -c cat ms | ratio of the medians "
              "| median of the rounds' ratios | aim | cat without sh ms | ratio "
              "| through sh -c 'exec': hexcheck ms | cat ms | ratio |")
        print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for lines, ours, theirs, ratio, aim, bare, exec_ours, exec_theirs in rows:
            within = "within" if ours / theirs <= aim else "OVER"
            print(f"| {lines:,} | {ours * 1e3:.2f} | {theirs * 1e3:.2f} | {ours / theirs:.2f} "
                  f"| {ratio:.2f} | {aim} ({within}) | {bare * 1e3:.2f} "
                  f"| {self.informative(ours / bare)} | {exec_ours * 1e3:.2f} "
                  f"| {exec_theirs * 1e3:.2f} | {self.informative(exec_ours / exec_theirs)} |")
        print(flush=True)

    def instructions(self, program, folder):
        """What callgrind counts for a run of `program` in `folder`."""
        result = subprocess.run([self.args.valgrind, "--tool=callgrind",
                                 "--callgrind-out-file=/dev/null", program], cwd=folder,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        counted = [line.split()[-1] for line in result.stderr.splitlines()
                   if "Collected :" in line]
        if result.returncode != 0 or not counted:
            sys.exit(f"measure.py: callgrind could not count {program}:\n{result.stderr}")
        return int(counted[-1])

    def counts(self):
        """Instructions a line, as callgrind counts them: the difference between
        runs on 2*10^5 and 10^6 lines of each shape over the lines between, so
        that start-up drops out; start-up is a run on an empty listing. For
        hexcheck, and for the bench's build of it without its AVX2 forms."""
        programs = [("hexcheck", os.path.abspath(self.args.hexcheck), self.args.form)]
        if self.args.hexcheck_ssse3:
            programs.append(("without AVX2", os.path.abspath(self.args.hexcheck_ssse3),
                             self.args.form_ssse3))
        folder = os.path.join(self.args.folder, "counted")
        os.makedirs(folder, exist_ok=True)
        empty = os.path.join(folder, "ASM.txt")
        open(empty, "wb").close()
        startups = [self.instructions(path, folder) for _, path, _ in programs]
        rows = []
        for shape in COUNTED_SHAPES:
            totals = []
            for lines in COUNTED_LINES:
                subprocess.run([self.args.make_listing, "--shape", shape, str(lines), empty],
                               check=True)
                counted, reports = [], set()
                for _, path, _ in programs:
                    counted.append(self.instructions(path, folder))
                    reports.add(sha256(os.path.join(folder, "result.txt")))
                if len(reports) != 1:
                    self.failed = True
                    print(f"the builds' reports of the {lines}-line {shape} listing DIFFER")
                totals.append(counted)
            span = COUNTED_LINES[1] - COUNTED_LINES[0]
            rows.append((shape, [(b - a) / span for a, b in zip(*totals)]))
        shutil.rmtree(folder)
        report = dict(rows)["report"][0]
        print()
        print("instructions a line, counted by callgrind: (run on "
              f"{COUNTED_LINES[1]:,} lines - run on {COUNTED_LINES[0]:,}) / {span:,}; "
              "start-up, a run on an empty listing, apart")
        print()
        print("| shape | " + " | ".join(f"{name} ({form} form)" for name, _, form in programs)
              + " |")
        print("|---|" + "---:|" * len(programs))
        print("| start-up, whole run | " + " | ".join(f"{n:,}" for n in startups) + " |")
        for shape, per_line in rows:
            limit = (INSTRUCTIONS_BOUND if shape in ("report", "typed")
                     else round(INSTRUCTIONS_FACTOR * report, 1))
            shown = [self.bound(f"instructions a line on the {shape} shape", per_line[0], limit)]
            shown += [f"{n:.1f}" for n in per_line[1:]]
            self.per_line[shape] = f"{per_line[0]:.1f}"
            print(f"| {shape} | " + " | ".join(shown) + " |")
        print(flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--hexcheck", required=True)
    parser.add_argument("--make-listing", required=True)
    parser.add_argument("--time-run", required=True, help="the launcher that times one run")
    parser.add_argument("--record-memory", required=True,
                        help="the program that keeps as many records as it is told")
    parser.add_argument("--all-but-hex", required=True,
                        help="the program that does all a run does but reading hex")
    parser.add_argument("--folder", required=True, help="where the listings are written")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--first-runs", type=int, default=15,
                        help="runs of each shape without an earlier report")
    parser.add_argument("--idle-runs", type=int, default=5,
                        help="first runs after idling, where the machine hands free memory back "
                             "to its host; 0 leaves them out")
    parser.add_argument("--checksums", help="lines of SHAPE LINES SHA256: reports that must match")
    parser.add_argument("--shape-lines", type=int, default=2_000_000,
                        help="lines of each shape; 0 leaves the shapes out")
    parser.add_argument("--versus", action="append", default=[],
                        help="another build of hexcheck to time in the same rounds (repeatable)")
    parser.add_argument("--no-bounds", action="store_true",
                        help="print the bounds but do not fail on them (timings are noisy)")
    parser.add_argument("--valgrind", help="valgrind, to count instructions a line with callgrind")
    parser.add_argument("--hexcheck-ssse3",
                        help="the bench's build of hexcheck without its AVX2 forms, counted too")
    parser.add_argument("--form", default="?", help="the fast stage's form hexcheck takes here")
    parser.add_argument("--form-ssse3", default="?", help="the same for --hexcheck-ssse3")
    parser.add_argument("--startup-runs", type=int, default=41,
                        help="rounds of the short listings against cat; 0 leaves them out")
    parser.add_argument("lines", type=int, nargs="*", help="sizes of the typed listing")
    args = parser.parse_args()

    global TIME_RUN, FIGURES
    TIME_RUN = os.path.abspath(args.time_run)
    FIGURES = os.path.join(os.path.abspath(args.folder), "time_run.txt")
    bench = Bench(args)
    if args.valgrind:
        bench.counts()
    if args.shape_lines:
        bench.shapes(args.shape_lines)
        if args.idle_runs:
            bench.idle_first_runs(args.shape_lines, args.idle_runs)
    sizes = [lines for lines in args.lines if lines > 0]  # 0 alone leaves the sizes out
    if sizes:
        bench.sizes(sizes)
    if args.startup_runs:
        bench.startup(args.startup_runs)
    bench.versus_table()
    print("peak memory: " + ("OVER 16 bytes per record plus 8 MiB" if any(
        o.startswith("memory") for o in bench.over) else
        "within 16 bytes per record plus 8 MiB on every listing"))
    if bench.failed:
        return 1
    if bench.over:
        print("bounds missed: " + ", ".join(bench.over) +
              (" (not counted: --no-bounds)" if args.no_bounds else ""))
        return 0 if args.no_bounds else 3
    return 0


if __name__ == "__main__":
    sys.exit(main())

