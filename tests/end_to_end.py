#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The extremes program as its users meet it: a child process at the end of
pipes, files, devices and a terminal.

    end_to_end.py --input-buffer-size-from REPORT [--windows]
                  [--pipe-launcher LAUNCHER] [--faults LIBRARY]
                  [--pipes-read-as-they-come] [--qemu] [unittest options]
                  -- COMMAND [ARGUMENT...]

COMMAND runs the program, through an emulator where it is built for another
system; its last word is the program. REPORT is the build's report of the
input buffer's size, which the rows about the buffer are written from: the
library made of tests/input_buffer_size.cpp
(build/default/tests/libinput_buffer_size.a). With --windows the result
line ends in CR LF, as the program writes it there, a Unix pipe or socket is
read as --pipes-read-as-they-come says (wine's wrapping of them cannot be
peeked into), the checks that need a POSIX system are skipped, and the
Windows console is checked through wine's. LAUNCHER is the Windows program
that runs it on a pipe of Windows' own; LIBRARY, loaded first, makes the
system misbehave as EXTREMES_FAULT says (tests/unix/faults.cpp).
--pipes-read-as-they-come expects what a system without tee does: a pipe is
read a byte at a time, and its rest is kept for the next reader but for the
character that ended the reading. --qemu says that COMMAND runs the program
under qemu-user, whose own loader is the host's: LIBRARY is then preloaded
in the emulated program through the emulator.

The tests are in tests/end_to_end/, one module a topic; unittest's -k picks
some by a part of their names (-k test_terminals: one topic).
"""

import argparse
import sys
import unittest

from end_to_end import harness

# The modules of tests/end_to_end/ that hold tests, loaded once the harness
# has its options.
TOPICS = ["test_dialogue", "test_streams", "test_terminals", "test_hostile", "test_faults"]


def load_tests(loader, tests, pattern):
    """The topics' tests, for unittest.main() below."""
    return loader.loadTestsFromNames(f"end_to_end.{topic}" for topic in TOPICS)


def main():
    if "--" not in sys.argv:
        sys.exit(__doc__)
    split = sys.argv.index("--")
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--input-buffer-size-from", required=True)
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--pipe-launcher")
    parser.add_argument("--faults")
    parser.add_argument("--pipes-read-as-they-come", action="store_true")
    parser.add_argument("--qemu", action="store_true")
    ours, theirs = parser.parse_known_args(sys.argv[1:split])
    harness.configure(sys.argv[split + 1:], ours.input_buffer_size_from, windows=ours.windows,
                      launcher=ours.pipe_launcher, faults=ours.faults,
                      pipes_peeked=not ours.pipes_read_as_they_come, qemu=ours.qemu)
    unittest.main(argv=[sys.argv[0]] + theirs, verbosity=2)


if __name__ == "__main__":
    main()
