#!/usr/bin/env python3
"""Times hexcheck against `cat ASM.txt > result.txt` on the same listings.

Runs the two alternately in the listing's folder, so that both meet the same
state of the machine, and prints for each listing the median wall times,
their ratio, lines per second and hexcheck's peak resident memory (from the
child's own rusage) per record.
"""
import argparse
import hashlib
import os
import statistics
import subprocess
import sys
import time


def run(command, folder):
    """Runs `command` through sh in `folder`; gives (seconds, peak KiB, status)."""
    start = time.perf_counter()
    child = subprocess.Popen(["sh", "-c", "exec " + command], cwd=folder,
                             stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    return seconds, usage.ru_maxrss, child.returncode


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

    hexcheck = os.path.abspath(args.hexcheck)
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

        ours, theirs, peaks = [], [], []
        for _ in range(args.runs):
            seconds, peak, status = run(hexcheck, folder)
            if status != 0:
                sys.exit(f"hexcheck failed on the {lines}-line listing")
            ours.append(seconds)
            peaks.append(peak)
            seconds, _, _ = run("cat ASM.txt > result.txt", folder)
            theirs.append(seconds)
        hex_median = statistics.median(ours)
        cat_median = statistics.median(theirs)
        rows.append((lines, os.path.getsize(listing), hex_median, cat_median,
                     lines / hex_median, max(peaks) * 1024 / records))
        os.remove(listing)
        os.remove(report)

    print()
    print(f"medians of {args.runs} runs each, hexcheck and cat alternately")
    print()
    print("| lines | listing MB | hexcheck s | cat s | ratio | lines/s | peak RSS bytes/record |")
    print("|---:|---:|---:|---:|---:|---:|---:|")
    for lines, size, ours, theirs, rate, per_record in rows:
        print(f"| {lines:,} | {size / 1e6:.1f} | {ours:.4f} | {theirs:.4f} | "
              f"{ours / theirs:.2f} | {rate / 1e6:.1f} M | {per_record:.1f} |")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
