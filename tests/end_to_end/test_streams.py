# SPDX-License-Identifier: MIT
"""Streams and pieces: whatever standard input and output are, and however
the input arrives, the same answer, and the rest left for the next reader
where the stream allows it."""

import os
import socket
import subprocess
import tempfile
import unittest

from .harness import (BUFFER_SIZE, COMMAND, DEADLINE, FAULTS, LAUNCHER, PIECES, PIPES_PEEKED,
                      PROMPT, SOCKETS_PEEKED, WINDOWS, WITHOUT_FAULTS, answered, check_pieces,
                      holding, kept, launch, outcome, padded, result, run, unopened_fifo,
                      with_fault)


class Streams(unittest.TestCase):
    """Standard streams that are closed, full, broken or shared."""

    def assert_quiet_success(self, finished):
        self.assertEqual(finished.stderr, b"")
        self.assertEqual(finished.returncode, 0)

    def test_closed_standard_output(self):
        finished = run(b"1, 2, 3\n", stdout=None, preexec_fn=lambda: os.close(1))
        self.assert_quiet_success(finished)

    def test_full_standard_output(self):
        with open("/dev/full", "wb") as full:
            self.assert_quiet_success(run(b"1, 2, 3\n", stdout=full))

    def test_standard_output_whose_reader_has_gone(self):
        # Python ignores SIGPIPE, but its children start with the default
        # action again: the program itself has to ignore it.
        reader, writer = os.pipe()
        os.close(reader)
        try:
            self.assert_quiet_success(run(b"1, 2, 3\n", stdout=writer))
        finally:
            os.close(writer)

    def test_closed_standard_input(self):
        finished = run(None, preexec_fn=lambda: os.close(0))
        self.assertEqual(finished.stdout, PROMPT + result("0, 0"))
        self.assert_quiet_success(finished)

    def test_rest_of_a_file_is_left_for_the_next_reader(self):
        # Each row: the file, the result line, and what stays after it. What
        # stays is the end of the file: its start and its length tell it,
        # and keep a failure's message short where it is long.
        for held, line, rest in ((b"1, 2, 3 and the rest\nnext line\n", "1, 3",
                                  b" and the rest\nnext line\n"),
                                 (b"1, 2, 3\n", "1, 3", b"\n"),
                                 (b"-2147483648\n", "-2147483648, -2147483648", b"\n"),
                                 (b"1, 2, 3", "1, 3", b""),
                                 # the reading ends in the buffer's second filling,
                                 # and before the end of the file
                                 (padded(b"1, 2, 3 rest\n", BUFFER_SIZE * 3 // 2), "1, 3",
                                  b" rest\n"),
                                 (padded(b"1, 2, 3 ", BUFFER_SIZE * 3 // 2)
                                  + b"rest" * (BUFFER_SIZE // 4),
                                  "1, 3", b" " + b"rest" * (BUFFER_SIZE // 4))):
            with self.subTest(held=held.lstrip()[:40], length=len(held)), \
                    tempfile.TemporaryFile() as shared:
                shared.write(held)
                shared.seek(0)
                finished = run(shared)
                kept = shared.read()
                self.assertEqual(outcome(finished) + (kept[:40], len(kept)),
                                 answered(line) + (rest[:40], len(rest)))


class InputKinds(unittest.TestCase):
    """Whatever standard input is, the answer is the same; where the stream
    allows it, what follows the third number is left for the next reader."""

    TYPED = b"1, 2, 3 rest\nnext\n"
    REST = b" rest\nnext\n"

    def then_cat(self, stdin):
        """The program, then cat on the same standard input: what both
        wrote."""
        finished = subprocess.run(["sh", "-c", '"$@"; cat', "sh"] + COMMAND, stdin=stdin,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=DEADLINE)
        self.assertEqual(finished.stderr, b"")
        self.assertEqual(finished.returncode, 0)
        return finished.stdout

    def pipe(self):
        reader, writer = os.pipe()
        os.write(writer, self.TYPED)
        os.close(writer)
        return reader

    def fifo(self):
        # Opened for reading first, without waiting for a writer.
        path, reader = unopened_fifo(self)
        writer = os.open(path, os.O_WRONLY)
        os.write(writer, self.TYPED)
        os.close(writer)
        os.set_blocking(reader, True)
        return reader

    def socket(self):
        ours, theirs = socket.socketpair()
        ours.sendall(self.TYPED)
        ours.close()
        return theirs.detach()

    def regular_file(self):
        descriptor, path = tempfile.mkstemp()
        os.unlink(path)
        os.write(descriptor, self.TYPED)
        os.lseek(descriptor, 0, os.SEEK_SET)
        return descriptor

    def test_the_rest_is_left_for_the_next_reader(self):
        for kind, peeked in ((self.pipe, PIPES_PEEKED), (self.fifo, PIPES_PEEKED),
                             (self.socket, SOCKETS_PEEKED), (self.regular_file, True)):
            with self.subTest(kind.__name__):
                stdin = kind()
                try:
                    self.assertEqual(self.then_cat(stdin),
                                     PROMPT + result("1, 3") + kept(self.REST, peeked))
                finally:
                    os.close(stdin)

    def test_input_that_cannot_be_read_is_the_end_of_input(self):
        write_only = tempfile.NamedTemporaryFile()
        self.addCleanup(write_only.close)
        for name, opened in (("/dev/null", lambda: os.open(os.devnull, os.O_RDONLY)),
                             ("/dev/zero", lambda: os.open("/dev/zero", os.O_RDONLY)),
                             ("a directory", lambda: os.open(tempfile.gettempdir(),
                                                             os.O_RDONLY)),
                             ("a write-only file", lambda: os.open(write_only.name,
                                                                   os.O_WRONLY))):
            with self.subTest(name):
                stdin = opened()
                try:
                    finished = run(stdin)
                finally:
                    os.close(stdin)
                self.assertEqual(outcome(finished), answered("0, 0"))

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_pipe_when_few_descriptors_are_left(self):
        # The dynamic loader needs one descriptor at start-up; peeking into
        # the input needs two, a pipe of the program's own, which the end of
        # the process closes. With one, the pipe is read a byte at a time,
        # and a socket as its kind is, without that pipe: a datagram socket
        # a message at a time. (A sanitizer's leak check would want one more
        # at the end; the program allocates nothing.)
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        for limit, peeked in ((4, False), (5, PIPES_PEEKED)):
            with self.subTest(limit=limit):
                finished = subprocess.run(
                    ["sh", "-c", f'ulimit -n {limit} && {{ "$@"; cat; }}', "sh"] + COMMAND,
                    input=self.TYPED, capture_output=True, env=env, timeout=DEADLINE)
                self.assertEqual(outcome(finished),
                                 (PROMPT + result("1, 3") + kept(self.REST, peeked), 0, b""))
        with self.subTest("a datagram socket"), \
                holding([b"1, ", b"2, ", b"3 rest", b"next"], socket.SOCK_DGRAM) as stdin:
            finished = subprocess.run(["sh", "-c", 'ulimit -n 4 && exec "$@"', "sh"] + COMMAND,
                                      stdin=stdin, capture_output=True, env=env,
                                      timeout=DEADLINE)
            stdin.setblocking(False)
            self.assertEqual(outcome(finished) + (stdin.recv(100),),
                             answered("1, 3") + (b"next",))

    def test_the_rest_is_kept_where_nothing_can_be_peeked(self):
        # A stream that can be neither peeked into nor seeked back is read a
        # byte at a time for as many characters as the buffer holds: the rest
        # is kept but for the character that ended the reading, even where
        # that is the buffer's last. After them it is read in blocks, and
        # only what follows the block in which the reading ends is kept:
        # here, nothing. (Under wine, a Unix pipe or socket is such a stream.)
        import socket
        rows = ((self.TYPED, b"rest\nnext\n"),
                (padded(b"1, 2, 3 ", BUFFER_SIZE) + b"rest\nnext\n", b"rest\nnext\n"),
                # ended by the character after them: read in a block
                (padded(b"1, 2, 3 ", BUFFER_SIZE + 1) + b"rest\nnext\n", b""),
                (padded(b"1, 2, 3 ", BUFFER_SIZE * 3 // 2) + b"rest\nnext\n", b""))

        def parent_peeked_socket(typed):
            ours, theirs = socket.socketpair()
            with ours:
                ours.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
                ours.sendall(typed)
            theirs.setsockopt(socket.SOL_SOCKET, getattr(socket, "SO_PEEK_OFF", 42), 0)
            theirs.recv(4, socket.MSG_PEEK)
            return theirs.detach()

        def pipe_without_tee(typed):
            import threading
            reader, writer = os.pipe()
            threading.Thread(target=lambda: (os.write(writer, typed), os.close(writer))).start()
            return reader

        kinds = [("a socket that its parent has peeked into", parent_peeked_socket, None)]
        if FAULTS:
            kinds.append(("a pipe where tee is missing", pipe_without_tee, with_fault("no_tee")))
        if not PIPES_PEEKED:
            kinds.append(("a pipe", pipe_without_tee, None))
        for name, kind, env in kinds:
            for typed, kept_rest in rows:
                with self.subTest(name, typed=typed[-20:], length=len(typed)):
                    stdin = kind(typed)
                    try:
                        finished = run(stdin, env=env)
                        rest = b""
                        while chunk := os.read(stdin, 1 << 16):
                            rest += chunk
                    finally:
                        os.close(stdin)
                    self.assertEqual(outcome(finished) + (rest,),
                                     answered("1, 3") + (kept_rest,))

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    @unittest.skipIf(not FAULTS, WITHOUT_FAULTS)
    def test_a_pipe_is_read_as_it_comes_where_tee_is_missing(self):
        for typed, line in ((self.TYPED, "1, 3"),
                            (b"9,\n5,\n" + b" " * (1 << 20) + b"7 rest\n", "5, 9")):
            with self.subTest(typed=typed[:20]):
                self.assertEqual(outcome(run(typed, env=with_fault("no_tee"))), answered(line))

    def test_long_white_space_through_a_pipe(self):
        typed = b" \t\r\n" * (16 << 20) + b"4, -7, 12\n"
        self.assertEqual(outcome(run(typed)), answered("-7, 12"))


class Pieces(unittest.TestCase):
    """Input typed or sent in pieces, through each kind of stream that a
    parent may hand over: the same answer, and the rest left where the
    stream can be peeked into. (The same on a system that misbehaves:
    test_faults.)"""

    def test_through_each_kind_of_stream(self):
        check_pieces(self, ("pipe", "non-blocking pipe", "fifo", "socket", "tcp socket"))

    @unittest.skipIf(not LAUNCHER, "needs the Windows pipe launcher")
    def test_through_a_windows_pipe(self):
        # A pipe that waits, one in PIPE_NOWAIT mode that answers "no data"
        # at once, and one in message mode.
        for options in ([], ["--nowait-input"], ["--message"]):
            for pieces, line, rest in PIECES:
                with self.subTest(options=options, pieces=pieces):
                    self.assertEqual(launch(options, pieces), answered(line) + (rest,))

    @unittest.skipIf(not LAUNCHER, "needs the Windows pipe launcher")
    def test_a_windows_message_longer_than_the_buffer(self):
        for options in (["--message"], ["--message", "--nowait-input"]):
            with self.subTest(options=options):
                self.assertEqual(launch(options + ["--blanks", str(BUFFER_SIZE * 3 // 2)],
                                        ["1, 2, 3 rest", "next"]),
                                 answered("1, 3") + (b" restnext",))

    @unittest.skipIf(not LAUNCHER, "needs the Windows pipe launcher")
    def test_a_full_windows_nowait_output_pipe(self):
        self.assertEqual(launch(["--full-output"], ["4, -7, 12\n"]),
                         answered("-7, 12") + (b"\n",))

    @unittest.skipIf(not LAUNCHER, "needs the Windows pipe launcher")
    def test_a_windows_nowait_output_pipe_whose_reader_has_gone(self):
        self.assertEqual(launch(["--output-reader-gone"], ["4, -7, 12\n"]),
                         (b"", 0, b"", b"\n"))

    @unittest.skipIf(not LAUNCHER, "needs the Windows pipe launcher")
    def test_through_a_windows_socket(self):
        # A connected socket as an inetd-style server hands it over, made
        # for overlapped I/O or not, and one in non-blocking mode.
        long_rest = (["1, 2, ", "3" + "x" * 20000], "1, 3", b"x" * 20000)
        for options in (["--socket"], ["--overlapped-socket"], ["--nonblocking-socket"]):
            for pieces, line, rest in PIECES + [long_rest]:
                with self.subTest(options=options, pieces=[piece[:12] for piece in pieces]):
                    self.assertEqual(launch(options, pieces), answered(line) + (rest,))
