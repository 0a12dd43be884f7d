# SPDX-License-Identifier: MIT
"""Running the program as its users do, and reading what it writes as it
comes, for the topic modules beside this one.

The options below are set by configure(), which tests/end_to_end.py calls
before it loads any topic module, so that a topic's skips are plain
unittest.skipIf decorators on the values imported from here:

    from .harness import FAULTS, WINDOWS, answered, run, outcome

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_...(self):
        self.assertEqual(outcome(run(b"1, 2, 3\\n")), answered("1, 3"))

The program's standard input may be bytes, any descriptor or file (run), a
stream kept open to type at (Session), one written in pieces with pauses
between them (feed), a terminal (start_at_terminal) or, on Windows, a pipe of
the system's own (launch).
"""

import contextlib
import functools
import os
import pty
import re
import select
import socket
import struct
import subprocess
import tempfile
import time

from prompt import PROMPT

# The options, as configure() sets them.
# The command that runs the program, through an emulator where it is built
# for another system; its last word is the program.
COMMAND = []
# The program is built for Windows and runs under wine.
WINDOWS = False
# The Windows program that hands the program a pipe of Windows' own.
LAUNCHER = None
# The library that, loaded first, makes the system misbehave as
# EXTREMES_FAULT says (tests/unix/faults.cpp).
FAULTS = None
# Why the tests that need FAULTS are skipped where it is None.
WITHOUT_FAULTS = "needs the library that makes the system misbehave (--faults)"
# Pipes are peeked into, so that their rest is kept for the next reader; on
# a system without tee, and under wine, whose own wrapping of a Unix pipe
# cannot be peeked into, they are read a byte at a time, and their rest is
# kept but for the character that ended the reading.
PIPES_PEEKED = True
# Sockets are peeked into as well, but for a Unix socket under wine, which
# wine wraps as it does a pipe.
SOCKETS_PEEKED = True
# The program runs under qemu-user, whose own loader is the host's.
QEMU = False
# The program's input buffer's size (input_buffer_size).
BUFFER_SIZE = None

# A guard against a hung program, not a measure of speed: an emulator's
# first start may take many seconds.
DEADLINE = 60
# Long enough for the program to be waiting on an empty stream.
PAUSE = 0.1


def configure(command, buffer_size_report, windows=False, launcher=None, faults=None,
              pipes_peeked=True, qemu=False):
    """Sets the options above, the buffer's size from its build's report
    (input_buffer_size), or a nominal one where there is none to read, as for
    a listing, which runs no row; called once, before any topic module is
    imported."""
    global COMMAND, WINDOWS, LAUNCHER, FAULTS, WITHOUT_FAULTS, PIPES_PEEKED, SOCKETS_PEEKED, QEMU
    global BUFFER_SIZE
    COMMAND, WINDOWS, LAUNCHER, FAULTS = list(command), windows, launcher, faults
    BUFFER_SIZE = input_buffer_size(buffer_size_report) if buffer_size_report else 1
    if faults and linked_statically(COMMAND[-1]):
        FAULTS = None
        WITHOUT_FAULTS = ("the program is linked statically: a library loaded first "
                          "(LD_PRELOAD) cannot reach it")
    PIPES_PEEKED = pipes_peeked and not windows
    SOCKETS_PEEKED = not windows
    QEMU = qemu


def linked_statically(program):
    """Whether `program` is an ELF program that no dynamic loader starts: one
    without an interpreter (PT_INTERP) among its program headers."""
    with open(program, "rb") as file:
        header = file.read(64)
        if header[:4] != b"\x7fELF":
            return False
        order = "<" if header[5] == 1 else ">"
        if header[4] == 2:  # 64-bit
            offset, = struct.unpack_from(order + "Q", header, 0x20)
            size, count = struct.unpack_from(order + "HH", header, 0x36)
        else:
            offset, = struct.unpack_from(order + "I", header, 0x1c)
            size, count = struct.unpack_from(order + "HH", header, 0x2a)
        file.seek(offset)
        table = file.read(size * count)
    pt_interp = 3
    return all(struct.unpack_from(order + "I", table, size * i)[0] != pt_interp
               for i in range(count))


def newline():
    """The line break that the program writes: CR LF on Windows."""
    return b"\r\n" if WINDOWS else b"\n"


def result(text):
    """The result line `text` as the program writes it."""
    return text.encode() + newline()


