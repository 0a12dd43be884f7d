#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The installer's PATH tool on its own, under wine, in a prefix of its own:
each row of the table starts from a Path value, exactly as stored, runs the
tool and what a user does in between, and checks the exit status of each
step and the value, byte for byte, at the end.

    path_entry_test.py PATH_ENTRY [--template TEMPLATE] TOOLS PREFIX [WINE [WINESERVER]]

TOOLS is the folder of registry_value.exe; TEMPLATE a prefix that wine.py
made, for PREFIX to start as a copy of.
"""

import argparse
import shutil
import subprocess
import sys
from pathlib import PureWindowsPath

from wine import Failure, Prefix, add_arguments

MACHINE = r"SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
USER = "Environment"
ROOTS = {"machine": ("HKLM", MACHINE), "user": ("HKCU", USER)}
RECORD = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\extremes"
FOLDER = r"C:\Program Files\extremes\bin"
USAGE = "usage: path_entry add|remove machine|user FOLDER RECORD\n"
CHANGED, UNCHANGED, FAILED = 0, 1, 2

# A Windows installation's own PATH, with an entry that ends in a backslash.
REAL = (r"%SystemRoot%\system32;%SystemRoot%;%SystemRoot%\System32\Wbem;"
        r"%SYSTEMROOT%\System32\WindowsPowerShell\v1.0\;%SYSTEMROOT%\System32\OpenSSH\\")
SZ, EXPAND_SZ, DWORD = 1, 2, 4

# The most characters that Windows gives an environment variable, and the
# longest PATH that the folder still goes on.
LONGEST_VARIABLE = 32767
ROOM_FOR_FOLDER = LONGEST_VARIABLE - len(";" + FOLDER)


def tools_path(length):
    """A PATH of many tools' folders, exactly length characters long."""
    tools = ";".join(rf"C:\Tools\{number:05}" for number in range(length // 15))
    return tools + "x" * (length - len(tools))


def expand(string):
    """A REG_EXPAND_SZ value as stored: the string as it stands, nulls and
    all."""
    return EXPAND_SZ, string


def add(status=CHANGED, scope="machine", folder=FOLDER):
    return ("add", scope, folder, RECORD), status


def remove(status=CHANGED, scope="machine", folder=FOLDER):
    return ("remove", scope, folder, RECORD), status


def user_sets(value):
    """The user changes Path in between."""
    return "set", value


def no_record():
    """An install by an earlier version, which kept no record."""
    return "forget", None


def nothing_recorded():
    """A check that no record of an added entry was left."""
    return "recorded", False


# (what a person sees, the scope, the value at the start or None for none,
# the steps with the exit status of each, the value at the end)
ROWS = [
    ("a Windows installation's PATH: the folder appended, then taken out again",
     "machine", expand(REAL + "\0"),
     [add(), remove()], expand(REAL + "\0")),
    ("after an entry ending in a backslash, the folder comes after it",
     "machine", expand(REAL + "\0"), [add()], expand(REAL + ";" + FOLDER + "\0")),
    ("the folder there already in another spelling: nothing to do", "machine",
     expand(r"c:\program files\extremes\bin\;%SystemRoot%" + "\0"), [add(UNCHANGED)],
     expand(r"c:\program files\extremes\bin\;%SystemRoot%" + "\0")),
    ("a folder that differs in its last letter is another folder", "machine",
     expand(r"C:\Program Files\extremes\bim" + "\0"), [add()],
     expand(r"C:\Program Files\extremes\bim;" + FOLDER + "\0")),
    ("a PATH ending in a separator keeps it", "machine", expand("A;B;\0"),
     [add(), user_sets(expand(f"A;B;{FOLDER};\0")), remove()], expand("A;B;\0")),
    ("a PATH ending in a separator: the user's own later entry spelt the same stays",
     "machine", expand("A;B;\0"),
     [add(), user_sets(expand(f"A;B;{FOLDER};C;{FOLDER};\0")), remove()],
     expand(f"A;B;C;{FOLDER};\0")),
    ("an empty machine value is given back empty, not deleted", "machine", expand("\0"),
     [add(), remove()], expand("\0")),
    ("an empty user value of REG_SZ is given back as it was", "user", (SZ, "\0"),
     [add(scope="user"), remove(scope="user")], (SZ, "\0")),
    ("no value: the one that add made is deleted again", "machine", None,
     [add(), remove()], None),
    ("no value: add makes one as Windows would, the folder alone", "machine", None,
     [add()], expand(FOLDER + "\0")),
    ("no value: the user's own later entry spelt the same stays", "machine", None,
     [add(), user_sets(expand(f"{FOLDER};C;{FOLDER}\0")), remove()], expand(f"C;{FOLDER}\0")),
    ("no value and nothing to remove: nothing to do, and no failure", "machine", None,
     [no_record(), remove(UNCHANGED)], None),
    ("two terminating nulls stay two", "machine", expand("A;B\0\0"),
     [add(), remove()], expand("A;B\0\0")),
    ("two terminating nulls: the folder goes before both", "machine", expand("A;B\0\0"),
     [add()], expand(f"A;B;{FOLDER}\0\0")),
    ("the folder there already through a variable, and not first: nothing to do", "machine",
     expand(r"%SystemRoot%;%ProgramFiles%\extremes\bin" + "\0"), [add(UNCHANGED)],
     expand(r"%SystemRoot%;%ProgramFiles%\extremes\bin" + "\0")),
    ("the user's own later entry in another spelling stays", "machine", expand("A\0"),
     [add(), user_sets(expand(f"A;{FOLDER};{FOLDER}\\\0")), remove()],
     expand(f"A;{FOLDER}\\\0")),
    ("the user's own later entry spelt the same, after one of theirs, stays", "machine",
     expand("A\0"), [add(), user_sets(expand(f"A;{FOLDER};B;{FOLDER}\0")), remove()],
     expand(f"A;B;{FOLDER}\0")),
    ("the user's own entry put first, spelt the same, stays; the installer's goes", "machine",
     expand("A\0"), [add(), user_sets(expand(f"{FOLDER};A;{FOLDER}\0")), remove()],
     expand(f"{FOLDER};A\0")),
    ("the installer's entry first: no separator left before the rest", "machine", None,
     [add(), user_sets(expand(f"{FOLDER};C:\\Later\0")), remove()], expand("C:\\Later\0")),
    ("entries before it taken out since: the one spelt as added goes", "machine",
     expand("A;B\0"), [add(), user_sets(expand(f"B;{FOLDER}\0")), remove()], expand("B\0")),
    ("without a record, the last entry spelt as the folder goes", "machine",
     expand(f"{FOLDER};A;{FOLDER}\0"), [no_record(), remove()], expand(f"{FOLDER};A\0")),
    ("a value that is not text is left alone, and nothing recorded", "machine",
     (DWORD, "\x07\0"), [add(FAILED), nothing_recorded()], (DWORD, "\x07\0")),
    ("a value of half a character more is no text either", "machine",
     (EXPAND_SZ, "A;B\0".encode("utf-16-le") + b"\x07"), [add(FAILED), nothing_recorded()],
     (EXPAND_SZ, "A;B\0".encode("utf-16-le") + b"\x07")),
    ("removed in another spelling than the add's: the entry added goes", "user",
     expand("A\0"), [add(scope="user", folder=r"C:\Demo\Bin"),
                     remove(scope="user", folder="c:\\demo\\bin\\")], expand("A\0")),
    ("a PATH that the folder takes to the longest variable: the folder goes on", "machine",
     expand(tools_path(ROOM_FOR_FOLDER) + "\0"), [add()],
     expand(f"{tools_path(ROOM_FOR_FOLDER)};{FOLDER}\0")),
    ("a PATH that the folder would take past the longest variable is left alone", "machine",
     expand(tools_path(ROOM_FOR_FOLDER + 1) + "\0"), [add(FAILED), nothing_recorded()],
     expand(tools_path(ROOM_FOR_FOLDER + 1) + "\0")),
]


def short_name_rows(short):
    """The rows about the folder's short (8.3) name, which wine makes up
    for each prefix."""
    return [
        ("the folder there already by its short name: nothing to do", "machine",
         expand(f"A;{short}\0"), [add(UNCHANGED)], expand(f"A;{short}\0")),
        ("the folder given by its short name, there already by its long one", "machine",
         expand(f"A;{FOLDER}\\\0"), [add(UNCHANGED, folder=short)], expand(f"A;{FOLDER}\\\0")),
    ]


# Command lines that the tool refuses with its usage message, changing nothing.
USAGE_ROWS = [
    ("no arguments", ()),
    ("no record", ("add", "machine", FOLDER)),
    ("a verb it does not know", ("put", "machine", FOLDER, RECORD)),
    ("a scope it does not know", ("add", "system", FOLDER, RECORD)),
    ("an empty folder", ("add", "machine", "", RECORD)),
    ("a folder with a separator in it", ("add", "machine", r"C:\a;C:\b", RECORD)),
    ("an empty record", ("add", "machine", FOLDER, "")),
]


# A hung tool would wait for ever: a row fails once it has waited this long.
TIMEOUT = 60


class Wine(Prefix):
    def value(self, scope):
        """The Path value of the scope as (type, string), or (type, bytes)
        where its bytes are no whole number of characters; or None."""
        value = self.registry_value(*ROOTS[scope], "Path")
        if value and len(value[1]) % 2 == 0:
            return value[0], value[1].decode("utf-16-le")
        return value

    def set_value(self, scope, value):
        root, key = ROOTS[scope]
        if value is None:
            self.run("reg", "delete", rf"{root}\{key}", "/v", "Path", "/f")
            return
        kind, data = value
        if isinstance(data, str):
            data = data.encode("utf-16-le")
        self.set_registry_value(root, key, "Path", kind, data)

    def recorded(self, scope):
        return self.registry_value(ROOTS[scope][0], RECORD, "PathEntry") is not None

    def forget(self):
        for root in ("HKLM", "HKCU"):
            self.run("reg", "delete", rf"{root}\{RECORD}", "/f")


def run_row(wine, path_entry, scope, start, steps, end):
    wine.forget()
    wine.set_value(scope, start)
    for step, expected in steps:
        if step == "set":
            wine.set_value(scope, expected)
        elif step == "forget":
            wine.forget()
        elif step == "recorded":
            if wine.recorded(scope) != expected:
                raise Failure(f"a record is {'not ' if expected else ''}there")
        else:
            try:
                result = subprocess.run([wine.wine, path_entry, *step], env=wine.environment,
                                        capture_output=True, timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                raise Failure(f"{' '.join(step)}: no end after {TIMEOUT} s")
            if result.returncode != expected:
                raise Failure(f"{' '.join(step)}: exit status {result.returncode}, not "
                              f"{expected}; {result.stderr!r}")
            # A failure is told once, where it happened, and a success not at all.
            if len(result.stderr.splitlines()) != (expected == FAILED):
                raise Failure(f"{' '.join(step)}: standard error {result.stderr!r}")
    if wine.value(scope) != end:
        raise Failure(f"Path is {wine.value(scope)!r}, not {end!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("path_entry")
    add_arguments(parser)
    options = parser.parse_args()
    wine = Wine.anew(options)
    failures = []
    try:
        wine.start_server()
        # The folder, for wine to give it a short name.
        (wine.folder / "drive_c" / PureWindowsPath(FOLDER).relative_to("C:\\").as_posix()).mkdir(
            parents=True)
        short = wine.short_name(FOLDER)
        if "~" not in short:
            sys.exit(f"{FOLDER} has no short name: {short}")
        rows = ROWS + short_name_rows(short)
        for description, scope, start, steps, end in rows:
            try:
                run_row(wine, options.path_entry, scope, start, steps, end)
            except Failure as failure:
                failures.append(f"{description}: {failure}")
        wine.set_value("machine", expand(REAL + "\0"))
        for description, arguments in USAGE_ROWS:
            result = wine.run(options.path_entry, *arguments)
            message = result.stderr.decode().replace("\r\n", "\n")
            if (result.returncode, message) != (FAILED, USAGE):
                failures.append(f"{description}: exit status {result.returncode}, "
                                f"{result.stderr!r}")
            if wine.value("machine") != expand(REAL + "\0"):
                failures.append(f"{description}: Path changed")
    finally:
        wine.stop()
    if failures:
        sys.exit("\n".join(failures))
    shutil.rmtree(options.prefix)
    print(f"path_entry: {len(rows) + len(USAGE_ROWS)} rows passed")


if __name__ == "__main__":
    main()
