# SPDX-License-Identifier: MIT
"""A wine prefix of a test's own, as the installer's and the PATH tool's
tests use it: its environment, its commands, and registry values read and
written exactly, through the tests' helper registry_value.exe."""

import os
import shutil
import subprocess
from pathlib import Path


class Failure(Exception):
    """A check of a case that did not hold, with what was seen."""


def add_arguments(parser):
    """The arguments that each test's command line ends in:
    TOOLS PREFIX [WINE [WINESERVER]]."""
    parser.add_argument("tools", type=Path)
    parser.add_argument("prefix", type=Path)
    parser.add_argument("wine", nargs="?", default="wine")
    parser.add_argument("wineserver", nargs="?", default="wineserver")


class Prefix:
    @classmethod
    def anew(cls, options):
        """The prefix that the options of add_arguments name, made anew."""
        shutil.rmtree(options.prefix, ignore_errors=True)
        options.prefix.mkdir(parents=True)
        return cls(options.prefix, options.wine, options.wineserver, options.tools.resolve())

    def __init__(self, folder, wine, wineserver, tools):
        self.folder = folder
        self.wine = wine
        self.wineserver = wineserver
        self.tools = tools
        # No Mono or Gecko to offer to install: nothing here needs them.
        self.environment = dict(os.environ, WINEPREFIX=str(folder), WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree,mshtml=")

    def run(self, *command, status=None):
        """Runs a command under wine and gives its result; with status, any
        other exit status fails with what the command wrote."""
        result = subprocess.run([self.wine, *command], env=self.environment, capture_output=True)
        if status is not None and result.returncode != status:
            raise Failure(f"{' '.join(command)}: exit status {result.returncode}, "
                          f"not {status}; standard output {result.stdout!r}, "
                          f"standard error {result.stderr!r}")
        return result

    def start_server(self):
        """Starts one server for all of a test's commands, kept up between
        them. It and the prefix's services, which the first command starts,
        get no pipe of ours, which they would outlive."""
        for command in ([self.wineserver, "-p30"], [self.wine, "cmd", "/c", "exit"]):
            subprocess.run(command, env=self.environment, check=True, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def settle(self):
        """Waits until every program in the prefix has ended and the
        registry is on disk."""
        subprocess.run([self.wineserver, "-w"], env=self.environment, check=True)

    def stop(self):
        subprocess.run([self.wineserver, "-k"], env=self.environment)

    def registry_tool(self, *arguments):
        """Runs registry_value.exe with the arguments. Under a loaded
        machine wine now and then fails to start a program, which then
        ends with 1 having written nothing, where the tool itself always
        says why it fails: that start alone is tried once more."""
        command = (str(self.tools / "registry_value.exe"), *arguments)
        result = self.run(*command, status=None)
        if result.returncode == 1 and not result.stdout and not result.stderr:
            result = self.run(*command, status=None)
        if result.returncode != 0:
            raise Failure(f"registry_value {' '.join(arguments)}: exit status "
                          f"{result.returncode}; standard output {result.stdout!r}, "
                          f"standard error {result.stderr!r}")
        return result

    def registry_value(self, root, key, name):
        """A registry value exactly, as (type, bytes), or None where there
        is none."""
        text = self.registry_tool(root, key, name).stdout.decode().strip()
        if text == "absent":
            return None
        kind, data = text.split(" ")
        return int(kind), bytes.fromhex("" if data == "-" else data)

    def set_registry_value(self, root, key, name, kind, data):
        self.registry_tool(root, key, name, str(kind), data.hex() or "-")
