# SPDX-License-Identifier: MIT
"""Faults: input in pieces on a system that misbehaves as the fault library
makes it (tests/unix/faults.cpp names each fault)."""

import socket
import unittest

from .harness import (BUFFER_SIZE, FAULTS, PIECES, PIPES_PEEKED, PROMPT, SOCKETS_PEEKED,
                      WITHOUT_FAULTS, answered, check_pieces, feed, holding, kept, outcome,
                      padded, result, run, skip_long_messages_under_qemu, trailed, with_fault)

# Each row: the fault, the kinds of stream that each row of the harness's
# PIECES is fed through under it, and whether a pipe's rest is kept for the
# next reader (a socket's always is). Each row is a test of its own,
# test_pieces_with_fault_<fault> (faults combined with "_and_").
PIECES_WITH_FAULTS = [
    # a signal interrupts every wait
    ("interrupted", ("pipe", "non-blocking pipe", "socket"), True),
    # one byte at a time, read and written: the prompt and the answer too go
    # out a byte a call
    ("one_byte", ("pipe", "socket"), True),
    # what was peeked is taken a byte a call
    ("short_take", ("pipe", "socket"), True),
    # the looks find the pipe emptied by another reader, the one that waits
    # and the one that does not; and once the FIFO has handed over input
    ("emptied", ("pipe", "non-blocking pipe"), True),
    ("emptied_later,counted", ("fifo",), True),
    # tee is missing
    ("no_tee", ("pipe", "non-blocking pipe"), False),
    # tee says "nothing yet" for ever, copies nothing for ever, or is
    # interrupted for ever: soon given up on (the calls are counted), the
    # pipe read as it comes
    ("busy_tee,counted", ("pipe", "non-blocking pipe"), False),
    ("idle_tee,counted", ("pipe",), False),
    ("interrupted_tee,counted", ("pipe", "non-blocking fifo"), False),
    # splice is refused, says "nothing yet" for ever, moves nothing for
    # ever, or is interrupted for ever: what was peeked is read
    ("no_splice", ("pipe", "non-blocking pipe"), True),
    ("busy_splice,counted", ("pipe",), True),
    ("take_ends,counted", ("pipe",), True),
    ("interrupted_splice,counted", ("pipe",), True),
    # poll is refused: a pipe that waits needs it only to tell its end
    ("no_poll,counted", ("pipe",), True),
    # errno is left at EINTR by every call that succeeds
    ("errno_left,counted", ("non-blocking pipe", "socket"), True),
    # no peek offset, as TCP had none before Linux 6.10: peeked all the same
    ("no_peek_offset", ("socket", "tcp socket"), True),
]


