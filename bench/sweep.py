#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures the release program, the printf/scanf reference and the read
floor on inputs from 1 MiB to 1 GiB, from a file and through a pipe, and
keeps every run's figures in bench/sweep.csv, from which bench/plot.py
draws bench/sweep.svg.

    python3 bench/sweep.py [--runs N] [--largest MIB] [--output FILE]

It builds them with the bench preset first, as run.py does. Each input is
N MiB of one kind, then the line `4, -7, 12`: white space (blanks, tabs,
carriage returns, line feeds), or the digits of one number. Per input, way
of reading it and program: the cpu time (user and system) and the peak
resident memory of each of RUNS interleaved runs, taken by bench/measure.
The inputs are written under build/bench/sweep-inputs and removed once
measured, each kind at a time.
"""

import argparse
import csv
import os
import platform
import subprocess
import sys

from run import BUILD, MIB, PROGRAMS, ROOT, cpu_and_peak, cpu_model

LABELS = ("extremes", "reference", "read_floor")
KINDS = {"white space": b" \t\r\n", "digits": b"7777"}
LINE = {"white space": b"4, -7, 12\n", "digits": b", -7, 12\n"}
OUTPUT = os.path.join(ROOT, "bench", "sweep.csv")
COLUMNS = ["input", "way", "program", "bytes", "run", "cpu_microseconds", "peak_kib"]


def write_input(path, kind, mib):
    block = KINDS[kind] * (MIB // len(KINDS[kind]))
    with open(path, "wb") as out:
        for _ in range(mib):
            out.write(block)
        out.write(LINE[kind])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5, help="runs of each program per input")
    parser.add_argument("--largest", type=int, default=1024, help="the largest input, in MiB")
    parser.add_argument("--output", default=OUTPUT, help="where the figures go")
    options = parser.parse_args()

    subprocess.run(["cmake", "--workflow", "--preset", "bench"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    # 1, 2, 4 ... MiB.
    sizes = [1 << i for i in range(options.largest.bit_length()) if 1 << i <= options.largest]
    folder = os.path.join(BUILD, "sweep-inputs")
    os.makedirs(folder, exist_ok=True)
    runs = []
    for kind in KINDS:
        for mib in sizes:
            path = os.path.join(folder, f"{kind.replace(' ', '-')}-{mib}")
            write_input(path, kind, mib)
            size = os.path.getsize(path)
            for way in ("file", "pipe"):
                for run in range(options.runs):
                    for label in LABELS:  # interleaved: all see the same noise
                        cpu, kib = cpu_and_peak(PROGRAMS[label], path, way)
                        runs.append([kind, way, label, size, run, cpu, kib])
            os.remove(path)
            print(f"{kind}, {mib} MiB: measured", file=sys.stderr, flush=True)

    with open(options.output, "w", newline="") as out:
        table = csv.writer(out, lineterminator="\n")
        table.writerow(COLUMNS)
        table.writerows(runs)
    print(f"{options.output}: {len(runs)} runs on {platform.machine()}, {os.cpu_count()} cores, "
          f"{cpu_model()}; {platform.platform()}", file=sys.stderr)


if __name__ == "__main__":
    main()
