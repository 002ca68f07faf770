#!/usr/bin/env python3
"""Times hexcheck on generated listings against the cost of their bytes alone.

Two parts. The shapes: a listing of one kind of line each, timed against its
I/O floor, `cat ASM.txt >/dev/null; cat REPORT > result.txt`, where REPORT is
the report hexcheck wrote for it: the same bytes read and written, no work on
them. GNU cat copies a file to a file inside the kernel (copy_file_range), so
the bytes of REPORT never pass through a process; a second floor sends them
through a user buffer as hexcheck must, with dd in hexcheck's own block sizes
(64 KiB in, 1 MiB out), emptying the report of the run before as hexcheck and
the shell's `>` do, and its ratio is shown beside; a third
adds to it the memory of the run's records (record_memory keeps as many records
as the listing has lines with a colon, in the run's own RecordList), which no
parser can save, and shows what is left to the parsing; last, all_but_hex does
all the work of a run but reading hex (the run's blocks, a memchr for each CR,
a 16-byte record and a 39-byte report line per line, the report emptied): the
least that any design adds to the floor. Then hexcheck, the
I/O floor and all_but_hex once more with result.txt removed before each
(outside the timing):
a first run in a folder, with no earlier report to empty. The bounds hold for
the ratios to the I/O floor and to all_but_hex, on a rerun and on a first run. The sizes: the
typed listing at each given number of lines, timed against
`cat ASM.txt > result.txt`, `dd bs=1M` (a copy through a user buffer) and
all_but_hex. With --before, another hexcheck (the one before a change) is
timed in the same rounds, so that a change is measured against it.
Every command runs alternately with hexcheck in the listing's folder, so that
both meet the same state of the machine, each after a `sync` (outside the
timing) so that no run pays for the writeback of the one before; the tables
give medians, and
hexcheck's peak resident memory from the child's own rusage.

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

TIME_RUN = None

# Shapes in the order of the table, with what they hold.
SHAPES = [
    ("report", "report form, capitals, CR LF"),
    ("lower", "the same in lower case"),
    ("short", "short lines, 1 to 7 bytes"),
    ("six-digit", "six-digit addresses"),
    ("comment", "a comment after the bytes"),
    ("cr", "report form, lines ended by CR alone"),
    ("mix", "a typed mix"),
]
SHAPE_BOUND, REPORT_FORM_BOUND, FIRST_RUN_BOUND, CAT_BOUND = 1.5, 1.3, 1.8, 2.0
ALL_BUT_HEX_BOUND = 1.15
FLOOR = "cat ASM.txt >/dev/null; cat REPORT > result.txt"


def run(command, folder):
    """Runs `command` through sh in `folder`; gives (seconds, peak KiB, status)."""
    # The dirty pages of the run before are written back first, outside the timing.
    os.sync()
    result = subprocess.run([TIME_RUN, "sh", "-c", command], cwd=folder,
                            stdout=subprocess.PIPE, check=True, text=True)
    seconds, peak, status = result.stdout.split()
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
        self.before = ("exec " + shlex.quote(os.path.abspath(args.before)) + " >/dev/null"
                       if args.before else None)
        self.expected = {}
        self.failed = False
        self.over = []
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
        digest = self.expected.get((shape, lines))
        if digest is not None:
            got = sha256(os.path.join(folder, "result.txt"))
            verdict = "matches" if got == digest else "DIFFERS from"
            self.failed |= got != digest
            print(f"report of the {lines}-line {shape} listing {verdict} the stored checksum",
                  flush=True)
        return folder

    def hexcheck_run(self, folder, shape, lines):
        seconds, peak, status = run(self.hexcheck, folder)
        if status != 0:
            sys.exit(f"hexcheck failed on the {lines}-line {shape} listing")
        return seconds, peak

    def bound(self, what, ratio, limit):
        within = ratio <= limit
        if not within:
            self.over.append(what)
        return f"{ratio:.2f} ({'within' if within else 'OVER'} {limit})"

    def timed(self, command, folder, what):
        seconds, _, status = run(command, folder)
        if status != 0:
            sys.exit(f"measure.py: {what} failed with status {status}")
        return seconds

    def shapes(self, lines):
        rows = []
        for shape, title in SHAPES:
            folder = self.make(shape, lines)
            shutil.copyfile(os.path.join(folder, "result.txt"), os.path.join(folder, "REPORT"))
            records = count(os.path.join(folder, "ASM.txt"), b":")
            t = {name: [] for name in ("ours", "floor", "buffered", "kept", "nohex", "before",
                                       "fresh", "fresh_floor", "fresh_nohex", "fresh_before")}
            peaks = []
            # dd empties result.txt when it opens it, as hexcheck does.
            through = ("dd if=ASM.txt of=/dev/null bs=64K status=none; "
                       "dd if=REPORT of=result.txt bs=1M status=none")
            for _ in range(self.args.runs):
                seconds, peak = self.hexcheck_run(folder, shape, lines)
                t["ours"].append(seconds)
                peaks.append(peak)
                t["floor"].append(run(FLOOR, folder)[0])
                t["buffered"].append(run(through, folder)[0])
                t["kept"].append(self.timed(
                    f"{through}; {shlex.quote(self.args.record_memory)} {records}", folder,
                    "record_memory"))
                t["nohex"].append(self.timed(self.all_but_hex, folder, "all_but_hex"))
                if self.before:
                    t["before"].append(self.timed(self.before, folder, "the hexcheck before"))
            # A first run: no earlier report to empty, for any. Apart from
            # the runs above, whose files it would leave in another state.
            for _ in range(self.args.runs):
                remove_report(folder)
                t["fresh"].append(self.hexcheck_run(folder, shape, lines)[0])
                remove_report(folder)
                t["fresh_floor"].append(run(FLOOR, folder)[0])
                remove_report(folder)
                t["fresh_nohex"].append(self.timed(self.all_but_hex, folder, "all_but_hex"))
                if self.before:
                    remove_report(folder)
                    t["fresh_before"].append(
                        self.timed(self.before, folder, "the hexcheck before"))
            listing = os.path.join(folder, "ASM.txt")
            medians = {name: statistics.median(v) if v else None for name, v in t.items()}
            rows.append((shape, title, os.path.getsize(listing), medians, max(peaks) * 1024,
                         records))
            shutil.rmtree(folder)
        before = " and the hexcheck before" if self.before else ""
        print()
        print(f"{lines:,} lines of each shape, each run after a sync; medians of "
              f"{self.args.runs} runs of hexcheck, the I/O floor, the floor through a user "
              f"buffer, that with the records' memory and the program that does all but reading "
              f"hex{before}, alternately")
        print()
        print("| shape | listing MB | hexcheck s | I/O floor s | ratio | through a buffer s "
              "| ratio to it | with the records s | ratio to it | all but hex s | ratio to it "
              + ("| before s | ratio to it " if self.before else "") + "| peak RSS MiB |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
              + ("---:|---:|" if self.before else "") + "---:|")
        for shape, title, size, m, peak, records in rows:
            limit = REPORT_FORM_BOUND if shape == "report" else SHAPE_BOUND
            ratio = self.bound(f"the {shape} shape", m["ours"] / m["floor"], limit)
            nohex = self.bound(f"the {shape} shape against all but hex",
                               m["ours"] / m["nohex"], ALL_BUT_HEX_BOUND)
            self.memory(f"the {shape} shape", peak, records)
            print(f"| {title} | {size / 1e6:.1f} | {m['ours']:.4f} | {m['floor']:.4f} | {ratio} "
                  f"| {m['buffered']:.4f} | {m['ours'] / m['buffered']:.2f} | {m['kept']:.4f} "
                  f"| {m['ours'] / m['kept']:.2f} | {m['nohex']:.4f} | {nohex} "
                  + (f"| {m['before']:.4f} | {m['ours'] / m['before']:.2f} " if self.before
                     else "") + f"| {peak / 2**20:.1f} |")
        print()
        print(f"the same shapes on a first run in a folder (result.txt removed before each run, "
              f"outside the timing); medians of {self.args.runs} runs of hexcheck, the I/O floor "
              f"and all but hex{before}, alternately")
        print()
        print("| shape | hexcheck s | I/O floor s | ratio | all but hex s | ratio to it "
              + ("| before s | ratio to it " if self.before else "") + "|")
        print("|---|---:|---:|---:|---:|---:|" + ("---:|---:|" if self.before else ""))
        for shape, title, size, m, peak, records in rows:
            ratio = self.bound(f"the {shape} shape on a first run",
                               m["fresh"] / m["fresh_floor"], FIRST_RUN_BOUND)
            nohex = self.bound(f"the {shape} shape on a first run against all but hex",
                               m["fresh"] / m["fresh_nohex"], ALL_BUT_HEX_BOUND)
            print(f"| {title} | {m['fresh']:.4f} | {m['fresh_floor']:.4f} | {ratio} "
                  f"| {m['fresh_nohex']:.4f} | {nohex} "
                  + (f"| {m['fresh_before']:.4f} | {m['fresh'] / m['fresh_before']:.2f} "
                     if self.before else "") + "|")
        print(flush=True)

    def memory(self, what, peak, records):
        if peak > 16 * records + 8 * 2**20:
            self.over.append(f"memory on {what}")

    def sizes(self, sizes):
        rows = []
        for lines in sizes:
            folder = self.make("typed", lines)
            t = {name: [] for name in ("ours", "cat", "dd", "nohex", "before", "fresh",
                                       "fresh_nohex", "fresh_before")}
            peaks = []
            for _ in range(self.args.runs):
                seconds, peak = self.hexcheck_run(folder, "typed", lines)
                t["ours"].append(seconds)
                peaks.append(peak)
                t["cat"].append(run("exec cat ASM.txt > result.txt", folder)[0])
                # cat copies inside the kernel (copy_file_range) where it can.
                t["dd"].append(run("exec dd if=ASM.txt of=result.txt bs=1M status=none",
                                   folder)[0])
                t["nohex"].append(self.timed(self.all_but_hex, folder, "all_but_hex"))
                if self.before:
                    t["before"].append(self.timed(self.before, folder, "the hexcheck before"))
            for _ in range(self.args.runs):
                remove_report(folder)
                t["fresh"].append(self.hexcheck_run(folder, "typed", lines)[0])
                remove_report(folder)
                t["fresh_nohex"].append(self.timed(self.all_but_hex, folder, "all_but_hex"))
                if self.before:
                    remove_report(folder)
                    t["fresh_before"].append(
                        self.timed(self.before, folder, "the hexcheck before"))
            listing = os.path.join(folder, "ASM.txt")
            medians = {name: statistics.median(v) if v else None for name, v in t.items()}
            rows.append((lines, os.path.getsize(listing), medians, max(peaks) * 1024,
                         count(listing, b":")))
            shutil.rmtree(folder)
        before = ", the hexcheck before" if self.before else ""
        print()
        print(f"the typed listing, each run after a sync; medians of {self.args.runs} runs each "
              f"of hexcheck, cat, dd bs=1M and all but hex{before} alternately; then hexcheck "
              f"and all but hex{before} on a first run in a folder")
        print()
        print("| lines | listing MB | hexcheck s | cat s | ratio | lines/s | peak RSS MiB "
              "| peak bytes/record | dd s | ratio to dd | all but hex s | ratio to it "
              + ("| before s | ratio to it " if self.before else "")
              + "| first run: hexcheck s | all but hex s | ratio to it |")
        print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
              + ("---:|---:|" if self.before else "") + "---:|---:|---:|")
        for lines, size, m, peak, records in rows:
            self.memory(f"{lines:,} lines", peak, records)
            nohex, fresh_nohex = m["ours"] / m["nohex"], m["fresh"] / m["fresh_nohex"]
            if lines == 10**7:
                nohex = self.bound("10^7 lines against all but hex", nohex, ALL_BUT_HEX_BOUND)
                fresh_nohex = self.bound("10^7 lines on a first run against all but hex",
                                         fresh_nohex, ALL_BUT_HEX_BOUND)
            else:
                nohex, fresh_nohex = f"{nohex:.2f}", f"{fresh_nohex:.2f}"
            print(f"| {lines:,} | {size / 1e6:.1f} | {m['ours']:.4f} | {m['cat']:.4f} | "
                  f"{m['ours'] / m['cat']:.2f} | {lines / m['ours'] / 1e6:.1f} M "
                  f"| {peak / 2**20:.1f} | {peak / records:.1f} | {m['dd']:.4f} "
                  f"| {m['ours'] / m['dd']:.2f} | {m['nohex']:.4f} | {nohex} "
                  + (f"| {m['before']:.4f} | {m['ours'] / m['before']:.2f} " if self.before
                     else "")
                  + f"| {m['fresh']:.4f} | {m['fresh_nohex']:.4f} | {fresh_nohex} |")
        print()
        for lines, _, m, _, _ in rows:
            if lines == 10**7:
                print(f"time on {lines:,} lines: "
                      f"{self.bound('10^7 lines', m['ours'] / m['cat'], CAT_BOUND)} times cat")
        if 10**7 not in sizes:
            print(f"(the bounds of {CAT_BOUND} times cat and {ALL_BUT_HEX_BOUND} times all but "
                  "hex are for the 10^7-line listing only)")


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
    parser.add_argument("--before", help="another hexcheck, timed in the same rounds")
    parser.add_argument("--folder", required=True, help="where the listings are written")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--checksums", help="lines of SHAPE LINES SHA256: reports that must match")
    parser.add_argument("--shape-lines", type=int, default=2_000_000,
                        help="lines of each shape; 0 leaves the shapes out")
    parser.add_argument("--no-bounds", action="store_true",
                        help="print the bounds but do not fail on them (timings are noisy)")
    parser.add_argument("lines", type=int, nargs="*", help="sizes of the typed listing")
    args = parser.parse_args()

    global TIME_RUN
    TIME_RUN = os.path.abspath(args.time_run)
    bench = Bench(args)
    if args.shape_lines:
        bench.shapes(args.shape_lines)
    if args.lines:
        bench.sizes(args.lines)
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
