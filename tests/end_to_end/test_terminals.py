# SPDX-License-Identifier: MIT
"""Terminals and consoles: a person typing at a terminal, or at a Windows
console through one."""

import os
import pty
import subprocess
import termios
import tty
import unittest

from .harness import (BUFFER_SIZE, COMMAND, DEADLINE, LAUNCHER, PAUSE, PROMPT, WINDOWS, Output,
                      answered, launch, result, start_at_terminal, without_console_controls)


class Terminal(unittest.TestCase):
    """A person typing at a terminal, or at a Windows console through one."""

    def finish(self, process):
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stderr.read(), b"")

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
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

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_the_rest_of_the_typed_line_never_reaches_the_shell(self):
        # Typed ahead: the program's line, and the next one.
        process, secondary, screen = start_at_terminal(self)
        self.addCleanup(os.close, secondary)
        self.assertEqual(screen.read_until(PROMPT), PROMPT)
        os.write(screen.descriptor, b"1, 2, 3 rm x\nnext\n")
        self.finish(process)
        os.set_blocking(secondary, False)
        self.assertEqual(os.read(secondary, 100), b"next\n")

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_terminal_that_hangs_up_in_the_middle_of_a_number(self):
        # "5, -" handed over without a line break (^D), then the terminal
        # is gone: the end of input.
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

    @unittest.skipIf(WINDOWS, "needs a POSIX system")
    def test_a_raw_terminal_keeps_what_was_typed_after_the_reading(self):
        # Without line editing, the terminal hands over what is typed as it
        # comes: nothing beyond what was read is consumed.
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

    @unittest.skipIf(not WINDOWS, "the Windows console")
    def test_windows_console_consumes_a_line_longer_than_the_buffer(self):
        # At cmd's prompt, the program's line runs on past two buffers and
        # ends in a command: none of it may reach cmd once the program ends.
        # (echo PWN^ED shows PWNED only when cmd runs it.)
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
            line = b"1, 2, 3" + b" " * (BUFFER_SIZE * 5 // 2) + b"echo PWN^ED\r"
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

    @unittest.skipIf(not WINDOWS, "the Windows console")
    def test_windows_console_shows_the_prompt_then_the_answer(self):
        process, secondary, screen = start_at_terminal(self)
        os.close(secondary)
        screen.wait_for(lambda seen: PROMPT.rstrip() in without_console_controls(seen))
        self.assertEqual(without_console_controls(screen.output_after(0.3)), PROMPT)
        os.write(screen.descriptor, b"4, -7, 12\r")
        self.finish(process)
        self.assertEqual(without_console_controls(screen.output_after(0.3)),
                         PROMPT + b"4, -7, 12\n-7, 12\n")

    @unittest.skipIf(not LAUNCHER, "needs the Windows pipe launcher")
    def test_a_raw_windows_console_is_not_waited_on_for_a_line_break(self):
        # Line input off: the console hands over what is typed as it comes,
        # and no line break ever comes. (The launcher's console is wine's,
        # at a terminal.)
        main, secondary = pty.openpty()
        self.addCleanup(os.close, main)
        try:
            self.assertEqual(launch(["--raw-console"], ["1, 2, ", "3 "], stdin=secondary),
                             answered("1, 3") + (b"",))
        finally:
            os.close(secondary)