def run(stdin, arguments=(), env=None, stdout=subprocess.PIPE, **options):
    """Runs the program to its end with `stdin` as standard input (bytes, or
    a file or descriptor), and returns the finished process. The `options`
    go to subprocess.run."""
    given = {"input": stdin} if isinstance(stdin, bytes) else {"stdin": stdin}
    return subprocess.run(COMMAND + list(arguments), stdout=stdout,
                          stderr=subprocess.PIPE, env=env, timeout=DEADLINE,
                          **given, **options)


def outcome(finished):
    """What a person checks of a finished run: its output, exit status and
    standard error, side by side in a failure's message."""
    return (finished.stdout, finished.returncode, finished.stderr)


def answered(line):
    """The outcome of a run that answers `line` after the prompt."""
    return (PROMPT + result(line), 0, b"")


def with_fault(fault):
    """The environment of a run on a system that misbehaves as `fault` says
    (one of the names in tests/unix/faults.cpp); needs FAULTS."""
    if QEMU:
        # For the emulated program's loader, not the emulator's.
        return dict(os.environ, QEMU_SET_ENV=f"LD_PRELOAD={FAULTS}", EXTREMES_FAULT=fault)
    # The sanitizers' runtime would otherwise insist on being loaded first.
    return dict(os.environ, LD_PRELOAD=FAULTS, EXTREMES_FAULT=fault,
                ASAN_OPTIONS="verify_asan_link_order=0")


def input_buffer_size(report):
    """The program's input buffer's size (input_buffer_size in src/stream.hpp),
    as its build compiles it into `report` (tests/input_buffer_size.cpp): a
    longer message is read in parts, through a peek offset of the socket's
    (SO_PEEK_OFF), and a stream that can be neither peeked into nor seeked
    back is read a byte at a time for this many characters."""
    with open(report, "rb") as file:
        found = re.search(rb"input_buffer_size=(\d+)\0", file.read())
    if not found:
        raise SystemExit(f"{report} tells no input_buffer_size")
    return int(found.group(1))


def skip_long_messages_under_qemu(test, messages):
    """Skips `test`, or its subtest, where one of `messages` is longer than
    the buffer and the program runs under qemu-user, which refuses to set a
    peek offset."""
    if QEMU and max(map(len, messages)) > BUFFER_SIZE:
        test.skipTest("qemu-user refuses to set SO_PEEK_OFF (ENOPROTOOPT) where Linux sets "
                      "it: a message longer than the buffer is then read as on a system "
                      "without a peek offset, and what does not fit is lost")


def padded(text, length):
    """`text` after as many blanks as make it `length` characters long: the
    text ends at the `length`th character."""
    return b" " * (length - len(text)) + text


def trailed(text, length):
    """`text` followed by as many blanks as make it `length` characters
    long."""
    return text + b" " * (length - len(text))


def kept(rest, peeked=True):
    """What the next reader gets of `rest`, the input that follows the
    reading, from a stream that is peeked into or, if not, read a byte at a
    time: the character that ended the reading is then gone."""
    return rest if peeked else rest[1:]


class Output:
    """What a program writes to a descriptor, read as it comes; `seen` is all
    of it so far."""

    def __init__(self, descriptor):
        self.descriptor = descriptor
        self.seen = b""

    def read_until(self, expected):
        """Waits until the output is `expected`, or has gone another way, or
        has ended, and returns what it is then."""
        return self.wait_for(lambda seen: not expected.startswith(seen) or
                             len(seen) >= len(expected))

    def stays(self, expected, seconds):
        """Reads for `seconds`, or until the output is no longer a start of
        `expected`, and returns what it is then."""
        deadline = time.monotonic() + seconds
        while expected.startswith(self.seen) and self._read(deadline):
            pass
        return self.seen

    def wait_for(self, condition):
        """Waits until `condition` holds for the output, and returns what it
        is then."""
        deadline = time.monotonic() + DEADLINE
        while not condition(self.seen) and self._read(deadline):
            pass
        return self.seen

    def output_after(self, seconds):
        """What the program has written once `seconds` have passed."""
        deadline = time.monotonic() + seconds
        while self._read(deadline):
            pass
        return self.seen

    def _read(self, deadline):
        timeout = deadline - time.monotonic()
        if timeout <= 0 or not select.select([self.descriptor], [], [], timeout)[0]:
            return False
        try:
            chunk = os.read(self.descriptor, 4096)
        except OSError:  # a terminal is gone with its last user
            return False
        if not chunk:
            return False
        self.seen += chunk
        return True


