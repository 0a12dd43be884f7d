# SPDX-License-Identifier: MIT
"""Hostile conditions: what a careless or hostile parent may hand over, and
the limits it may set."""

import os
import resource
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from .harness import (COMMAND, DEADLINE, FAULTS, PIPES_PEEKED, PROMPT, QEMU, WINDOWS, Output,
                      answered, outcome, result, run, start_at_terminal, with_fault)


class HostileStreams(unittest.TestCase):
    """Streams that a careless or hostile parent may hand over."""

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_second_reader_of_the_pipe_is_no_end_of_input(self):
        reader, writer = os.pipe()
        process = subprocess.Popen(COMMAND, stdin=reader, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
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
        peek_offset = getattr(socket, "SO_PEEK_OFF", 42)
        ours, theirs = socket.socketpair()
        with ours, theirs:
            ours.sendall(b"10, 20, 30\n")
            theirs.setsockopt(socket.SOL_SOCKET, peek_offset, 0)
            self.assertEqual(theirs.recv(4, socket.MSG_PEEK), b"10, ")
            self.assertEqual(outcome(run(theirs.fileno())), answered("10, 30"))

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
    # next reader gets: messages are read whole, however long.
    messages = [
        ([b"1, 2, 3 rest", b"next"], "1, 3", b"next"),
        ([b"1, ", b"2, ", b"3 rest", b"next"], "1, 3", b"next"),
        ([b" " * 70000 + b"1, 2, 3 rest", b"next"], "1, 3", b"next"),
        ([b"4, " + b" " * 150000 + b"8,", b"-1 rest", b"next"], "-1, 8", b"next"),
    ]
    # The program's input buffer: a longer message is read in parts.
    buffer_size = 1 << 16
    no_peek_offset_under_qemu = (
        "qemu-user refuses to set SO_PEEK_OFF (ENOPROTOOPT) where Linux sets it: "
        "a message longer than the buffer is then read as on a system without a peek "
        "offset, and what does not fit is lost")

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_message_sockets(self):
        for kind in (socket.SOCK_DGRAM, socket.SOCK_SEQPACKET):
            for sent, line, following in self.messages:
                with self.subTest(kind=kind, sent=[m[:12] for m in sent]):
                    if QEMU and max(map(len, sent)) > self.buffer_size:
                        self.skipTest(self.no_peek_offset_under_qemu)
                    ours, theirs = socket.socketpair(socket.AF_UNIX, kind)
                    with ours, theirs:
                        ours.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
                        for message in sent:
                            ours.send(message)
                        finished = run(theirs.fileno())
                        theirs.setblocking(False)
                        self.assertEqual(outcome(finished) + (theirs.recv(1 << 20),),
                                         answered(line) + (following,))

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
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
        self.assertEqual(outcome(finished) + (rest,),
                         answered("1, 3") + ((b" rest" if PIPES_PEEKED else b"") + b"next",))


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
    @unittest.skipIf(not FAULTS, "needs the library that makes the system misbehave")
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
