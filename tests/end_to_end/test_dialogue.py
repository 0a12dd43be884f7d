# SPDX-License-Identifier: MIT
"""The dialogue: the prompt, one result line, and when each arrives."""

import os
import subprocess
import tempfile
import unittest

from .harness import COMMAND, DEADLINE, PROMPT, WINDOWS, Session, answered, outcome, result, run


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

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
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
