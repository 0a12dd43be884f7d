#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that a running program's relocations are read-only: each page of
its PT_GNU_RELRO segment, as its start-up leaves it, is mapped without
write access. The program is started with a pipe as its standard input;
once it has written its prompt, it is waiting for the input, well past its
start-up, and its mappings are read from /proc; then it is given the
typical line, and must answer it.

    read_only_relocations.py PROGRAM

For a 64-bit little-endian ELF program run here natively (Linux's /proc);
elsewhere, says so and exits with 77, which the tests take as skipped.
"""

import os
import struct
import subprocess
import sys

SKIPPED = 77
PROMPT = b"Enter three numbers: "
ANSWER = b"-7, 12\n"
PT_LOAD = 1
PT_GNU_RELRO = 0x6474E552
DEADLINE = 60


def segments(path):
    """Each program header's type, file offset, address and size in memory."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        print(f"skipped: {path} is not a 64-bit little-endian ELF file")
        sys.exit(SKIPPED)
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    found = []
    for at in range(phoff, phoff + phnum * phentsize, phentsize):
        kind, _, offset, address, _, _, size, _ = struct.unpack_from("<IIQQQQQQ", data, at)
        found.append((kind, offset, address, size))
    return found


def mappings(pid, path):
    """The program file's mappings: start, end, permissions, file offset."""
    real = os.path.realpath(path)
    found = []
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            fields = line.split(maxsplit=5)
            if len(fields) == 6 and fields[5].strip() == real:
                start, end = (int(part, 16) for part in fields[0].split("-"))
                found.append((start, end, fields[1], int(fields[2], 16)))
    return found


def problems(program, pid):
    headers = segments(program)
    relro = [(address, size) for kind, _, address, size in headers if kind == PT_GNU_RELRO]
    if not relro:
        yield "has no PT_GNU_RELRO segment"
        return
    mapped = mappings(pid, program)
    # Where its first byte is, less where it was linked to be.
    linked_at = [address for kind, offset, address, _ in headers
                 if kind == PT_LOAD and offset == 0]
    loaded_at = [start for start, _, _, offset in mapped if offset == 0]
    if not linked_at or not loaded_at:
        yield "has no mapping of its first page"
        return
    base = loaded_at[0] - linked_at[0]
    page = os.sysconf("SC_PAGE_SIZE")
    for address, size in relro:
        start = (base + address) // page * page
        end = (base + address + size) // page * page
        for at in range(start, end, page):
            where = [permissions for first, last, permissions, _ in mapped if first <= at < last]
            if not where or any("w" in permissions for permissions in where):
                yield f"maps its relocations' page at {at:#x} as {where or 'nothing'}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    if not os.path.exists("/proc/self/maps"):
        print("skipped: no /proc to read the program's mappings from")
        sys.exit(SKIPPED)
    segments(program)
    child = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        prompt = child.stdout.read(len(PROMPT))
        found = list(problems(program, child.pid)) if prompt == PROMPT else \
            [f"wrote {prompt!r}, not the prompt"]
        rest, _ = child.communicate(b"4, -7, 12\n", timeout=DEADLINE)
    finally:
        child.kill()
        child.wait()
    if rest != ANSWER:
        found.append(f"answered {rest!r}, not {ANSWER!r}")
    for problem in found:
        print(f"{program}: {problem}")
    if not found:
        print(f"{program}: its relocations are read-only while it runs")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
