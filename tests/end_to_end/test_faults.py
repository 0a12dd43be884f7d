# SPDX-License-Identifier: MIT
"""Faults: input in pieces on a system that misbehaves as the fault library
makes it (tests/unix/faults.cpp names each fault)."""

import unittest

from .harness import FAULTS, PIPES_PEEKED, PROMPT, answered, check_pieces, feed, result, with_fault

# Each row: the fault, the kinds of stream that each row of the harness's
# PIECES is fed through under it, and whether a pipe's rest is kept for the
# next reader (a socket's always is). Each row is a test of its own,
# test_pieces_with_fault_<fault>.
PIECES_WITH_FAULTS = [
    # a signal interrupts every wait
    ("interrupted", ("pipe", "non-blocking pipe", "socket"), True),
    # one byte at a time (a pipe read as it comes would keep what follows
    # the last byte read: only a peeked pipe is checked)
    ("one_byte", ("pipe", "socket") if PIPES_PEEKED else ("socket",), True),
    # a look finds the pipe emptied by another reader
    ("emptied", ("pipe", "non-blocking pipe"), True),
    # tee is missing
    ("no_tee", ("pipe", "non-blocking pipe"), False),
]


@unittest.skipIf(not FAULTS, "needs the library that makes the system misbehave")
class Faults(unittest.TestCase):
    """The same answer whatever the fault, and the rest left where the
    stream still allows it; a take that fails ends the reading."""

    def test_a_take_that_fails_ends_the_reading(self):
        # "1, 2, " has been peeked at and used, but cannot be taken: the
        # answer is that of what was read, nothing else is taken, and the
        # program ends.
        kinds = ("pipe", "socket") if PIPES_PEEKED else ("socket",)
        for fault in ("take_ends", "take_fails"):
            for kind in kinds:
                with self.subTest(fault=fault, kind=kind):
                    self.assertEqual(feed(kind, ["1, 2, ", "3\n"], PROMPT + result("1, 2"),
                                          with_fault(fault)),
                                     answered("1, 2") + (b"1, 2, 3\n",))

    def test_what_was_peeked_is_taken_by_another_reader(self):
        # The take neither waits for what is gone nor takes what it never
        # looked at: the rest of the pipe is read as it comes.
        for kind in ("pipe", "socket") if PIPES_PEEKED else ("socket",):
            with self.subTest(kind=kind):
                self.assertEqual(feed(kind, ["1, 2, ", "3 rest\n"], PROMPT + result("1, 3"),
                                      with_fault("stolen")),
                                 answered("1, 3") + (b"",))


def pieces_with_fault(fault, kinds, pipes_peeked):
    """The test of a row of PIECES_WITH_FAULTS."""
    def test(self):
        check_pieces(self, kinds, with_fault(fault), pipes_peeked)
    return test


for row in PIECES_WITH_FAULTS:
    setattr(Faults, f"test_pieces_with_fault_{row[0]}", pieces_with_fault(*row))
