#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program copied alone into an empty folder and run there with chroot,
as on a system with no C library, no loader and no /dev: it answers the
typical line through a pipe, a file and a socket, and leaves the rest of
each for the next reader. chroot needs root: without it the check is
skipped, with the status 77.

    program_alone.py [--pipes-read-as-they-come] PROGRAM

--pipes-read-as-they-come expects what a build for a system without tee
does: a pipe is read a byte at a time, and the character that ended the
reading is gone with it.
"""

import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile

from prompt import PROMPT

SKIPPED = 77
TYPED = b"4, -7, 12 and the rest\n"
ANSWER = b"-7, 12\n"
REST = b" and the rest\n"
DEADLINE = 60


def run(folder, stdin):
    """The program in FOLDER, its root, with STDIN: its output, exit status
    and standard error."""
    finished = subprocess.run(["chroot", folder, "/extremes"], stdin=stdin,
                              capture_output=True, timeout=DEADLINE)
    return finished.stdout, finished.returncode, finished.stderr


def through_pipe(folder):
    reader, writer = os.pipe()
    os.write(writer, TYPED)
    os.close(writer)
    try:
        return run(folder, reader) + (os.read(reader, 1 << 16),)
    finally:
        os.close(reader)


def through_file(folder):
    with tempfile.TemporaryFile() as typed:
        typed.write(TYPED)
        typed.seek(0)
        return run(folder, typed) + (typed.read(),)


def through_socket(folder):
    ours, theirs = socket.socketpair()
    with ours, theirs:
        ours.sendall(TYPED)
        ours.shutdown(socket.SHUT_WR)
        return run(folder, theirs) + (theirs.recv(1 << 16),)


# Each row: the kind of standard input, and how the program is run through it.
KINDS = [("a pipe", through_pipe), ("a file", through_file), ("a socket", through_socket)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pipes-read-as-they-come", action="store_true")
    parser.add_argument("program")
    options = parser.parse_args()
    if os.geteuid() != 0:
        print("skipped: chroot needs root")
        sys.exit(SKIPPED)
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(options.program, os.path.join(folder, "extremes"))
        for kind, through in KINDS:
            peeked = kind != "a pipe" or not options.pipes_read_as_they_come
            rest = REST if peeked else REST[1:]
            expected = (PROMPT + ANSWER, 0, b"", rest)
            seen = through(folder)
            if seen == expected:
                print(f"through {kind}: the answer, and the rest left")
            else:
                print(f"through {kind}: output, status, errors and what was left are {seen},"
                      f" not {expected}")
                failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
