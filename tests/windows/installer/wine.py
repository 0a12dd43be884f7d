# SPDX-License-Identifier: MIT
"""A wine prefix of a test's own, as the installer's and the PATH tool's
tests use it: its environment, its commands, and registry values read and
written exactly, through the tests' helper registry_value.exe (or reg import,
for data too long for its command line)."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path, PureWindowsPath


# The most bytes that registry_value.exe is given on its command line.
LONGEST_ON_COMMAND_LINE = 8192
ROOT_NAMES = {"HKLM": "HKEY_LOCAL_MACHINE", "HKCU": "HKEY_CURRENT_USER"}


class Failure(Exception):
    """A check of a case that did not hold, with what was seen."""


def add_arguments(parser):
    """The arguments that each test's command line ends in:
    [--template TEMPLATE] TOOLS PREFIX [WINE [WINESERVER]]."""
    parser.add_argument("--template", type=Path,
                        help="a prefix that this script made, which PREFIX starts as a copy of")
    parser.add_argument("tools", type=Path)
    parser.add_argument("prefix", type=Path)
    parser.add_argument("wine", nargs="?", default="wine")
    parser.add_argument("wineserver", nargs="?", default="wineserver")


def make_template():
    """Makes a prefix for the tests to copy, settled: wine takes seconds to
    set a prefix up, a copy a fraction of one.

        wine.py TEMPLATE [WINE [WINESERVER]]
    """
    template, wine, wineserver = (sys.argv[1:] + ["wine", "wineserver"])[:3]
    template = Path(template)
    # Made beside it and renamed at the end: no test copies half of one.
    making = template.with_name(template.name + ".new")
    shutil.rmtree(making, ignore_errors=True)
    making.mkdir(parents=True)
    prefix = Prefix(making, wine, wineserver, None)
    prefix.start_server()
    prefix.wait_ended()
    shutil.rmtree(template, ignore_errors=True)
    making.rename(template)


class Prefix:
    @classmethod
    def anew(cls, options):
        """The prefix that the options of add_arguments name, made anew:
        a copy of the template, or, without one, empty for wine to set up
        (fresh)."""
        shutil.rmtree(options.prefix, ignore_errors=True)
        prefix = cls(options.prefix, options.wine, options.wineserver, options.tools.resolve())
        if options.template:
            shutil.copytree(options.template, options.prefix, symlinks=True)
            prefix.fresh = False
        else:
            options.prefix.mkdir(parents=True)
        return prefix

    def __init__(self, folder, wine, wineserver, tools):
        self.folder = folder
        self.wine = wine
        self.wineserver = wineserver
        self.tools = tools
        self.keeper = None
        self.fresh = True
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
        """Starts the prefix's server, and its services with the first
        program, and keeps them up between the test's commands, which then
        start in milliseconds: a cmd of the prefix's own, waiting on a pipe
        of ours, holds them. The server ends as soon as the prefix's last
        program has (settle waits for that), and the services get no pipe
        that a command's output is read from, which they would hold open
        until then."""
        subprocess.run([self.wineserver, "-p0"], env=self.environment, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A start that wine refuses, as it now and then does on a loaded
        # machine, is tried once more.
        for _ in range(2):
            self.keeper = subprocess.Popen([self.wine, "cmd"], env=self.environment,
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=subprocess.DEVNULL)
            try:
                self.keeper.stdin.write(b"echo ready\r\n")
                self.keeper.stdin.flush()
            except BrokenPipeError:
                pass  # it has ended: its output says no more
            # Its answer follows cmd's banner and prompt.
            for line in self.keeper.stdout:
                if line == b"ready\r\n" or line.endswith(b">ready\r\n"):
                    return
            status = self.keeper.wait()
            self.end_keeper()
        raise Failure(f"wine cmd ended with {status} before it was ready")

    def end_keeper(self):
        if self.keeper is not None:
            self.keeper.stdin.close()
            self.keeper.wait()
            self.keeper.stdout.close()
            self.keeper = None

    def wait_ended(self):
        """Lets the server go, and waits until every program in the prefix
        has ended and the registry is on disk, as the server does once it
        ends with the last of them."""
        self.end_keeper()
        subprocess.run([self.wineserver, "-w"], env=self.environment, check=True)

    def settle(self):
        """Waits as wait_ended does, then starts the server again."""
        self.wait_ended()
        self.start_server()

    def stop(self):
        if self.keeper is not None:
            self.keeper.stdin.close()
        subprocess.run([self.wineserver, "-k"], env=self.environment)
        self.end_keeper()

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
        if len(data) <= LONGEST_ON_COMMAND_LINE:
            self.registry_tool(root, key, name, str(kind), data.hex() or "-")
            return
        # Longer data than a command line holds (32,767 characters) goes
        # through a file that reg imports, exactly as it stands there.
        rows = (",".join(f"{byte:02x}" for byte in data[at:at + 32])
                for at in range(0, len(data), 32))
        escaped = name.replace("\\", "\\\\").replace('"', '\\"')
        text = "\r\n".join([
            "Windows Registry Editor Version 5.00", "", f"[{ROOT_NAMES[root]}\\{key}]",
            f'"{escaped}"=hex({kind:x}):' + ",\\\r\n  ".join(rows), ""])
        file = self.folder / "drive_c" / "registry_value.reg"
        file.write_bytes(("\ufeff" + text).encode("utf-16-le"))
        self.run("reg", "import", r"C:\registry_value.reg", status=0)
        file.unlink()

    def short_name(self, path):
        """The short (8.3) name of an existing path, each of its parts as
        dir /x shows it: its short name, where it has one, before its long
        one."""
        path = PureWindowsPath(path)
        short = PureWindowsPath(path.anchor)
        for part in path.parts[1:]:
            listing = self.run("cmd", "/c", "dir", "/x", str(short), status=0).stdout.decode()
            found = re.search(rf"\s(\S*~\S*)\s+{re.escape(part)}\r?$", listing, re.I | re.M)
            short /= found[1] if found else part
        return str(short)


if __name__ == "__main__":
    make_template()
