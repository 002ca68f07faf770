#!/usr/bin/env python3
"""Times hexcheck against `cat ASM.txt > result.txt` on the same listings, and
against `dd bs=1M`, a copy through a user buffer.

Runs them alternately in the listing's folder, so that both meet the same
state of the machine, and prints for each listing the median wall times,
their ratio, lines per second and hexcheck's peak resident memory (from the
child's own rusage), also per record.
"""
import argparse
import hashlib
import os
import statistics
import subprocess
import sys


def run(command, folder):
    """Runs `command` through sh in `folder`; gives (seconds, peak KiB, status)."""
    result = subprocess.run([TIME_RUN, "sh", "-c", "exec " + command], cwd=folder,
                            stdout=subprocess.PIPE, check=True, text=True)
    seconds, peak, status = result.stdout.split()
    return float(seconds), int(peak), int(status)


TIME_RUN = None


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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--hexcheck", required=True)
    parser.add_argument("--make-listing", required=True)
    parser.add_argument("--time-run", required=True, help="the launcher that times one run")
    parser.add_argument("--folder", required=True, help="where the listings are written")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--checksum", help="LINES=FILE: the report of that listing must match")
    parser.add_argument("lines", type=int, nargs="+")
    args = parser.parse_args()

    expected = {}
    if args.checksum:
        lines, path = args.checksum.split("=", 1)
        with open(path) as f:
            expected[int(lines)] = f.read().split()[0]

    global TIME_RUN
    TIME_RUN = os.path.abspath(args.time_run)
    hexcheck = os.path.abspath(args.hexcheck) + " >/dev/null"
    rows = []
    failed = False
    for lines in args.lines:
        folder = os.path.join(args.folder, str(lines))
        os.makedirs(folder, exist_ok=True)
        listing = os.path.join(folder, "ASM.txt")
        subprocess.run([args.make_listing, str(lines), listing], check=True)
        report = os.path.join(folder, "result.txt")

        seconds, _, status = run(hexcheck, folder)  # also warms the page cache
        if status != 0:
            sys.exit(f"hexcheck failed on the {lines}-line listing")
        records = count(listing, b":")
        if lines in expected:
            got = sha256(report)
            verdict = "matches" if got == expected[lines] else "DIFFERS from"
            failed |= got != expected[lines]
            print(f"report of the {lines}-line listing {verdict} the stored checksum")

        ours, theirs, copies, peaks = [], [], [], []
        for _ in range(args.runs):
            seconds, peak, status = run(hexcheck, folder)
            if status != 0:
                sys.exit(f"hexcheck failed on the {lines}-line listing")
            ours.append(seconds)
            peaks.append(peak)
            seconds, _, _ = run("cat ASM.txt > result.txt", folder)
            theirs.append(seconds)
            # What reading and writing the listing through a user buffer costs:
            # cat copies inside the kernel (copy_file_range) where it can.
            seconds, _, _ = run("dd if=ASM.txt of=result.txt bs=1M status=none", folder)
            copies.append(seconds)
        hex_median = statistics.median(ours)
        cat_median = statistics.median(theirs)
        rows.append((lines, os.path.getsize(listing), hex_median, cat_median,
                     lines / hex_median, max(peaks) * 1024, records,
                     statistics.median(copies)))
        os.remove(listing)
        os.remove(report)

    print()
    print(f"medians of {args.runs} runs each, hexcheck, cat and dd bs=1M alternately")
    print()
    print("| lines | listing MB | hexcheck s | cat s | ratio | lines/s | peak RSS MiB "
          "| peak bytes/record | dd s | ratio to dd |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for lines, size, ours, theirs, rate, peak, records, copy in rows:
        print(f"| {lines:,} | {size / 1e6:.1f} | {ours:.4f} | {theirs:.4f} | "
              f"{ours / theirs:.2f} | {rate / 1e6:.1f} M | {peak / 2**20:.1f} | "
              f"{peak / records:.1f} | {copy:.4f} | {ours / copy:.2f} |")
    print()
    # The targets: at most twice cat's time on the largest listing, and at
    # most 16 bytes per record plus 8 MiB on every one.
    lines, _, ours, theirs, _, _, _, _ = rows[-1]
    if lines >= 10**7:
        print(f"time on {lines:,} lines: {ours / theirs:.2f} times cat "
              f"({'within' if ours <= 2 * theirs else 'OVER'} the bound of 2.0)")
    else:
        print(f"time on {lines:,} lines: {ours / theirs:.2f} times cat "
              "(the bound of 2.0 is for 10^7 lines)")
    over = [r[0] for r in rows if r[5] > 16 * r[6] + 8 * 2**20]
    print("peak memory: " + ("OVER 16 bytes per record plus 8 MiB on " +
                             ", ".join(f"{n:,}" for n in over) if over
                             else "within 16 bytes per record plus 8 MiB on every listing"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
