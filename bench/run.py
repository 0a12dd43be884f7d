#!/usr/bin/env python3
"""Measures the release program beside the reference that a C programmer
would write with printf and scanf, built the same way, and prints a table.

    python3 bench/run.py [--runs N]

It builds both with the bench preset first. Per input and program it gives:
instructions per run, counted by callgrind (repeatable on a noisy machine);
cpu time, the minimum over interleaved runs, and its ratio to the
reference's; and peak resident memory.
"""

import argparse
import os
import platform
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")
PROGRAMS = {"extremes": os.path.join(BUILD, "extremes"),
            "reference": os.path.join(BUILD, "reference")}
MEASURE = os.path.join(BUILD, "measure")
MIB = 1 << 20


def write_inputs(folder):
    """The three inputs, written once: name, file, runs needed per figure."""
    os.makedirs(folder, exist_ok=True)
    inputs = []

    def add(name, file_name, pieces, runs):
        path = os.path.join(folder, file_name)
        with open(path, "wb") as out:
            for piece, count in pieces:
                for _ in range(count):
                    out.write(piece)
        inputs.append((name, path, runs))

    add("one typical line", "line", [(b"4, -7, 12\n", 1)], 1)
    add("64 MiB of white space, then the line", "white-space",
        [(b" \t\r\n" * (MIB // 4), 64), (b"4, -7, 12\n", 1)], 1 / 8)
    add("a number of 64 MiB of digits", "digits",
        [(b"7" * MIB, 64), (b", -7, 12\n", 1)], 1 / 8)
    return inputs


def instructions(program, path):
    with open(path, "rb") as stdin:
        finished = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program],
            stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            check=True)
    return int(re.search(r"Collected : (\d+)", finished.stderr).group(1))


def cpu_and_peak(program, path):
    """One run: cpu microseconds (user and system) and peak KiB."""
    fields = subprocess.run([MEASURE, path, program], capture_output=True, text=True,
                            check=True).stdout.split()
    user, system, peak, status = map(int, fields)
    if status != 0:
        sys.exit(f"{program} exited with {status}")
    return user + system, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=200,
                        help="timed runs of each program on the short input (default 200)")
    runs = parser.parse_args().runs

    subprocess.run(["cmake", "--workflow", "--preset", "bench"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    inputs = write_inputs(os.path.join(BUILD, "inputs"))

    rows = []
    for name, path, share in inputs:
        count = {label: instructions(program, path) for label, program in PROGRAMS.items()}
        best = {label: None for label in PROGRAMS}
        peak = {label: None for label in PROGRAMS}
        for _ in range(max(5, int(runs * share))):
            for label, program in PROGRAMS.items():  # interleaved: both see the same noise
                cpu, kib = cpu_and_peak(program, path)
                best[label] = cpu if best[label] is None else min(best[label], cpu)
                peak[label] = kib if peak[label] is None else max(peak[label], kib)
        rows.append((name, count, best, peak))

    print(f"Machine: {platform.machine()}, {os.cpu_count()} cores, "
          f"{cpu_model()}; {platform.platform()}")
    print()
    print("| input | program | instructions | cpu time | cpu time / reference | peak memory |")
    print("|---|---|---:|---:|---:|---:|")
    for name, count, best, peak in rows:
        for label in PROGRAMS:
            ratio = best[label] / best["reference"] if best["reference"] else float("nan")
            print(f"| {name} | {label} | {count[label]:,} | {best[label] / 1000:.2f} ms "
                  f"| {ratio:.2f} | {peak[label] / 1024:.1f} MiB |")


def cpu_model():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


if __name__ == "__main__":
    main()