@unittest.skipIf(not FAULTS, WITHOUT_FAULTS)
class Faults(unittest.TestCase):
    """The same answer whatever the fault, and the rest left where the
    stream still allows it; a take that fails ends the reading."""

    def test_a_take_that_fails_ends_the_reading(self):
        # "1, 2, " has been peeked at and used, but cannot be taken: the
        # answer is that of what was read, nothing else is taken, and the
        # program ends. (A pipe that says it has ended while poll says it
        # holds input is read instead: PIECES_WITH_FAULTS.)
        # After "1", the first piece: it is not read twice ("112").
        pipes = ("pipe",) if PIPES_PEEKED else ()
        for fault, kinds in (("take_ends", ("socket",)), ("take_fails", pipes + ("socket",))):
            for kind in kinds:
                for pieces, line in ((["1, 2, ", "3\n"], "1, 2"), (["1", "2, 3, 4\n"], "1, 1")):
                    with self.subTest(fault=fault, kind=kind, pieces=pieces):
                        self.assertEqual(feed(kind, pieces, PROMPT + result(line),
                                              with_fault(fault)),
                                         answered(line) + ("".join(pieces).encode(),))

    def test_what_was_peeked_is_taken_by_another_reader(self):
        # Each row: the fault, the pieces, the result line and what the next
        # reader gets. What another reader took is not waited for, and once
        # it has taken any, the rest is read as it comes. "stolen": all that
        # was peeked is gone. "overtaken": the first character is gone, and
        # more has come, so the take moves the comma that follows what was
        # peeked, which reaches neither reader; what it moved is not what
        # was peeked, and the reading goes on as it comes: the blank after
        # "2" ends it. That is so where the take differs from what was peeked
        # only past its first character too.
        rows = [("stolen", ["1, 2, ", "3 rest\n"], "1, 3", b"rest\n"),
                ("overtaken", ["1, 2", ", 3 rest\n"], "1, 2", b"3 rest\n"),
                ("overtaken", ["  1, 2", ", 3 rest\n"], "1, 2", b"3 rest\n")]
        for fault, pieces, line, rest in rows:
            # and where splice is refused, and what was peeked is read
            kinds = [("pipe", fault), ("pipe", fault + ",no_splice")] if PIPES_PEEKED else []
            kinds += [("socket", fault), ("tcp socket", fault)]
            for kind, faults in kinds:
                with self.subTest(kind=kind, faults=faults, pieces=pieces):
                    self.assertEqual(feed(kind, pieces, PROMPT + result(line),
                                          with_fault(faults)),
                                     answered(line) + (rest,))

    @unittest.skipIf(not PIPES_PEEKED, "needs pipes that are peeked into")
    def test_what_was_peeked_is_taken_between_the_look_and_the_read(self):
        # Where splice is refused, another reader takes what was peeked just
        # after the look that finds it still there: the read of a
        # non-blocking pipe finds nothing, which is not the end; the rest is
        # read as it comes.
        self.assertEqual(feed("non-blocking pipe", ["1, 2, ", "3 rest\n"], PROMPT + result("1, 3"),
                              with_fault("stolen_at_read,no_splice,counted")),
                         answered("1, 3") + (b"rest\n",))

    def test_the_answer_comes_while_the_writer_stays_open(self):
        # Non-blocking input waits for the next piece, neither for the end
        # of input nor in a loop: the calls on standard input are counted,
        # and a program that makes a thousand is stopped. (No subtests: a
        # program that waits for the end would keep each of them waiting.)
        # A message socket's pieces are messages, each read whole.
        rows = [(pieces, line, rest) for pieces, line, rest in PIECES if rest]
        for kind in ("non-blocking pipe", "non-blocking fifo", "non-blocking socket",
                     "non-blocking message socket", "non-blocking tcp socket"):
            for pieces, line, rest in rows:
                expected = PROMPT + result(line)
                peeked = SOCKETS_PEEKED if kind.endswith("socket") else PIPES_PEEKED
                left = b"" if kind.endswith("message socket") else kept(rest, peeked)
                self.assertEqual(feed(kind, pieces, expected, with_fault("counted"),
                                      answered_while_open=True),
                                 answered(line) + (left,), f"{kind}, {pieces}")

    def test_a_writer_silent_for_a_second(self):
        # Each row: the stream, what the system does, and whether what
        # follows the reading is kept whole. However long the writer is
        # silent, the program waits without spinning (the calls are counted,
        # but where a signal interrupts each wait every few milliseconds)
        # and answers while it is still there. "late_writer": the FIFO's
        # writer comes just after the program has looked and found none.
        rows = [("pipe", "counted,emptied", True), ("non-blocking pipe", "counted,emptied", True),
                ("non-blocking pipe", "counted,no_tee", False),
                ("non-blocking pipe", "counted,no_splice", True),
                ("fifo", "counted,emptied_once", True),
                ("non-blocking fifo", "counted,emptied_once", True),
                ("fifo", "counted,emptied_once,errno_left", True),
                ("non-blocking fifo", "counted,emptied_once,late_writer", True),
                ("pipe", "interrupted", True)]
        for kind, faults, peeked in rows:
            self.assertEqual(feed(kind, ["1, 2, ", "3 rest\n"], PROMPT + result("1, 3"),
                                  with_fault(faults), answered_while_open=True, pause=1.0),
                             answered("1, 3") + (kept(b" rest\n", peeked and PIPES_PEEKED),),
                             f"{kind}, {faults}")

    def test_a_long_message_that_another_reader_takes(self):
        # Taken after its first part was peeked at: what follows it is read
        # as new messages, and none that the program did not read is
        # consumed.
        # Each row: the messages, the result line, what the next reader gets.
        # (Each long message is a buffer and a half, but the one taken with
        # one character left to read.)
        rows = [([trailed(b"1, 2, 3 rest", BUFFER_SIZE * 3 // 2), b"next"], "1, 3", b"next"),
                ([padded(b"1, 2, 3 rest", BUFFER_SIZE * 3 // 2), b"4, 5, 6 rest", b"next"], "4, 6",
                 b"next"),
                ([b" " * (BUFFER_SIZE + 1), padded(b"1, 2, 3 rest", BUFFER_SIZE * 3 // 2), b"next"],
                 "1, 3", b"next")]
        for sent, line, following in rows:
            with self.subTest(sent=[m[:12] for m in sent]):
                skip_long_messages_under_qemu(self, sent)
                with holding(sent, socket.SOCK_SEQPACKET) as stdin:
                    finished = run(stdin.fileno(), env=with_fault("stolen"))
                    stdin.setblocking(False)
                    self.assertEqual(outcome(finished) + (stdin.recv(1 << 20),),
                                     answered(line) + (following,))

    def test_a_long_message_taken_just_before_it_is_consumed(self):
        # Read whole through the program's own peek offset, the first
        # message is taken by another reader as the program consumes it: the
        # program consumes nothing in its place, and waits for the next.
        pieces = [" " * (BUFFER_SIZE * 3 // 2) + "1, 2, ", "3 rest", "next"]
        skip_long_messages_under_qemu(self, [piece.encode() for piece in pieces])
        self.assertEqual(feed("message socket", pieces, PROMPT + result("1, 3"),
                              with_fault("taken_at_consume")),
                         answered("1, 3") + (b"next",))


def pieces_with_fault(fault, kinds, pipes_peeked):
    """The test of a row of PIECES_WITH_FAULTS."""
    def test(self):
        check_pieces(self, kinds, with_fault(fault), pipes_peeked)
    return test


for row in PIECES_WITH_FAULTS:
    setattr(Faults, f"test_pieces_with_fault_{row[0].replace(',', '_and_')}",
            pieces_with_fault(*row))
