#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The extremes program as its users meet it: a child process at the end of
pipes, files, devices and a terminal.

    end_to_end.py [--windows] [--pipe-launcher LAUNCHER] [--faults LIBRARY]
                  [--pipes-read-as-they-come] [--qemu] [unittest options]
                  -- COMMAND [ARGUMENT...]

COMMAND runs the program, through an emulator where it is built for another
system; its last word is the program. With --windows the result line ends in
CR LF, as the program writes it there, the checks that need a POSIX system
are skipped, and the Windows console is checked through wine's. LAUNCHER is
the Windows program that runs it on a pipe of Windows' own; LIBRARY, loaded
first, makes the system misbehave as EXTREMES_FAULT says (tests/unix/faults.cpp).
--pipes-read-as-they-come expects what a system without tee does: a pipe's
rest is not kept for the next reader. --qemu says that COMMAND runs the
program under qemu-user, whose own loader is the host's: LIBRARY is then
preloaded in the emulated program through the emulator.
"""

import argparse
import functools
import os
import select
import subprocess
import sys
import tempfile
import time
import unittest

COMMAND = []
WINDOWS = False
LAUNCHER = None
FAULTS = None
PIPES_PEEKED = True
QEMU = False

PROMPT = b"Enter three numbers: "
# A guard against a hung program, not a measure of speed: an emulator's
# first start may take many seconds.
DEADLINE = 60
# Long enough for the program to be waiting on an empty stream.
PAUSE = 0.1


def newline():
    return b"\r\n" if WINDOWS else b"\n"


def result(text):
    return text.encode() + newline()


def run(stdin, arguments=(), env=None, stdout=subprocess.PIPE, **options):
    """Runs the program to its end with `stdin` as standard input (bytes, or
    a file or descriptor), and returns the finished process."""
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
    """The environment of a run on a system that misbehaves as `fault` says."""
    # The sanitizers' runtime would otherwise insist on being loaded first.
    if QEMU:
        # For the emulated program's loader: the emulator's own is the host's.
        return dict(os.environ, QEMU_SET_ENV=f"LD_PRELOAD={FAULTS}", EXTREMES_FAULT=fault)
    return dict(os.environ, LD_PRELOAD=FAULTS, EXTREMES_FAULT=fault,
                ASAN_OPTIONS="verify_asan_link_order=0")


def posix_only(test):
    """Skips `test` where the program runs on Windows; decided when the test
    runs, once the command line has been read."""
    @functools.wraps(test)
    def checked(self):
        if WINDOWS:
            self.skipTest("needs a POSIX system")
        test(self)
    return checked


class Dialogue(unittest.TestCase):
    """What a script at a pipe sees: the prompt and one result line."""

    # Each row: what is typed, and the result line that follows the prompt.
    answers = [
        (b"4, -7, 12\n", "-7, 12"),
        (b"1,2,3\n", "1, 3"),
        (b"5, 5, 5\n", "5, 5"),
        (b"+3, 2, 1\n", "1, 3"),
        (b" \t \t8, 3, 6\n", "3, 8"),
        (b"9,\n5,\n7\n", "5, 9"),
        (b"9,\r\n5,\r\n7\r\n", "5, 9"),
        (b"-2147483648, 0, 2147483647\n", "-2147483648, 2147483647"),
        (b"1, 2, 3 and more text on the line\n", "1, 3"),
        (b"12, -1, 12\n", "-1, 12"),
        # what the input does not supply stands as the last number read
        (b"1 , 2 , 3\n", "1, 1"),
        (b"1 2 3\n", "1, 1"),
        (b"7, x, 3\n", "7, 7"),
        (b"5, 9", "5, 9"),
        (b"-5", "-5, -5"),
        (b"5", "5, 5"),
        # the longest result line
        (b"-2147483648\n", "-2147483648, -2147483648"),
        (b"", "0, 0"),
        (b"\n", "0, 0"),
        (b"hello\n", "0, 0"),
        # numbers outside the int range clamp to the nearest end
        (b"99999999999, 0, -99999999999\n", "-2147483648, 2147483647"),
        (b"2147483648, 2147483647, 1\n", "1, 2147483647"),
        (b"-2147483649, 0, 0\n", "-2147483648, 0"),
        # no locale: only ASCII digits and white space count
        ("\u0661, 2, 3\n".encode(), "0, 0"),
        ("\u00a01, 2, 3\n".encode(), "0, 0"),
    ]

    def test_answers_each_input_with_the_prompt_and_one_result_line(self):
        for typed, line in self.answers:
            with self.subTest(typed=typed):
                self.assertEqual(outcome(run(typed)), answered(line))

    def test_arguments_and_environment_change_nothing(self):
        env = dict(os.environ, LANG="de_DE.UTF-8", LC_ALL="ar_EG.UTF-8",
                   LC_NUMERIC="fr_FR.UTF-8", POSIXLY_CORRECT="1")
        for arguments in ([], ["--help"], ["9", "8", "7"], ["-"]):
            with self.subTest(arguments=arguments):
                self.assertEqual(outcome(run(b"4, -7, 12\n", arguments, env)),
                                 answered("-7, 12"))

    def test_reads_a_number_of_millions_of_digits(self):
        digits = b"-" + b"7" * (8 << 20) + b", " + b"0" * (8 << 20) + b"5, 6\n"
        self.assertEqual(outcome(run(digits)), answered("-2147483648, 6"))

    @posix_only
    def test_memory_stays_flat_however_long_the_input(self):
        # The peak that the kernel reports for a child includes this
        # process's own at the fork, some megabytes. All inputs are written
        # before the first run, so that it is the same for every run, and far
        # below the 64 MiB that buffering the long inputs would show.
        def input_file(*pieces):
            stdin = tempfile.TemporaryFile()
            self.addCleanup(stdin.close)
            for piece, mebibytes in pieces:
                for _ in range(mebibytes):
                    stdin.write(piece * ((1 << 20) // len(piece)))
            return stdin

        def peak_kib(stdin):
            stdin.seek(0)
            process = subprocess.Popen(COMMAND, stdin=stdin, stdout=subprocess.DEVNULL)
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)
            self.assertEqual(process.returncode, 0)
            return usage.ru_maxrss

        one_line = input_file((b"1, 2, 3\n", 1))
        white_space = input_file((b" \t\r\n", 64), (b"1, 2, 3\n", 1))
        digits = input_file((b"1", 64), (b", 2, 3\n", 1))
        baseline = peak_kib(one_line)
        for name, stdin in (("white space", white_space), ("digits", digits)):
            with self.subTest(name):
                self.assertLess(peak_kib(stdin) - baseline, 1024)


class Output:
    """What a program writes to a descriptor, read as it comes."""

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


class Waiting(unittest.TestCase):
    """What a program at the other end of the pipes sees, and when."""

    def setUp(self):
        self.session = Session()
        self.addCleanup(self._end)

    def _end(self):
        if self.session.process.poll() is None:
            self.session.process.kill()
        self.session.finish()

    def test_prompt_arrives_before_any_input(self):
        self.assertEqual(self.session.read_until(PROMPT), PROMPT)
        self.assertIsNone(self.session.process.poll())

    def test_waits_after_a_line_that_ends_in_a_comma(self):
        self.assertEqual(self.session.read_until(PROMPT), PROMPT)
        for line in (b"9,\n", b"5,\n"):
            self.session.type(line)
            self.assertEqual(self.session.output_after(0.3), PROMPT)
            self.assertIsNone(self.session.process.poll())
        self.session.type(b"7\n")
        expected = PROMPT + result("5, 9")
        self.assertEqual(self.session.read_until(expected), expected)

    def test_answers_when_the_third_number_ends_while_input_stays_open(self):
        self.assertEqual(self.session.read_until(PROMPT), PROMPT)
        self.session.type(b"3, 1, 2")
        self.assertEqual(self.session.output_after(0.3), PROMPT)
        self.session.type(b" ")
        expected = PROMPT + result("1, 3")
        self.assertEqual(self.session.read_until(expected), expected)
        self.assertEqual(self.session.process.wait(DEADLINE), 0)
        self.assertEqual(self.session.finish(), (0, b""))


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
        # Each row: the file, the result line, and what stays after it.
        for held, line, rest in ((b"1, 2, 3 and the rest\nnext line\n", "1, 3",
                                  b" and the rest\nnext line\n"),
                                 (b"1, 2, 3\n", "1, 3", b"\n"),
                                 (b"-2147483648\n", "-2147483648, -2147483648", b"\n"),
                                 (b"1, 2, 3", "1, 3", b"")):
            with self.subTest(held=held), tempfile.TemporaryFile() as shared:
                shared.write(held)
                shared.seek(0)
                self.assertEqual(outcome(run(shared)) + (shared.read(),),
                                 answered(line) + (rest,))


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
        folder = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, folder)
        path = os.path.join(folder, "fifo")
        os.mkfifo(path)
        self.addCleanup(os.unlink, path)
        # Opened for reading first, without waiting for a writer.
        reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        writer = os.open(path, os.O_WRONLY)
        os.write(writer, self.TYPED)
        os.close(writer)
        os.set_blocking(reader, True)
        return reader

    def socket(self):
        import socket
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

    @posix_only
    def test_the_rest_is_left_for_the_next_reader(self):
        for kind, kept in ((self.pipe, PIPES_PEEKED), (self.fifo, PIPES_PEEKED),
                           (self.socket, True), (self.regular_file, True)):
            with self.subTest(kind.__name__):
                stdin = kind()
                try:
                    self.assertEqual(self.then_cat(stdin),
                                     PROMPT + result("1, 3") + (self.REST if kept else b""))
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

    @posix_only
    def test_a_pipe_is_read_as_it_comes_when_no_descriptor_is_left(self):
        # The dynamic loader needs one descriptor at start-up; peeking into
        # the input needs three: a pipe of the program's own and /dev/null.
        # What the program read, cat does not get.
        for limit in (4, 5):
            with self.subTest(limit=limit):
                finished = subprocess.run(
                    ["sh", "-c", f'ulimit -n {limit} && {{ "$@"; cat; }}', "sh"] + COMMAND,
                    input=self.TYPED, capture_output=True, timeout=DEADLINE)
                self.assertEqual(outcome(finished), answered("1, 3"))

    @posix_only
    def test_a_pipe_is_read_as_it_comes_where_tee_is_missing(self):
        if not FAULTS:
            self.skipTest("needs the library that takes tee away")
        for typed, line in ((self.TYPED, "1, 3"),
                            (b"9,\n5,\n" + b" " * (1 << 20) + b"7 rest\n", "5, 9")):
            with self.subTest(typed=typed[:20]):
                self.assertEqual(outcome(run(typed, env=with_fault("no_tee"))), answered(line))

    def test_long_white_space_through_a_pipe(self):
        typed = b" \t\r\n" * (16 << 20) + b"4, -7, 12\n"
        self.assertEqual(outcome(run(typed)), answered("-7, 12"))


def start_at_terminal(test, blocking=True):
    """Starts the program with a pseudo-terminal as its standard input and
    output; returns it, the terminal's secondary end (for the caller to
    close) and what its main end shows."""
    import pty  # POSIX only: the console under wine is reached through one too

    main, secondary = pty.openpty()
    os.set_blocking(secondary, blocking)
    process = subprocess.Popen(COMMAND, stdin=secondary, stdout=secondary,
                               stderr=subprocess.PIPE, close_fds=True)
    test.addCleanup(os.close, main)
    test.addCleanup(process.stderr.close)
    return process, secondary, Output(main)


class NonBlocking(unittest.TestCase):
    """Descriptors that a parent left non-blocking: the program waits as on
    blocking ones, and leaves their flags as it found them."""

    @posix_only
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

    @posix_only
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

    @posix_only
    def test_output_pipe_that_is_full_when_the_program_starts(self):
        self.full_output_pipe(blocking=False)

    @posix_only
    def test_full_output_pipe_while_signals_interrupt(self):
        if not FAULTS:
            self.skipTest("needs the library that makes the system misbehave")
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

    @posix_only
    def test_output_stops_at_the_limit_and_the_input_keeps_its_rest(self):
        import resource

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


def without_console_controls(screen):
    """The text that a console shows: its control sequences taken out, a
    move of the cursor to the right as the blanks it passes over, and CR LF
    as LF."""
    import re
    screen = re.sub(rb"\x1b\[(\d*)C", lambda move: b" " * int(move.group(1) or 1), screen)
    screen = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", b"", screen)
    return re.sub(rb"\r+\n", b"\n", screen)


class Terminal(unittest.TestCase):
    """A person typing at a terminal, or at a Windows console through one."""

    def finish(self, process):
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stderr.read(), b"")

    @posix_only
    def test_prompt_then_the_typed_line_then_the_answer(self):
        process, secondary, screen = start_at_terminal(self)
        os.close(secondary)
        self.assertEqual(screen.read_until(PROMPT), PROMPT)
        os.write(screen.descriptor, b"4, -7, 12\n")
        # The terminal echoes the line where the cursor stood, after the
        # prompt's blank, then the answer starts on the next line.
        expected = PROMPT + b"4, -7, 12\r\n-7, 12\r\n"
        self.assertEqual(screen.read_until(expected), expected)
        self.finish(process)

    @posix_only
    def test_the_rest_of_the_typed_line_never_reaches_the_shell(self):
        # Typed ahead: the program's line, and the next one.
        process, secondary, screen = start_at_terminal(self)
        self.addCleanup(os.close, secondary)
        self.assertEqual(screen.read_until(PROMPT), PROMPT)
        os.write(screen.descriptor, b"1, 2, 3 rm x\nnext\n")
        self.finish(process)
        os.set_blocking(secondary, False)
        self.assertEqual(os.read(secondary, 100), b"next\n")

    @posix_only
    def test_a_terminal_that_hangs_up_in_the_middle_of_a_number(self):
        # "5, -" handed over without a line break (^D), then the terminal
        # is gone: the end of input.
        import pty
        main, secondary = pty.openpty()
        process = subprocess.Popen(COMMAND, stdin=secondary, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        os.close(secondary)
        output = Output(process.stdout.fileno())
        expected = PROMPT + result("5, 5")
        with process:
            output.read_until(PROMPT)
            os.write(main, b"5, -\x04")
            self.assertEqual(output.stays(PROMPT, PAUSE), PROMPT)
            os.close(main)
            self.assertEqual((output.read_until(expected), process.wait(DEADLINE),
                              process.stderr.read()), (expected, 0, b""))

    @posix_only
    def test_a_raw_terminal_keeps_what_was_typed_after_the_reading(self):
        # Without line editing, the terminal hands over what is typed as it
        # comes: nothing beyond what was read is consumed.
        import tty
        process, secondary, screen = start_at_terminal(self)
        self.addCleanup(os.close, secondary)
        tty.setraw(secondary)
        self.assertEqual(screen.read_until(PROMPT), PROMPT)
        os.write(screen.descriptor, b"1, 2, 3 ")
        expected = PROMPT + result("1, 3")
        self.assertEqual(screen.read_until(expected), expected)
        self.finish(process)
        os.write(screen.descriptor, b"rest\n")
        self.assertEqual(Output(secondary).read_until(b"rest\n"), b"rest\n")

    def test_windows_console_consumes_a_line_longer_than_the_buffer(self):
        # At cmd's prompt, the program's line runs on past its buffer and
        # ends in a command: none of it may reach cmd once the program ends.
        # (echo PWN^ED shows PWNED only when cmd runs it.)
        if not WINDOWS:
            self.skipTest("the Windows console")
        import pty
        import termios
        main, secondary = pty.openpty()
        # Enter as the console knows it: a carriage return, not a line feed.
        attributes = termios.tcgetattr(secondary)
        attributes[0] &= ~termios.ICRNL
        termios.tcsetattr(secondary, termios.TCSANOW, attributes)
        process = subprocess.Popen(COMMAND[:-1] + ["cmd"], stdin=secondary, stdout=secondary,
                                   stderr=subprocess.PIPE, close_fds=True)
        os.close(secondary)
        self.addCleanup(os.close, main)
        screen = Output(main)
        with process:
            program = "Z:" + os.path.abspath(COMMAND[-1]).replace("/", "\\")
            screen.wait_for(lambda seen: b">" in without_console_controls(seen))
            os.write(main, program.encode() + b"\r")
            screen.wait_for(lambda seen: PROMPT.rstrip() in without_console_controls(seen))
            line = b"1, 2, 3" + b" " * 70000 + b"echo PWN^ED\r"
            for start in range(0, len(line), 1024):
                os.write(main, line[start:start + 1024])
                screen.output_after(0.002)  # the console's echo
            screen.wait_for(lambda seen: b"1, 3" in without_console_controls(seen))
            os.write(main, b"echo done\r")
            screen.wait_for(lambda seen: b"\ndone" in without_console_controls(seen))
            os.write(main, b"exit\r")
            self.finish(process)
        shown = without_console_controls(screen.output_after(0.3))
        self.assertIn(b"\n1, 3\n", shown)
        self.assertNotIn(b"PWNED", shown)

    def test_windows_console_shows_the_prompt_then_the_answer(self):
        if not WINDOWS:
            self.skipTest("the Windows console")
        process, secondary, screen = start_at_terminal(self)
        os.close(secondary)
        screen.wait_for(lambda seen: PROMPT.rstrip() in without_console_controls(seen))
        self.assertEqual(without_console_controls(screen.output_after(0.3)), PROMPT)
        os.write(screen.descriptor, b"4, -7, 12\r")
        self.finish(process)
        self.assertEqual(without_console_controls(screen.output_after(0.3)),
                         PROMPT + b"4, -7, 12\n-7, 12\n")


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


def feed(kind, pieces, expected, env=None):
    """Runs the program on standard input of `kind` (a pipe, a non-blocking
    pipe or a socket), writes each piece after a pause, then ends the input.
    Returns the outcome, and what then stays in the stream. Stops writing as
    soon as the output is no longer a start of `expected`."""
    import socket
    if kind == "socket":
        ours, theirs = socket.socketpair()
        stdin = theirs.fileno()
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
            end()
            seen = output.read_until(expected)
            status = process.wait(DEADLINE)
            errors = process.stderr.read()
        os.set_blocking(stdin, True)
        rest = b""
        while chunk := os.read(stdin, 4096):
            rest += chunk
        return seen, status, errors, rest
    finally:
        if kind == "socket":
            theirs.close()
        else:
            os.close(stdin)


def launch(options, pieces):
    """Runs the program through the Windows launcher with `options` and the
    pieces to write; returns the outcome and what stayed in the pipe."""
    finished = subprocess.run(COMMAND[:-1] + [LAUNCHER] + options + [COMMAND[-1]] + pieces,
                              capture_output=True, timeout=DEADLINE)
    report = dict(line.split(" ", 1) if " " in line else (line, "")
                  for line in finished.stdout.decode().splitlines())
    if finished.returncode != 0 or "status" not in report:
        return finished.stdout, finished.returncode, finished.stderr, b""
    return (bytes.fromhex(report["output"]), int(report["status"]),
            bytes.fromhex(report["errors"]), bytes.fromhex(report["rest"]))


class Pieces(unittest.TestCase):
    """Input typed or sent in pieces, through each kind of stream that a
    parent may hand over: the same answer, and the rest left where the
    stream can be peeked into."""

    def check(self, kinds, env=None, pipes_peeked=True):
        for kind in kinds:
            for pieces, line, rest in PIECES:
                with self.subTest(kind=kind, pieces=pieces):
                    peeked = kind == "socket" or (PIPES_PEEKED and pipes_peeked)
                    self.assertEqual(feed(kind, pieces, PROMPT + result(line), env),
                                     answered(line) + (rest if peeked else b"",))

    def need_faults(self):
        if WINDOWS or not FAULTS:
            self.skipTest("needs the library that makes the system misbehave")

    @posix_only
    def test_through_each_kind_of_stream(self):
        self.check(("pipe", "non-blocking pipe", "socket"))

    def test_interrupted_by_a_signal_while_waiting(self):
        self.need_faults()
        self.check(("pipe", "non-blocking pipe", "socket"), with_fault("interrupted"))

    def test_one_byte_at_a_time(self):
        # (A pipe read as it comes would keep what follows the last byte
        # read: only a peeked pipe is checked.)
        self.need_faults()
        self.check(("pipe", "socket") if PIPES_PEEKED else ("socket",), with_fault("one_byte"))

    def test_a_look_that_finds_the_pipe_emptied_by_another_reader(self):
        self.need_faults()
        self.check(("pipe", "non-blocking pipe"), with_fault("emptied"))

    def test_where_tee_is_missing(self):
        self.need_faults()
        self.check(("pipe", "non-blocking pipe"), with_fault("no_tee"), pipes_peeked=False)

    def test_a_take_that_fails_ends_the_reading(self):
        # "1, 2, " has been peeked at and used, but cannot be taken: the
        # answer is that of what was read, nothing else is taken, and the
        # program ends.
        self.need_faults()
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
        self.need_faults()
        for kind in ("pipe", "socket") if PIPES_PEEKED else ("socket",):
            with self.subTest(kind=kind):
                self.assertEqual(feed(kind, ["1, 2, ", "3 rest\n"], PROMPT + result("1, 3"),
                                      with_fault("stolen")),
                                 answered("1, 3") + (b"",))

    def test_through_a_windows_pipe(self):
        # A pipe that waits, one in PIPE_NOWAIT mode that answers "no data"
        # at once, and one in message mode.
        if not LAUNCHER:
            self.skipTest("needs the Windows pipe launcher")
        for options in ([], ["--nowait-input"], ["--message"]):
            for pieces, line, rest in PIECES:
                with self.subTest(options=options, pieces=pieces):
                    self.assertEqual(launch(options, pieces), answered(line) + (rest,))

    def test_a_windows_message_longer_than_the_buffer(self):
        if not LAUNCHER:
            self.skipTest("needs the Windows pipe launcher")
        for options in (["--message"], ["--message", "--nowait-input"]):
            with self.subTest(options=options):
                self.assertEqual(launch(options + ["--blanks", "70000"], ["1, 2, 3 rest", "next"]),
                                 answered("1, 3") + (b" restnext",))

    def test_a_full_windows_nowait_output_pipe(self):
        if not LAUNCHER:
            self.skipTest("needs the Windows pipe launcher")
        self.assertEqual(launch(["--full-output"], ["4, -7, 12\n"]),
                         answered("-7, 12") + (b"\n",))


class HostileStreams(unittest.TestCase):
    """Streams that a careless or hostile parent may hand over."""

    @posix_only
    def test_a_second_reader_of_the_pipe_is_no_end_of_input(self):
        import threading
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

    @posix_only
    def test_a_socket_that_its_parent_has_peeked_into(self):
        import socket
        peek_offset = getattr(socket, "SO_PEEK_OFF", 42)
        ours, theirs = socket.socketpair()
        with ours, theirs:
            ours.sendall(b"10, 20, 30\n")
            theirs.setsockopt(socket.SOL_SOCKET, peek_offset, 0)
            self.assertEqual(theirs.recv(4, socket.MSG_PEEK), b"10, ")
            self.assertEqual(outcome(run(theirs.fileno())), answered("10, 30"))

    @posix_only
    def test_a_small_stack(self):
        finished = subprocess.run(["sh", "-c", 'ulimit -s 32 && exec "$@"', "sh"] + COMMAND,
                                  input=b"1, 2, 3\n", capture_output=True, timeout=DEADLINE)
        self.assertEqual(outcome(finished), answered("1, 3"))

    @posix_only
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

    @posix_only
    def test_message_sockets(self):
        import socket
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

    @posix_only
    def test_a_pipe_in_packet_mode(self):
        # Each write is cut into packets of at most a page, and a read takes
        # at most one; peeking and taking keep the rest of a packet.
        import threading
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


def main():
    global COMMAND, WINDOWS, LAUNCHER, FAULTS, PIPES_PEEKED, QEMU
    if "--" not in sys.argv:
        sys.exit(__doc__)
    split = sys.argv.index("--")
    COMMAND = sys.argv[split + 1:]
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--pipe-launcher")
    parser.add_argument("--faults")
    parser.add_argument("--pipes-read-as-they-come", action="store_true")
    parser.add_argument("--qemu", action="store_true")
    ours, theirs = parser.parse_known_args(sys.argv[1:split])
    WINDOWS, LAUNCHER, FAULTS = ours.windows, ours.pipe_launcher, ours.faults
    PIPES_PEEKED = not ours.pipes_read_as_they_come
    QEMU = ours.qemu
    unittest.main(argv=[sys.argv[0]] + theirs, verbosity=2)


if __name__ == "__main__":
    main()