class Session(Output):
    """The program with its standard input and output kept open, to see what
    it writes while it waits."""

    def __init__(self):
        self.process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, bufsize=0)
        super().__init__(self.process.stdout.fileno())

    def type(self, text):
        """Writes `text` (bytes) to the program's standard input."""
        self.process.stdin.write(text)

    def finish(self):
        """Closes standard input and returns the exit status and stderr."""
        if self.process.stdin.closed:
            return self.process.returncode, b""
        self.process.stdin.close()
        status = self.process.wait(DEADLINE)
        stderr = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return status, stderr


def start_at_terminal(test, blocking=True):
    """Starts the program with a pseudo-terminal as its standard input and
    output; returns it, the terminal's secondary end (for the caller to
    close) and what its main end shows. (Under wine, the program's console
    is reached through the terminal too.)"""
    main, secondary = pty.openpty()
    os.set_blocking(secondary, blocking)
    process = subprocess.Popen(COMMAND, stdin=secondary, stdout=secondary,
                               stderr=subprocess.PIPE, close_fds=True)
    test.addCleanup(os.close, main)
    test.addCleanup(process.stderr.close)
    return process, secondary, Output(main)


def unopened_fifo(test):
    """A FIFO in a folder of its own, both removed when `test` ends, opened
    for reading without waiting for a writer: its path and the
    descriptor (non-blocking, as opened)."""
    folder = tempfile.mkdtemp()
    test.addCleanup(os.rmdir, folder)
    path = os.path.join(folder, "fifo")
    os.mkfifo(path)
    test.addCleanup(os.unlink, path)
    return path, os.open(path, os.O_RDONLY | os.O_NONBLOCK)


def without_console_controls(screen):
    """The text that a console shows: its control sequences taken out, a
    move of the cursor to the right as the blanks it passes over, and CR LF
    as LF."""
    screen = re.sub(rb"\x1b\[(\d*)C", lambda move: b" " * int(move.group(1) or 1), screen)
    screen = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", b"", screen)
    return re.sub(rb"\r+\n", b"\n", screen)


# Input that arrives in pieces. Each row: the pieces, each written after a
# pause in which the program finds the stream empty, then the end of input;
# the result line; and what stays in the stream for its next reader, where
# the stream can be peeked into.
PIECES = [
    (["1, 2, ", "3", "\n"], "1, 3", b"\n"),
    (["1", ",", " ", "2", ",", " ", "3", "\n"], "1, 3", b"\n"),
    (["5"], "5, 5", b""),
    (["5, 9"], "5, 9", b""),
    (["1, 2, 3 rest\nnext\n"], "1, 3", b" rest\nnext\n"),
    (["9,", "5,", "7 and more"], "5, 9", b" and more"),
    (["1 , 2 , 3\n"], "1, 1", b" , 2 , 3\n"),
    (["-2147483648\n"], "-2147483648, -2147483648", b"\n"),
    ([""], "0, 0", b""),
]


def connected_sockets(kind, family=socket.AF_UNIX):
    """Two sockets of `kind` (socket.SOCK_STREAM, SOCK_DGRAM or
    SOCK_SEQPACKET) connected to each other, the writer's and the program's:
    a pair of `family` AF_UNIX, or on the loopback, AF_INET (TCP or UDP)."""
    if family == socket.AF_UNIX:
        return socket.socketpair(family, kind)
    if kind == socket.SOCK_STREAM:
        with socket.create_server(("127.0.0.1", 0)) as server:
            ours = socket.create_connection(server.getsockname())
            theirs, _ = server.accept()
        return ours, theirs
    ours, theirs = socket.socket(family, kind), socket.socket(family, kind)
    for one in (ours, theirs):
        one.bind(("127.0.0.1", 0))
    ours.connect(theirs.getsockname())
    theirs.connect(ours.getsockname())
    return ours, theirs


@contextlib.contextmanager
def holding(messages, kind, family=socket.AF_UNIX):
    """The program's socket of `kind` and `family` (connected_sockets),
    holding each of `messages` as it was sent (of a byte stream, all of
    them), however long; closed with the writer's at the end."""
    ours, theirs = connected_sockets(kind, family)
    with ours, theirs:
        ours.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
        for message in messages:
            ours.sendall(message)
        yield theirs


