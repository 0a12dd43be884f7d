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

import functools
import os
import pty
import re
import select
import socket
import subprocess
import tempfile
import time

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

PROMPT = b"Enter three numbers: "
# A guard against a hung program, not a measure of speed: an emulator's
# first start may take many seconds.
DEADLINE = 60
# Long enough for the program to be waiting on an empty stream.
PAUSE = 0.1


def configure(command, windows=False, launcher=None, faults=None, pipes_peeked=True,
              qemu=False):
    """Sets the options above; called once, before any topic module is
    imported."""
    global COMMAND, WINDOWS, LAUNCHER, FAULTS, PIPES_PEEKED, SOCKETS_PEEKED, QEMU
    COMMAND, WINDOWS, LAUNCHER, FAULTS = list(command), windows, launcher, faults
    PIPES_PEEKED = pipes_peeked and not windows
    SOCKETS_PEEKED = not windows
    QEMU = qemu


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


# The program's input buffer: a longer message is read in parts, through a
# peek offset of the socket's (SO_PEEK_OFF).
BUFFER_SIZE = 1 << 16


def skip_long_messages_under_qemu(test, messages):
    """Skips `test`, or its subtest, where one of `messages` is longer than
    the buffer and the program runs under qemu-user, which refuses to set a
    peek offset."""
    if QEMU and max(map(len, messages)) > BUFFER_SIZE:
        test.skipTest("qemu-user refuses to set SO_PEEK_OFF (ENOPROTOOPT) where Linux sets "
                      "it: a message longer than the buffer is then read as on a system "
                      "without a peek offset, and what does not fit is lost")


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


def feed(kind, pieces, expected, env=None, answered_while_open=False):
    """Runs the program on standard input of `kind` ("pipe", "socket" or
    "message socket", each possibly "non-blocking ..."), writes each piece
    after a pause, then ends the input, or with `answered_while_open` first
    waits for the answer. Returns the outcome, and what then stays in the
    stream. Stops writing as soon as the output is no longer a start of
    `expected`."""
    if kind.endswith("socket"):
        ours, theirs = socket.socketpair(
            type=socket.SOCK_SEQPACKET if "message" in kind else socket.SOCK_STREAM)
        stdin = theirs.fileno()
        os.set_blocking(stdin, not kind.startswith("non-blocking"))
        write, end = ours.sendall, ours.close
    else:
        stdin, writer = os.pipe()
        os.set_blocking(stdin, kind != "non-blocking pipe")
        write, end = functools.partial(os.write, writer), functools.partial(os.close, writer)
    try:
        process = subprocess.Popen(COMMAND, stdin=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=env)
        output = Output(process.stdout.fileno())
        with process:
            for piece in pieces:
                if not expected.startswith(output.stays(expected, PAUSE)):
                    break
                write(piece.encode())
            if answered_while_open:
                seen = output.read_until(expected)
            end()
            if not answered_while_open:
                seen = output.read_until(expected)
            status = process.wait(DEADLINE)
            errors = process.stderr.read()
        os.set_blocking(stdin, True)
        rest = b""
        while chunk := os.read(stdin, 4096):
            rest += chunk
        return seen, status, errors, rest
    finally:
        if kind.endswith("socket"):
            theirs.close()
        else:
            os.close(stdin)


def check_pieces(test, kinds, env=None, pipes_peeked=True):
    """Checks, as `test`'s subtests, each row of PIECES fed through each of
    `kinds` of stream: the answer, and the rest as the stream keeps it (a
    socket's all of it where SOCKETS_PEEKED; a pipe's where PIPES_PEEKED and
    `pipes_peeked`; else all but the character that ended the reading)."""
    for kind in kinds:
        for pieces, line, rest in PIECES:
            with test.subTest(kind=kind, pieces=pieces):
                peeked = SOCKETS_PEEKED if kind == "socket" else PIPES_PEEKED and pipes_peeked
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
