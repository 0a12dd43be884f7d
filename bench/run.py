#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures the release program beside the reference that a C programmer
would write with printf and scanf, built the same way, and beside the read
floor, a program that only reads the same input; prints a table.

    python3 bench/run.py [--runs N]

It builds them with the bench preset first, and the release program once
more without tee, as on a POSIX system that has none: there a pipe can be
neither peeked into nor seeked back, and is read a byte at a time for its
first 64 KiB; and once more finding a run's end a 64-bit word at a time,
as the builds for processors other than x86-64 do. It also measures the
archive's program, linked statically with musl, and the same program linked
statically with glibc, as the archive's was before. Per input, way of
reading it (a file, or a pipe that the launcher fills) and program it
gives: instructions per run, counted by callgrind (repeatable on a noisy
machine), and the program's own work, the
instructions above a program that does nothing, linked as it is; heap
allocations, counted by memcheck; cpu time, the minimum over interleaved
runs, and its ratios to the reference's and to the read floor's; and peak
resident memory. Then each program's size, stripped as the packages ship
it, and the instructions of the empty program linked as it is.
"""

import argparse
import os
import platform
import re
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")
# The release program built once more, another way: its label, its build
# folder, the CMake options that make it, and whether its own work is
# counted above the empty program built the same way.
VARIANTS = [
    ("extremes_without_tee", "bench-without-tee", ["-DEXTREMES_USE_TEE=OFF"], False),
    # The choice of src/character_runs.hpp, made as where the compiler has no SSE2.
    ("extremes_a_word_at_a_time", "bench-word", ["-DCMAKE_CXX_FLAGS=-U__SSE2__"], False),
    # As the archive's program was linked before it was linked with musl.
    ("extremes_linked_statically_with_glibc", "bench-glibc-static",
     ["-DCMAKE_EXE_LINKER_FLAGS=-static-pie -Wl,-z,now"], True),
]
PROGRAMS = {name: os.path.join(BUILD, name) for name in ("extremes", "reference", "read_floor")}
# The archive's program, from its own build in the bench build (src/CMakeLists.txt).
PROGRAMS["extremes_linked_with_musl"] = os.path.join(BUILD, "musl", "extremes")
for label, folder, _, _ in VARIANTS:
    PROGRAMS[label] = os.path.join(ROOT, "build", folder, "extremes")
EMPTY = os.path.join(BUILD, "empty")
# The empty program linked as each program that is not linked as the
# release program is, for their own work.
EMPTIES = {"extremes_linked_with_musl": os.path.join(BUILD, "musl", "empty")}
for label, folder, _, own_empty in VARIANTS:
    if own_empty:
        EMPTIES[label] = os.path.join(ROOT, "build", folder, "empty")
MEASURE = os.path.join(BUILD, "measure")
MIB = 1 << 20


def write_inputs(folder):
    """The three inputs, written once: name, file, share of the runs."""
    os.makedirs(folder, exist_ok=True)
    inputs = []

    def add(name, file_name, pieces, share):
        path = os.path.join(folder, file_name)
        with open(path, "wb") as out:
            for piece, count in pieces:
                for _ in range(count):
                    out.write(piece)
        inputs.append((name, path, share))

    add("one typical line", "line", [(b"4, -7, 12\n", 1)], 1)
    add("64 MiB of white space, then the line", "white-space",
        [(b" \t\r\n" * (MIB // 4), 64), (b"4, -7, 12\n", 1)], 1 / 8)
    add("a number of 64 MiB of digits", "digits",
        [(b"7" * MIB, 64), (b", -7, 12\n", 1)], 1 / 8)
    return inputs


def valgrind(tool, program, path, pattern, way="file"):
    """One run under valgrind's `tool`, from the file or through a pipe that
    a thread of this process fills from it."""
    command = ["valgrind", f"--tool={tool}", *tool_options(tool), program]
    if way == "file":
        with open(path, "rb") as stdin:
            finished = subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True, check=True)
    else:
        reader, writer = os.pipe()
        filling = threading.Thread(target=fill, args=(path, writer))
        filling.start()
        try:
            finished = subprocess.run(command, stdin=reader, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True, check=True)
        finally:
            os.close(reader)
            filling.join()
    return int(re.search(pattern, finished.stderr).group(1).replace(",", ""))


def fill(path, writer):
    """Copies the file into the pipe until it ends or the reader goes."""
    try:
        with open(path, "rb") as source:
            while block := source.read(1 << 16):
                os.write(writer, block)
    except BrokenPipeError:
        pass
    finally:
        os.close(writer)


def tool_options(tool):
    return ["--callgrind-out-file=/dev/null"] if tool == "callgrind" else []


def stripped_size(program):
    """The size of `program` once stripped, as the packages ship it."""
    with tempfile.TemporaryDirectory() as folder:
        stripped = os.path.join(folder, "stripped")
        subprocess.run(["strip", "-o", stripped, program], check=True)
        return os.path.getsize(stripped)


def instructions(program, path, way="file"):
    return valgrind("callgrind", program, path, r"Collected : (\d+)", way)


def allocations(program, path):
    return valgrind("memcheck", program, path, r"total heap usage: ([\d,]+) allocs")


def cpu_and_peak(program, path, way):
    """One run: cpu microseconds (user and system) and peak KiB."""
    command = [MEASURE] + (["--pipe"] if way == "pipe" else []) + [path, program]
    fields = subprocess.run(command, capture_output=True, text=True, check=True).stdout.split()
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
    for _, folder, options, own_empty in VARIANTS:
        build = os.path.join(ROOT, "build", folder)
        subprocess.run(["cmake", "--preset", "bench", "-B", build, *options],
                       cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        targets = ["extremes"] + (["empty"] if own_empty else [])
        subprocess.run(["cmake", "--build", build, "--target", *targets], cwd=ROOT,
                       check=True, stdout=subprocess.DEVNULL)
    inputs = write_inputs(os.path.join(BUILD, "inputs"))
    floors = {label: instructions(EMPTIES.get(label, EMPTY), inputs[0][1])
              for label in PROGRAMS}

    rows = []
    for name, path, share in inputs:
        allocs = {label: allocations(program, path) for label, program in PROGRAMS.items()}
        for way in ("file", "pipe"):
            count = {label: instructions(program, path, way)
                     for label, program in PROGRAMS.items()}
            best = {label: None for label in PROGRAMS}
            peak = {label: None for label in PROGRAMS}
            for _ in range(max(5, int(runs * share))):
                for label, program in PROGRAMS.items():  # interleaved: all see the same noise
                    cpu, kib = cpu_and_peak(program, path, way)
                    best[label] = cpu if best[label] is None else min(best[label], cpu)
                    peak[label] = kib if peak[label] is None else max(peak[label], kib)
            rows.append((f"{name}, from a {way}", count, allocs, best, peak))

    print(f"Machine: {platform.machine()}, {os.cpu_count()} cores, "
          f"{cpu_model()}; {platform.platform()}")
    print()
    print("| input | program | instructions | own work | heap allocations | cpu time "
          "| / reference | / read floor | peak memory |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
    for name, count, allocs, best, peak in rows:
        for label in PROGRAMS:
            measured = f"{count[label]:,} | {count[label] - floors[label]:,}"
            print(f"| {name} | {label.replace('_', ' ')} | {measured} | {allocs[label]} "
                  f"| {best[label] / 1000:.2f} ms | {ratio(best, label, 'reference')} "
                  f"| {ratio(best, label, 'read_floor')} | {peak[label] / 1024:.1f} MiB |")
    print()
    print("| program | size, stripped | the empty program linked as it is: instructions |")
    print("|---|---:|---:|")
    for label, program in PROGRAMS.items():
        print(f"| {label.replace('_', ' ')} | {stripped_size(program):,} bytes "
              f"| {floors[label]:,} |")


def ratio(best, label, to):
    return f"{best[label] / best[to]:.2f}" if best[to] else "n/a"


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
