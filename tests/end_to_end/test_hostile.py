# SPDX-License-Identifier: MIT
"""Hostile conditions: what a careless or hostile parent may hand over, and
the limits it may set."""

import os
import pty
import resource
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from .harness import (BUFFER_SIZE, COMMAND, DEADLINE, FAULTS, PIPES_PEEKED, PROMPT, WINDOWS,
                      WITHOUT_FAULTS, Output, answered, holding, kept, outcome, padded, result,
                      run, skip_long_messages_under_qemu, start_at_terminal, trailed,
                      unopened_fifo, with_fault)


class HostileStreams(unittest.TestCase):
    """Streams that a careless or hostile parent may hand over."""

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_second_reader_of_the_pipe_is_no_end_of_input(self):
        # Another reader empties the pipe whenever the program looks, while
        # the writer writes a blank every millisecond: the program never
        # answers while the writer is there. The rival is cat, whose reads
        # fall where they may, and where the fault library is at hand, one
        # that empties the pipe as each of the program's two first looks
        # begins, every time.
        rivals = [("cat", None)] + ([("the fault library", with_fault("emptied"))]
                                    if FAULTS else [])
        for rival, env in rivals:
            with self.subTest(rival=rival):
                self.assert_no_end_while_written(env)

    def assert_no_end_while_written(self, env):
        reader, writer = os.pipe()
        process = subprocess.Popen(COMMAND, stdin=reader, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=env)
        other = subprocess.Popen(["cat"], stdin=reader, stdout=subprocess.DEVNULL)
        os.close(reader)
        stop = threading.Event()

        def blanks():
            while not stop.is_set():
                os.write(writer, b" ")
                time.sleep(0.001)

        writing = threading.Thread(target=blanks)
        writing.start()
        try:
            output = Output(process.stdout.fileno())
            self.assertEqual(output.stays(PROMPT, 3.0), PROMPT)
        finally:
            stop.set()
            writing.join()
            os.close(writer)
            other.kill()
            other.wait()
            process.communicate(timeout=DEADLINE)

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_socket_that_its_parent_has_peeked_into(self):
        # The parent's peek offset is not moved on: the parent's next peek
        # goes on from where it stood, less what the program consumed.
        peek_offset = getattr(socket, "SO_PEEK_OFF", 42)
        # Each row: the kind, what is sent, what the parent peeked, and what
        # its next peek shows after the program.
        rows = [(socket.SOCK_STREAM, [b"10, 20, 30 rest\n"], [4], b"rest\n"),
                (socket.SOCK_DGRAM, [b"10, 20, 30 rest", b"next"], [16, 2], b"xt"),
                (socket.SOCK_SEQPACKET, [b"10, 20, 30 rest", b"next"], [16, 2], b"xt")]
        for kind, sent, peeked, then in rows:
            with self.subTest(kind=kind):
                ours, theirs = socket.socketpair(socket.AF_UNIX, kind)
                with ours, theirs:
                    for message in sent:
                        ours.send(message)
                    theirs.setsockopt(socket.SOL_SOCKET, peek_offset, 0)
                    for size in peeked:
                        theirs.recv(size, socket.MSG_PEEK)
                    finished = run(theirs.fileno())
                    theirs.setblocking(False)
                    self.assertEqual(outcome(finished) + (theirs.recv(100, socket.MSG_PEEK),),
                                     answered("10, 30") + (then,))

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_fifo_that_no_writer_has_opened_is_the_end_of_input(self):
        # As read and cat find it: the end, at once, whether the parent
        # left the descriptor non-blocking or made it blocking.
        for blocking in (False, True):
            with self.subTest(blocking=blocking):
                _, stdin = unopened_fifo(self)
                try:
                    os.set_blocking(stdin, blocking)
                    self.assertEqual(outcome(run(stdin)), answered("0, 0"))
                finally:
                    os.close(stdin)

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_small_stack(self):
        finished = subprocess.run(["sh", "-c", 'ulimit -s 32 && exec "$@"', "sh"] + COMMAND,
                                  input=b"1, 2, 3\n", capture_output=True, timeout=DEADLINE)
        self.assertEqual(outcome(finished), answered("1, 3"))

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_file_opened_for_direct_io(self):
        with tempfile.NamedTemporaryFile(dir=os.getcwd()) as held:
            held.write(b"1, 2, 3 rest\n")
            held.flush()
            try:
                stdin = os.open(held.name, os.O_RDONLY | os.O_DIRECT)
            except OSError:
                self.skipTest("the file system has no direct I/O")
            try:
                self.assertEqual(outcome(run(stdin)) + (os.lseek(stdin, 0, os.SEEK_CUR),),
                                 answered("1, 3") + (len(b"1, 2, 3"),))
            finally:
                os.close(stdin)

    # Each row: the messages sent, the result line, and the message that the
    # next reader gets, peeking first: messages are read whole, however long,
    # and the peek offset is left unset.
    messages = [
        ([b"1, 2, 3 rest", b"next"], "1, 3", b"next"),
        ([b"1, ", b"2, ", b"3 rest", b"next"], "1, 3", b"next"),
        # a buffer and a half, and more than two buffers
        ([padded(b"1, 2, 3 rest", BUFFER_SIZE * 3 // 2), b"next"], "1, 3", b"next"),
        ([b"4, " + b" " * (BUFFER_SIZE * 5 // 2) + b"8,", b"-1 rest", b"next"], "-1, 8", b"next"),
        # exactly the buffer, and a byte more than one or two of it
        ([padded(b"1, 2, 3 rest", BUFFER_SIZE), b"next"], "1, 3", b"next"),
        ([padded(b"4, 5, 67 ", BUFFER_SIZE + 1), b"next"], "4, 67", b"next"),
        ([padded(b"4, 5, 67 ", 2 * BUFFER_SIZE + 1), b"next"], "4, 67", b"next"),
        # the reading goes on past a message of two buffers and a byte
        ([padded(b"4", 2 * BUFFER_SIZE + 1), b", 5, 6 rest", b"next"], "4, 6", b"next"),
        # the reading ends in the first part of a long message, and with
        # one character of it left
        ([trailed(b"1, 2, 3 rest", BUFFER_SIZE * 3 // 2), b"next"], "1, 3", b"next"),
        ([trailed(b"1, 2, 3 rest", BUFFER_SIZE + 1), b"next"], "1, 3", b"next"),
    ]

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_message_sockets(self):
        # Unix datagram and sequenced-packet sockets, and UDP on the
        # loopback, whose datagrams are shorter than the buffer.
        kinds = [(socket.SOCK_DGRAM, socket.AF_UNIX), (socket.SOCK_SEQPACKET, socket.AF_UNIX),
                 (socket.SOCK_DGRAM, socket.AF_INET)]
        for kind, family in kinds:
            for sent, line, following in self.messages:
                if family == socket.AF_INET and max(map(len, sent)) > 65507:
                    continue
                with self.subTest(kind=kind, family=family, sent=[m[:12] for m in sent]):
                    skip_long_messages_under_qemu(self, sent)
                    with holding(sent, kind, family) as stdin:
                        finished = run(stdin.fileno())
                        stdin.setblocking(False)
                        # Peeked at twice, then read: a peek offset left
                        # set would move the second peek on.
                        next_reader = (stdin.recv(1 << 20, socket.MSG_PEEK),
                                       stdin.recv(1 << 20, socket.MSG_PEEK), stdin.recv(1 << 20))
                        self.assertEqual(outcome(finished) + next_reader,
                                         answered(line) + (following,) * 3)

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_two_runs_on_one_message_socket(self):
        # The first run reads a long message through a peek offset of its
        # own, which it leaves unset: the second starts at the next message.
        sent = [padded(b"1, 2, 3 rest", BUFFER_SIZE * 3 // 2), b"4, 5, 6 rest", b"next"]
        skip_long_messages_under_qemu(self, sent)
        with holding(sent, socket.SOCK_SEQPACKET) as stdin:
            runs = [outcome(run(stdin.fileno())) for _ in range(2)]
            stdin.setblocking(False)
            self.assertEqual(runs + [stdin.recv(1 << 20)],
                             [answered("1, 3"), answered("4, 6"), b"next"])

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_dev_null_that_is_no_null_device(self):
        # The program needs no file of the system's, and touches none: in a
        # mount namespace of the test's own, /dev/null is a file, a
        # terminal or a FIFO that nobody reads, or there is no /dev at all.
        if subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode != 0:
            self.skipTest("unshare -m is refused here: no mount namespace of the test's own")
        folder = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, folder)
        held = os.path.join(folder, "file")
        open(held, "wb").close()
        self.addCleanup(os.unlink, held)
        fifo = os.path.join(folder, "fifo")
        os.mkfifo(fifo)
        self.addCleanup(os.unlink, fifo)
        main, secondary = pty.openpty()
        self.addCleanup(os.close, main)
        self.addCleanup(os.close, secondary)
        os.set_blocking(main, False)
        terminal = os.ttyname(secondary)
        for name, mount in (("a file", f"mount --bind {held} /dev/null"),
                            ("a terminal", f"mount --bind {terminal} /dev/null"),
                            ("a FIFO that nobody reads", f"mount --bind {fifo} /dev/null"),
                            ("no /dev", "mount -t tmpfs none /dev")):
            with self.subTest(name):
                with open(held, "wb") as file:
                    file.write(b"held bytes\n")
                script = f"{mount} && printf '1, 2, 3 rest\\n' | {{ \"$@\"; cat; }}"
                finished = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh"] + COMMAND,
                                          capture_output=True, timeout=DEADLINE)
                with open(held, "rb") as file:
                    left = file.read()
                try:
                    shown = os.read(main, 100)
                except BlockingIOError:
                    shown = b""
                self.assertEqual(outcome(finished) + (left, shown),
                                 (PROMPT + result("1, 3") + kept(b" rest\n", PIPES_PEEKED), 0, b"",
                                  b"held bytes\n", b""))

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    @unittest.skipIf(not PIPES_PEEKED, "a pipe in packet mode cannot be read a byte at a time, "
                     "which discards the rest of each packet; only tee reads it so")
    def test_a_pipe_in_packet_mode(self):
        # Each write is cut into packets of at most a page, and a read takes
        # at most one; peeking and taking keep the rest of a packet.
        reader, writer = os.pipe2(os.O_DIRECT)
        # Longer than the pipe holds: written while the program reads.
        writing = threading.Thread(target=lambda: (
            os.write(writer, b" " * 70000 + b"1, 2, 3 rest"), os.write(writer, b"next")))
        writing.start()
        try:
            finished = run(reader)
        finally:
            writing.join()
            os.close(writer)
        rest = b""
        while chunk := os.read(reader, 4096):
            rest += chunk
        os.close(reader)
        self.assertEqual(outcome(finished) + (rest,), answered("1, 3") + (b" restnext",))

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_pipe_in_packet_mode_that_cannot_be_peeked_into(self):
        # With no descriptor left for the program's own pipe, the pipe is
        # read a byte at a time: each read discards the rest of its packet,
        # the one that ends the reading the next packet's.
        reader, writer = os.pipe2(os.O_DIRECT)
        for packet in (b"4, -7, 12 rest", b"next", b"after"):
            os.write(writer, packet)
        os.close(writer)
        try:
            finished = subprocess.run(["sh", "-c", 'ulimit -n 4 && exec "$@"', "sh"] + COMMAND,
                                      stdin=reader, capture_output=True, timeout=DEADLINE,
                                      env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
            rest = os.read(reader, 4096)
        finally:
            os.close(reader)
        self.assertEqual(outcome(finished) + (rest,), answered("4, 4") + (b"after",))


class NonBlocking(unittest.TestCase):
    """Descriptors that a parent left non-blocking: the program waits as on
    blocking ones, and leaves their flags as it found them."""

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_input_pipe_that_is_written_after_a_pause(self):
        reader, writer = os.pipe()
        os.set_blocking(reader, False)
        process = subprocess.Popen(COMMAND, stdin=reader, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(os.close, reader)
        output = Output(process.stdout.fileno())
        self.assertEqual(output.read_until(PROMPT), PROMPT)
        self.assertEqual(output.output_after(0.4), PROMPT)
        os.write(writer, b"4, -7, 12\n")
        os.close(writer)
        stdout, stderr = process.communicate(timeout=DEADLINE)
        self.assertEqual(output.seen + stdout, PROMPT + result("-7, 12"))
        self.assertEqual((process.returncode, stderr), (0, b""))
        self.assertFalse(os.get_blocking(reader))

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_terminal_that_is_typed_at_after_a_pause(self):
        process, secondary, screen = start_at_terminal(self, blocking=False)
        self.assertEqual(screen.read_until(PROMPT), PROMPT)
        self.assertEqual(screen.output_after(0.4), PROMPT)
        os.write(screen.descriptor, b"4, -7, 12\n")
        expected = PROMPT + b"4, -7, 12\r\n-7, 12\r\n"
        self.assertEqual(screen.read_until(expected), expected)
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertFalse(os.get_blocking(secondary))
        os.close(secondary)
        self.assertEqual(process.stderr.read(), b"")

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_output_pipe_that_is_full_when_the_program_starts(self):
        self.full_output_pipe(blocking=False)

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    @unittest.skipIf(not FAULTS, WITHOUT_FAULTS)
    def test_full_output_pipe_while_signals_interrupt(self):
        for blocking in (True, False):
            with self.subTest(blocking=blocking):
                self.full_output_pipe(blocking, with_fault("interrupted"))

    def full_output_pipe(self, blocking, env=None):
        reader, writer = os.pipe()
        os.set_blocking(writer, False)
        filled = 0
        try:
            while True:
                filled += os.write(writer, b"." * 4096)
        except BlockingIOError:
            pass
        os.set_blocking(writer, blocking)
        process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=writer,
                                   stderr=subprocess.PIPE, env=env)
        os.close(writer)
        process.stdin.write(b"4, -7, 12\n")
        process.stdin.close()
        time.sleep(0.5)  # a slow reader
        with os.fdopen(reader, "rb") as drained:
            everything = drained.read()
        self.assertEqual((everything, process.wait(DEADLINE), process.stderr.read()),
                         (b"." * filled + PROMPT + result("-7, 12"), 0, b""))
        process.stderr.close()


class FileSizeLimit(unittest.TestCase):
    """A limit on the size of the files that the program may write."""

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_output_stops_at_the_limit_and_the_input_keeps_its_rest(self):
        answer = PROMPT + result("1, 3")
        for limit in (0, len(PROMPT) + 2):
            with self.subTest(limit=limit), tempfile.TemporaryFile() as stdin, \
                    tempfile.TemporaryFile() as stdout:
                stdin.write(b"1, 2, 3 rest\n")
                stdin.seek(0)
                finished = subprocess.run(
                    COMMAND, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                    preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE,
                                                          (limit, limit)),
                    timeout=DEADLINE)
                self.assertEqual((finished.returncode, finished.stderr), (0, b""))
                stdout.seek(0)
                self.assertEqual(stdout.read(), answer[:limit])
                self.assertEqual(stdin.read(), b" rest\n")
