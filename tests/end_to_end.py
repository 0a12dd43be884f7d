#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The extremes program as its users meet it: a child process at the end of
pipes, files, devices and a terminal.

    end_to_end.py --input-buffer-size-from REPORT [--windows]
                  [--pipe-launcher LAUNCHER] [--faults LIBRARY]
                  [--pipes-read-as-they-come] [--qemu] [--list]
                  [unittest options] [TEST...] -- COMMAND [ARGUMENT...]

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
some by a part of their names (-k test_terminals: one topic), and each TEST,
a name as --list prints it (end_to_end.test_dialogue: a topic;
end_to_end.test_dialogue.Waiting.test_prompt_arrives_before_any_input: one
test), runs alone. --list prints the names of the tests that a run with the
same options would run, one a line, less those that the options themselves
skip (the Windows ones elsewhere), and runs nothing, so that the build can
make each a test of its own. Where every test that ran was skipped, the run
ends with 77 (skipped).
"""

import argparse
import importlib
import sys
import unittest

# The package beside this script, tests/end_to_end/, under whose name
# unittest finds a test named on the command line.
import end_to_end
from end_to_end import harness

# The modules of tests/end_to_end/ that hold tests, loaded once the harness
# has its options.
TOPICS = ["test_dialogue", "test_streams", "test_terminals", "test_hostile", "test_faults"]
# The exit status of a run whose every test was skipped, as CTest and
# Automake take it.
SKIPPED = 77


def load_tests(loader, tests, pattern):
    """The topics' tests, for unittest.main() below."""
    return loader.loadTestsFromNames(f"end_to_end.{topic}" for topic in TOPICS)


def names(suite):
    """The names of the tests in `suite`, in the order they run, less those
    that a decorator skips."""
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from names(test)
        elif not (getattr(type(test), "__unittest_skip__", False) or
                  getattr(getattr(test, test._testMethodName), "__unittest_skip__", False)):
            yield test.id()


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
    parser.add_argument("--list", action="store_true")
    ours, theirs = parser.parse_known_args(sys.argv[1:split])
    # A listing never starts nor opens the program, nor the report of the
    # buffer's size, which need not be built yet: the fault library is taken
    # to reach it, and the rows are made with a nominal size.
    harness.configure(sys.argv[split + 1:], None if ours.list else ours.input_buffer_size_from,
                      windows=ours.windows, launcher=ours.pipe_launcher,
                      faults=None if ours.list else ours.faults,
                      pipes_peeked=not ours.pipes_read_as_they_come, qemu=ours.qemu)
    if ours.list:
        harness.FAULTS = ours.faults
    for topic in TOPICS:
        importlib.import_module(f"{end_to_end.__name__}.{topic}")
    if ours.list:
        unittest.main(argv=[sys.argv[0]] + theirs, testRunner=Listing, exit=False)
        return
    outcome = unittest.main(argv=[sys.argv[0]] + theirs, verbosity=2, exit=False).result
    if not outcome.wasSuccessful():
        sys.exit(1)
    if outcome.testsRun and len(outcome.skipped) == outcome.testsRun:
        print(f"skipped: {outcome.skipped[0][1]}")
        sys.exit(SKIPPED)


class Listing:
    """A runner that prints the names of the tests that it is given, and
    runs none."""

    def run(self, suite):
        for name in names(suite):
            print(name)
        return unittest.TestResult()


if __name__ == "__main__":
    main()