# The kinds of stream that feed writes into, each possibly "non-blocking
# ...": the socket's kind and family, where it is one.
SOCKET_KINDS = {
    "socket": (socket.SOCK_STREAM, socket.AF_UNIX),
    "message socket": (socket.SOCK_SEQPACKET, socket.AF_UNIX),
    "tcp socket": (socket.SOCK_STREAM, socket.AF_INET),
    "udp socket": (socket.SOCK_DGRAM, socket.AF_INET),
}


@contextlib.contextmanager
def stream_to_feed(kind):
    """Standard input of `kind` (SOCKET_KINDS, "pipe" or "fifo", each
    possibly "non-blocking ..."), and the writer's two calls: write a piece,
    end the input. Yields the program's descriptor and the two."""
    base = kind.removeprefix("non-blocking ")
    if base in SOCKET_KINDS:
        ours, theirs = connected_sockets(*SOCKET_KINDS[base])
        with ours, theirs:
            yield theirs.fileno(), ours.sendall, ours.close
        return
    if base == "fifo":
        # Opened for reading first, without waiting for a writer, as a
        # parent that makes a FIFO does.
        folder = tempfile.mkdtemp()
        path = os.path.join(folder, "fifo")
        os.mkfifo(path)
        stdin = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        writer = os.open(path, os.O_WRONLY)
        os.unlink(path)
        os.rmdir(folder)
    else:
        stdin, writer = os.pipe()
    try:
        yield stdin, functools.partial(os.write, writer), functools.partial(os.close, writer)
    finally:
        os.close(stdin)
        with contextlib.suppress(OSError):
            os.close(writer)


def feed(kind, pieces, expected, env=None, answered_while_open=False, pause=PAUSE):
    """Runs the program on standard input of `kind` (stream_to_feed), writes
    each piece after `pause` seconds, then ends the input, or with
    `answered_while_open` first waits for the answer. Returns the outcome,
    and what then stays in the stream. Stops writing as soon as the output
    is no longer a start of `expected`."""
    with stream_to_feed(kind) as (stdin, write, end):
        os.set_blocking(stdin, not kind.startswith("non-blocking"))
        process = subprocess.Popen(COMMAND, stdin=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=env)
        output = Output(process.stdout.fileno())
        with process:
            for piece in pieces:
                if not expected.startswith(output.stays(expected, pause)):
                    break
                write(piece.encode())
            if answered_while_open:
                seen = output.read_until(expected)
            end()
            if not answered_while_open:
                seen = output.read_until(expected)
            status = process.wait(DEADLINE)
            errors = process.stderr.read()
        os.set_blocking(stdin, False)
        rest = b""
        with contextlib.suppress(BlockingIOError):
            while chunk := os.read(stdin, 1 << 16):
                rest += chunk
        return seen, status, errors, rest


def check_pieces(test, kinds, env=None, pipes_peeked=True):
    """Checks, as `test`'s subtests, each row of PIECES fed through each of
    `kinds` of stream: the answer, and the rest as the stream keeps it (a
    socket's all of it where SOCKETS_PEEKED; a pipe's where PIPES_PEEKED and
    `pipes_peeked`; else all but the character that ended the reading)."""
    for kind in kinds:
        for pieces, line, rest in PIECES:
            with test.subTest(kind=kind, pieces=pieces):
                peeked = (SOCKETS_PEEKED if kind.endswith("socket")
                          else PIPES_PEEKED and pipes_peeked)
                test.assertEqual(feed(kind, pieces, PROMPT + result(line), env),
                                 answered(line) + (kept(rest, peeked),))


def launch(options, pieces, stdin=None):
    """Runs the program through the Windows launcher (LAUNCHER) with
    `options` and the pieces to write, the launcher's own standard input
    `stdin`; returns the outcome and what stayed in the pipe."""
    finished = subprocess.run(COMMAND[:-1] + [LAUNCHER] + options + [COMMAND[-1]] + pieces,
                              stdin=stdin, capture_output=True, timeout=DEADLINE)
    report = dict(line.split(" ", 1) if " " in line else (line, "")
                  for line in finished.stdout.decode().splitlines())
    if finished.returncode != 0 or "status" not in report:
        return finished.stdout, finished.returncode, finished.stderr, b""
    return (bytes.fromhex(report["output"]), int(report["status"]),
            bytes.fromhex(report["errors"]), bytes.fromhex(report["rest"]))
