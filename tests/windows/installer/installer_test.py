#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Installs the Windows installer silently into a wine prefix of its own, as
a script or a user would, checks what it leaves in the registry, in PATH and
on disk, runs the program by its bare name in a new cmd, and uninstalls it
again with the command that the registry holds, run as package managers run
it.

    installer_test.py --list
    installer_test.py CASE INSTALLER VERSION NEWER NEWER_VERSION VENDOR
                      [--template TEMPLATE] TOOLS PREFIX [WINE [WINESERVER]]

--list prints the names of the CASES below. NEWER is the same installer
for a later version; VENDOR the publisher that the installer names; TOOLS
the folder of the tests' helpers (registry_value.exe, hold_file.exe,
run_command.exe, slow_uninstaller.exe, security_descriptor.exe,
setup_lock.exe). PREFIX is made anew, a copy of TEMPLATE where it is given
(a prefix that wine.py made), and removed at the end when the case passes.
"""

import argparse
import codecs
import dataclasses
import datetime
import hashlib
import json
import re
import shutil
import subprocess
import sys
from pathlib import Path, PureWindowsPath
from typing import Callable

import wine
from wine import Failure, add_arguments

# The prompt, as the other tests know it, from tests/.
sys.path.insert(0, str(Path(__file__).resolve().parents[2]))
from prompt import PROMPT  # noqa: E402

MACHINE_ENVIRONMENT = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
USER_ENVIRONMENT = r"HKCU\Environment"
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
KEY = "extremes"

# Each PATH as a Windows installation has it, the machine's with an entry
# ending in a backslash.
REAL_PATHS = {
    MACHINE_ENVIRONMENT: r"%SystemRoot%\system32;%SystemRoot%;%SystemRoot%\System32\Wbem;"
                         r"%SYSTEMROOT%\System32\WindowsPowerShell\v1.0\;"
                         r"%SYSTEMROOT%\System32\OpenSSH\\",
    USER_ENVIRONMENT: r"%USERPROFILE%\AppData\Local\Microsoft\WindowsApps;",
}

EXIT_CODES_FILE = Path(__file__).resolve().parents[3] / "cmake" / "windows" / "exit_codes.nsh"


def exit_codes(path=EXIT_CODES_FILE):
    """The installer's exit codes by name, as its template takes them."""
    return {match[1]: int(match[2])
            for match in re.finditer(r"^!define EXIT_(\w+) (\d+)", path.read_text(), re.M)}


CODES = exit_codes()
NOT_INSTALLED = CODES["NOT_INSTALLED"]
# NSIS's own, where it cannot make a folder for its plug-ins.
SCRIPT_STOPPED = 2
(DONE, PATH_UNCHANGED, USAGE, NEWER_INSTALLED, IN_USE, EARLIER_STAYS, FILES_FAILED,
 ANOTHER_RUNNING) = (CODES[name] for name in (
     "DONE", "PATH_UNCHANGED", "USAGE", "NEWER_INSTALLED", "IN_USE", "EARLIER_STAYS",
     "FILES_FAILED", "ANOTHER_RUNNING"))

# The switches that an install is run with, as package managers run it.
SILENT = "/S"
CURRENT_USER = "/CurrentUser"
FOLDER_OPTION = "/D="

DEFAULT_FILES = frozenset({r"bin\extremes.exe", r"share\doc\extremes\LICENSE",
                           r"share\doc\extremes\NOTICES", "uninstall.exe"})
DEVELOPMENT_FILES = DEFAULT_FILES | {
    r"bin\extremes.dll", r"include\extremes.h", r"include\extremes.hpp",
    r"lib\libextremes.a", r"lib\libextremes.dll.a", r"lib\extremes.lib",
    r"lib\pkgconfig\extremes.pc", r"lib\cmake\extremes\extremesConfig.cmake",
    r"lib\cmake\extremes\extremesConfigVersion.cmake",
    r"lib\cmake\extremes\extremesTargets.cmake",
    r"lib\cmake\extremes\extremesTargets-relwithdebinfo.cmake"}
# A user's own files and folders in the install folder, named as CPack's
# staging folders are.
USER_FILES = frozenset({"program", "runtime", "development", "licence"})
USER_FOLDERS = frozenset({rf"{name}s\{name}" for name in USER_FILES})

# What the program answers in a console, its prompt first; Windows ends
# the line in CR LF.
ANSWER = PROMPT.decode() + "-7, 12\r\n"


class Prefix(wine.Prefix):
    def run(self, *command, status=0):
        """Runs a command under wine and gives its output; any other exit
        status than the one expected (None for any) fails with what it
        wrote."""
        return super().run(*command, status=status)

    def start(self, *command, ready):
        """Starts a command under wine that runs until its standard input
        ends, once it has written ready."""
        process = subprocess.Popen([self.wine, *command], env=self.environment,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if process.stdout.read(len(ready)) != ready:
            process.kill()
            raise Failure(f"{' '.join(command)} did not start")
        return process

    def command(self, *arguments):
        """The whole exit code of a command line run as it stands, or of the
        command that a registry value holds (run_command.exe)."""
        output = self.run(str(self.tools / "run_command.exe"), *arguments)
        return int(output.stdout.decode().split()[-1])

    def query(self, key, name=None):
        """The values of a registry key as {name: (type, text)}, or None
        where there is no such key."""
        command = ["reg", "query", key] + (["/v", name] if name else [])
        result = self.run(*command, status=None)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode().split("\r\n"):
            if line.startswith("    "):
                value_name, kind, *text = line[4:].split("    ", 2)
                values[value_name] = (kind, text[0] if text else "")
        return values

    def value(self, key, name="Path"):
        """A registry value exactly, as (type, bytes), or None."""
        root, _, path = key.partition("\\")
        return self.registry_value(root, path, name)

    def set_value(self, key, value, name="Path"):
        root, _, path = key.partition("\\")
        self.set_registry_value(root, path, name, *value)

    def unix(self, windows_path):
        path = PureWindowsPath(windows_path)
        return self.folder / "dosdevices" / path.drive.lower() / Path(*path.parts[1:])


def text(value):
    """A Path value's text, without its terminating nulls."""
    return value[1].decode("utf-16-le").rstrip("\0") if value else ""


def expand_sz(string):
    return 2, (string + "\0").encode("utf-16-le")


def entries(string):
    return string.split(";") if string else []


def nulls(value):
    data = value[1].decode("utf-16-le")
    return len(data) - len(data.rstrip("\0"))


def check_path_plus_one(before, after, folder):
    """Every entry of before, in order, the folder once more at the end, and
    the value's type and terminating nulls as they were."""
    before_entries, after_entries = entries(text(before)), entries(text(after))
    if before_entries and before_entries[-1] == "":
        expected = before_entries[:-1] + [folder, ""]
    else:
        expected = before_entries + [folder]
    kept = not before or (after[0], nulls(after)) == (before[0], nulls(before))
    if after_entries != expected or not kept:
        raise Failure(f"PATH was {before!r} and is now {after!r}")


def paths(prefix):
    return {key: prefix.value(key) for key in (MACHINE_ENVIRONMENT, USER_ENVIRONMENT)}


def installation(prefix, root):
    values = prefix.query(rf"{root}\{UNINSTALL}\{KEY}")
    if values is None:
        raise Failure(rf"no uninstall key {root}\{UNINSTALL}\{KEY}")
    return {name: text for name, (_, text) in values.items()}


def uninstallers(prefix, root):
    """The uninstall keys whose display name is the program's."""
    keys = prefix.run("reg", "query", rf"{root}\{UNINSTALL}").stdout.decode().split("\r\n")
    found = []
    for key in filter(None, (key.strip() for key in keys)):
        if key.upper() != rf"{root}\{UNINSTALL}".upper() and key.count("\\") == 6:
            values = prefix.query(key, "DisplayName")
            if values and values["DisplayName"][1] == KEY:
                found.append(key)
    return found


def files_in(prefix, location):
    on_disk = prefix.unix(location)
    return {str(PureWindowsPath(path.relative_to(on_disk)))
            for path in on_disk.rglob("*") if path.is_file()}


def check_installed(run, root, version, files):
    prefix = run.prefix
    values = installation(prefix, root)
    today = datetime.date.today()
    dates = {(today + datetime.timedelta(days)).strftime("%Y%m%d") for days in (-1, 0, 1)}
    for name, expected in [("DisplayName", {KEY}), ("DisplayVersion", {version}),
                           ("Publisher", {run.vendor}), ("InstallDate", dates)]:
        if values.get(name) not in expected:
            raise Failure(f"the uninstall key's {name} is {values.get(name)!r}, not {expected}")
    # Settings runs the silent command but for its window.
    location = values["InstallLocation"]
    commands = (values.get("QuietUninstallString"), values.get("UninstallString"))
    if commands != (quiet_uninstall_command(location), uninstall_command(location)):
        raise Failure(f"the uninstall commands are {commands}")
    for name in ("URLInfoAbout", "HelpLink"):
        if not values.get(name, "").startswith("https://"):
            raise Failure(f"the uninstall key's {name} is {values.get(name)!r}")
    if "DisplayIcon" in values:
        raise Failure(f"the uninstall key names an icon the program lacks: {values}")
    if "MIT" not in values.get("Comments", ""):
        raise Failure(f"the uninstall key names no licence: {values}")
    found = files_in(prefix, location)
    if found - USER_FILES - USER_FOLDERS - {"own.dat"} != files:
        raise Failure(f"{location} holds {sorted(found)}, not {sorted(files)}")
    # In KiB, what was installed and no file of the user's.
    size = sum((prefix.unix(location) / PureWindowsPath(name).as_posix()).stat().st_size
               for name in files)
    if not size / 1024 - 1 <= int(values["EstimatedSize"], 0) <= size / 1024 + len(files) + 1:
        raise Failure(f"EstimatedSize is {values['EstimatedSize']} for {size} bytes")
    if len(uninstallers(prefix, root)) != 1:
        raise Failure(f"uninstallers: {uninstallers(prefix, root)}")
    return location


def uninstall_command(location):
    """The uninstall command that the registry holds for an install in
    location, which waits for the uninstall and ends with its outcome."""
    return f'"{location}\\uninstall.exe" _?={location}'


def quiet_uninstall_command(location):
    return f'"{location}\\uninstall.exe" {SILENT} _?={location}'


# The uninstall command that Intune runs for an install of each user's own,
# one command for every user: cmd fills in the user's folder.
EACH_USER_UNINSTALL = (r'cmd /c ""%LOCALAPPDATA%\Programs\extremes\uninstall.exe" '
                       rf'{SILENT} _?=%LOCALAPPDATA%\Programs\extremes"')


def check_runs_by_name(prefix):
    """A new cmd, started after the install, finds the program on PATH."""
    result = prefix.run("cmd", "/c", "echo 4, -7, 12 | extremes")
    if result.stdout.decode() != ANSWER:
        raise Failure(f"extremes answered {result.stdout!r}, not {ANSWER!r}; "
                      f"standard error {result.stderr!r}")


def install(prefix, installer, *options, status=DONE):
    """Installs, and waits for what the install started to end; a refused
    install starts nothing, and waiting would wait for a program that the
    case keeps running too."""
    prefix.run(str(installer), SILENT, *options, status=status)
    if status in (DONE, PATH_UNCHANGED):
        prefix.settle()


def uninstall(prefix, root, status=DONE):
    """Runs the registry's QuietUninstallString exactly as it stands,
    through CreateProcessW, and waits for it, as winget and Intune do. Once
    it has returned that it is done, the key and every file it installed
    are gone already, but for the uninstaller's own, which follows once the
    uninstaller has ended."""
    location = installation(prefix, root)["InstallLocation"]
    code = prefix.command(root, rf"{UNINSTALL}\{KEY}", "QuietUninstallString")
    if code != status:
        raise Failure(f"the uninstall command ended with {code}, not {status}")
    if status not in (DONE, PATH_UNCHANGED):
        return
    if prefix.query(rf"{root}\{UNINSTALL}\{KEY}") is not None:
        raise Failure("the uninstall command returned with the key still there")
    left = files_in(prefix, location) if prefix.unix(location).exists() else set()
    if left & (DEVELOPMENT_FILES - {"uninstall.exe"}):
        raise Failure(f"the uninstall command returned with {location} holding {sorted(left)}")
    prefix.settle()


def state(prefix):
    """All that an install changes: both PATHs, both uninstall keys and the
    files, with their times, in the folders that the cases install to."""
    folders = [prefix.folder / "drive_c" / "Program Files" / KEY,
               prefix.folder / "drive_c" / "Tools"]
    folders += (prefix.folder / "drive_c" / "users").glob(f"*/AppData/Local/Programs/{KEY}")
    files = {(str(path), path.stat().st_size, path.stat().st_mtime_ns)
             for folder in folders for path in folder.rglob("*")}
    return (paths(prefix), prefix.query(rf"HKLM\{UNINSTALL}\{KEY}"),
            prefix.query(rf"HKLM\{UNINSTALL}\{KEY}\Components"),
            prefix.query(rf"HKCU\{UNINSTALL}\{KEY}"), files)


def check_unchanged(prefix, before, what):
    if state(prefix) != before:
        raise Failure(f"{what} changed what was there: {before} against {state(prefix)}")


@dataclasses.dataclass
class Run:
    """What a case works with, and what it expects at its end."""
    prefix: Prefix
    installer: Path
    version: str
    newer: Path
    newer_version: str
    vendor: str
    expected_paths: dict = None
    location: str = None
    running: subprocess.Popen = None


def nothing(run):
    pass


@dataclasses.dataclass
class Case:
    """A round trip: the case's setup; the install, with its options, and
    the checks that every install passes, or, where the install is refused
    with an exit status, that it changed nothing; the case's own checks;
    the program run by name; the uninstall; and PATH as it was before the
    setup, or as the case's checks leave it."""
    doc: str
    scope: str = "HKLM"
    options: tuple = ()
    newer: bool = False           # the newer installer, not the first
    status: int = DONE
    files: frozenset = DEFAULT_FILES
    on_path: bool = True          # the install adds the folder to PATH
    setup: Callable = nothing
    check: Callable = nothing
    runs: bool = True


# Where an install for each scope puts things: the environment whose PATH it
# changes, and the folder that it installs into.
SCOPES = {
    "HKLM": (MACHINE_ENVIRONMENT, r"C:\Program Files\extremes"),
    "HKCU": (USER_ENVIRONMENT, r"C:\users\*\AppData\Local\Programs\extremes"),
}


def round_trip(case, run):
    prefix = run.prefix
    for key, string in REAL_PATHS.items():
        prefix.set_value(key, expand_sz(string))
    run.expected_paths = paths(prefix)
    case.setup(run)
    before = paths(prefix)
    before_state = state(prefix)
    installer, version = run.installer, run.version
    if case.newer:
        installer, version = run.newer, run.newer_version
    install(prefix, installer, *case.options, status=case.status)
    environment, folder = SCOPES[case.scope]
    if case.status not in (DONE, PATH_UNCHANGED):
        check_unchanged(prefix, before_state, f"an install that ended in {case.status}")
    else:
        run.location = check_installed(run, case.scope, version, case.files)
        if not PureWindowsPath(run.location).match(folder) and "/D=" not in str(case.options):
            raise Failure(f"installed in {run.location}, not {folder}")
        for other_root, (other_environment, _) in SCOPES.items():
            if other_root != case.scope:
                if prefix.query(rf"{other_root}\{UNINSTALL}\{KEY}") is not None:
                    raise Failure(f"registered in {other_root} too")
                if prefix.value(other_environment) != before[other_environment]:
                    raise Failure(f"{other_environment} Path changed")
        if case.on_path:
            check_path_plus_one(before[environment], prefix.value(environment),
                                run.location + r"\bin")
        elif paths(prefix) != before:
            raise Failure(f"PATH was {before} and is now {paths(prefix)}")
    case.check(run)
    if run.location is None:
        return
    if case.runs:
        check_runs_by_name(prefix)
    uninstall(prefix, case.scope)
    left = files_in(prefix, run.location) if prefix.unix(run.location).exists() else set()
    if left - USER_FILES - USER_FOLDERS - {"own.dat"}:
        raise Failure(f"{run.location} still holds {sorted(left)}")
    if prefix.query(rf"{case.scope}\{UNINSTALL}\{KEY}") is not None:
        raise Failure(rf"{case.scope}\{UNINSTALL}\{KEY} is still there")
    if paths(prefix) != run.expected_paths:
        raise Failure(f"PATH was {run.expected_paths} and is now {paths(prefix)}")


# The cases' own setups and checks.

def twice(run):
    """Again over it, it keeps the components and its PATH entry where it
    was, before one added since, which the uninstall keeps too."""
    prefix = run.prefix
    later = expand_sz(text(prefix.value(MACHINE_ENVIRONMENT)) + r";C:\Later\bin")
    prefix.set_value(MACHINE_ENVIRONMENT, later)
    install(prefix, run.installer)
    check_installed(run, "HKLM", run.version, DEVELOPMENT_FILES)
    if prefix.value(MACHINE_ENVIRONMENT) != later:
        raise Failure(f"PATH was {later} and is now {prefix.value(MACHINE_ENVIRONMENT)}")
    run.expected_paths[MACHINE_ENVIRONMENT] = expand_sz(
        text(run.expected_paths[MACHINE_ENVIRONMENT]) + r";C:\Later\bin")


def long_path(run):
    """A PATH longer than NSIS's strings, ending in a separator."""
    tools = ";".join(rf"C:\Tools\tool-{number:02}\bin" for number in range(60))
    run.prefix.set_value(MACHINE_ENVIRONMENT, expand_sz(
        f"{text(run.prefix.value(MACHINE_ENVIRONMENT))};{tools};"))
    run.expected_paths = paths(run.prefix)


def path_before(string, scope=MACHINE_ENVIRONMENT, kind=2):
    """The case starts from this PATH, stored as it stands, terminating
    nulls and all, which the uninstall gives back."""
    def setup(run):
        run.prefix.set_value(scope, (kind, string.encode("utf-16-le")))
        run.expected_paths = paths(run.prefix)
    return setup


def later_entry(run):
    """An entry that the user adds after the install."""
    now = text(run.prefix.value(MACHINE_ENVIRONMENT))
    run.prefix.set_value(MACHINE_ENVIRONMENT, expand_sz(now + r";C:\Later"))
    run.expected_paths[MACHINE_ENVIRONMENT] = expand_sz(r"C:\Later")


def path_absent(run):
    run.prefix.run("reg", "delete", MACHINE_ENVIRONMENT, "/v", "Path", "/f")
    run.expected_paths = paths(run.prefix)


def user_adds(entry, first=False):
    """After the install the user adds the folder again, in the spelling
    that entry gives from the install folder: it stays after the
    uninstall, the installer's own entry does not."""
    def check(run):
        prefix = run.prefix
        mine = entry.format(run.location)
        now = text(prefix.value(MACHINE_ENVIRONMENT))
        prefix.set_value(MACHINE_ENVIRONMENT, expand_sz(f"{mine};{now}" if first
                                                        else f"{now};{mine}"))
        old = text(run.expected_paths[MACHINE_ENVIRONMENT])
        run.expected_paths[MACHINE_ENVIRONMENT] = expand_sz(
            f"{mine};{old}" if first else f"{old};{mine}")
    return check


def moved(run):
    """Installed again into another folder, it leaves nothing in the first."""
    first = run.location
    install(run.prefix, run.installer, r"/D=C:\Tools\extremes")
    run.location = check_installed(run, "HKLM", run.version, DEFAULT_FILES)
    if run.prefix.unix(first).exists() or run.location != r"C:\Tools\extremes":
        raise Failure(f"installed in {run.location} after {first}, which is still there")
    check_path_plus_one(run.expected_paths[MACHINE_ENVIRONMENT],
                        run.prefix.value(MACHINE_ENVIRONMENT), run.location + r"\bin")


def path_unreadable(run):
    run.prefix.set_value(MACHINE_ENVIRONMENT, (4, b"\x07\0\0\0"))
    run.expected_paths = paths(run.prefix)


def path_unreadable_at_uninstall(run):
    """A Path that has become unreadable since is left alone, and the
    uninstaller says so."""
    run.prefix.set_value(MACHINE_ENVIRONMENT, (4, b"\x07\0\0\0"))
    run.expected_paths = paths(run.prefix)
    uninstall(run.prefix, "HKLM", status=PATH_UNCHANGED)
    run.location = None


def upgrade(run):
    """The newer version over the older takes its place: one entry in the
    list, with the newer version, and one on PATH, where it was."""
    path_after_first = run.prefix.value(MACHINE_ENVIRONMENT)
    install(run.prefix, run.newer)
    if check_installed(run, "HKLM", run.newer_version, DEFAULT_FILES) != run.location:
        raise Failure(f"the newer version is not in {run.location}")
    if run.prefix.value(MACHINE_ENVIRONMENT) != path_after_first:
        raise Failure(f"PATH was {path_after_first!r} and is now "
                      f"{run.prefix.value(MACHINE_ENVIRONMENT)!r}")


def newer_installed(run):
    install(run.prefix, run.newer)


def check_newer_stays(run):
    run.location = check_installed(run, "HKLM", run.newer_version, DEFAULT_FILES)


def downgrade_asked(run):
    """Asked for, the older version replaces the newer."""
    install(run.prefix, run.installer, "/AllowDowngrade")
    run.location = check_installed(run, "HKLM", run.version, DEFAULT_FILES)


def installed(run):
    install(run.prefix, run.installer)
    run.location = r"C:\Program Files\extremes"


def program_running(run):
    """extremes.exe, started from the install folder, waits at its prompt."""
    program = run.location + r"\bin\extremes.exe"
    run.running = run.prefix.start(program, ready=PROMPT)


def stop(process):
    process.stdin.close()
    process.wait()


def upgrade_while_running(run):
    """Once the program has ended, the upgrade goes through."""
    before = state(run.prefix)
    stop(run.running)
    run.prefix.settle()
    check_unchanged(run.prefix, before, "the end of the program")
    upgrade(run)


def uninstall_while_running(run):
    """The uninstaller refuses while the program runs, silently too, and
    keeps everything; once it has ended, the uninstall goes through."""
    program_running(run)
    before = state(run.prefix)
    uninstall(run.prefix, "HKLM", status=IN_USE)
    check_unchanged(run.prefix, before, "an uninstall while the program runs")
    stop(run.running)


def licence_held(run):
    """The licence held open by a program that lets others read and write
    it but not delete it: in no use that stops writing it, but it cannot be
    deleted."""
    licence = run.location + r"\share\doc\extremes\LICENSE"
    run.running = run.prefix.start(str(run.prefix.tools / "hold_file.exe"), licence,
                                   ready=b"held")


def cannot_delete(run):
    """A file that no program has open for writing, but one holds against
    deleting: the uninstaller removes nothing and says so; uninstalling
    again, once it is free, finishes."""
    licence_held(run)
    before = state(run.prefix)
    uninstall(run.prefix, "HKLM", status=FILES_FAILED)
    check_unchanged(run.prefix, before, "an uninstall that cannot delete a file")
    stop(run.running)


def earlier_file_held(run):
    """An earlier install with a file that cannot be deleted stays whole,
    and nothing is installed over it."""
    licence_held(run)
    before = state(run.prefix)
    install(run.prefix, run.newer, status=EARLIER_STAYS)
    check_unchanged(run.prefix, before, "an install over an earlier one that cannot be deleted")
    stop(run.running)


def upgrade_fails_halfway(run):
    """An upgrade that stops at a file it cannot write (a file of the
    user's where its lib folder goes) leaves an install that the
    registered command uninstalls whole, what this run wrote included, and
    the user's file stays."""
    prefix = run.prefix
    prefix.unix(run.location + r"\lib").write_text("the user's own lib\n")
    install(prefix, run.newer, "/Components=runtime,development", status=FILES_FAILED)
    prefix.settle()
    if not files_in(prefix, run.location) & {r"include\extremes.h", r"bin\extremes.exe"}:
        raise Failure(f"the upgrade wrote nothing before it stopped: "
                      f"{sorted(files_in(prefix, run.location))}")
    uninstall(prefix, "HKLM")
    if files_in(prefix, run.location) != {"lib"}:
        raise Failure(f"{run.location} holds {sorted(files_in(prefix, run.location))}")
    if paths(prefix) != run.expected_paths:
        raise Failure(f"PATH was {run.expected_paths} and is now {paths(prefix)}")
    run.location = None


def two_at_once(run):
    """While an install runs (here, held at the earlier uninstaller), a
    second installer, and an uninstaller, change nothing and end with their
    own code; the first then finishes."""
    prefix = run.prefix
    uninstaller = prefix.unix(run.location) / "uninstall.exe"
    real_uninstaller = prefix.unix(r"C:\spare\uninstall.exe")
    real_uninstaller.parent.mkdir()
    shutil.copyfile(uninstaller, real_uninstaller)
    shutil.copyfile(prefix.tools / "slow_uninstaller.exe", uninstaller)
    gate = prefix.unix(r"C:\gate")
    gate.mkdir()
    first = subprocess.Popen([prefix.wine, str(run.newer), SILENT],
                             env=dict(prefix.environment, EXTREMES_TEST_GATE=r"C:\gate"))
    try:
        while not (gate / "started").exists():
            if first.poll() is not None:
                raise Failure(f"the first install ended with {first.returncode} at once")
            subprocess.run(["sleep", "0.05"])
        before = state(prefix)
        newer = "Z:" + str(run.newer).replace("/", "\\")
        for line in (f'"{newer}" {SILENT} {CURRENT_USER}',
                     rf'"C:\spare\uninstall.exe" {SILENT} _?={run.location}'):
            if prefix.command(line) != ANOTHER_RUNNING:
                raise Failure(f"{line} ended with {prefix.command(line)} while an install ran")
        check_unchanged(prefix, before, "a second install while one runs")
    finally:
        (gate / "go").write_text("")
        first.wait()
    if first.returncode != DONE:
        raise Failure(f"the first install ended with {first.returncode}")
    prefix.settle()
    check_installed(run, "HKLM", run.newer_version, DEFAULT_FILES)


def earlier_stays(run):
    """An earlier install whose uninstaller fails stays, and nothing is
    installed over it."""
    prefix = run.prefix
    uninstaller = prefix.unix(run.location) / "uninstall.exe"
    saved = uninstaller.read_bytes()
    # A program that ends in failure, called as the uninstaller is.
    shutil.copyfile(prefix.tools / "registry_value.exe", uninstaller)
    before = state(prefix)
    install(prefix, run.newer, status=EARLIER_STAYS)
    check_unchanged(prefix, before, "an install over an earlier one that stays")
    uninstaller.write_bytes(saved)


def user_files(run):
    """Files and folders of the user's own in the install folder, there
    before the install, named as the components are, survive it."""
    folder = run.prefix.folder / "drive_c" / "Program Files" / KEY
    for name in USER_FILES:
        (folder / f"{name}s").mkdir(parents=True)
        for path in (folder / name, folder / f"{name}s" / name):
            path.write_text(f"the user's own {name}\n")
    # A large one, which the entry's size leaves out.
    (folder / "own.dat").write_bytes(bytes(1 << 20))


def uninstalled_for_each_user(run):
    """Intune's uninstall command for an install of each user's own removes
    it, and says so."""
    prefix = run.prefix
    code = prefix.command(EACH_USER_UNINSTALL)
    prefix.settle()
    if code != DONE or prefix.query(rf"HKCU\{UNINSTALL}\{KEY}") is not None:
        raise Failure(f"{EACH_USER_UNINSTALL} ended with {code}")
    if prefix.unix(run.location).exists() or paths(prefix) != run.expected_paths:
        raise Failure(f"{EACH_USER_UNINSTALL} left {run.location} or PATH {paths(prefix)}")
    run.location = None


def uninstaller_blocked(run):
    """A folder of the user's where the uninstaller goes: the install stops
    before it has written or registered anything."""
    (run.prefix.folder / "drive_c" / "Program Files" / KEY / "uninstall.exe").mkdir(parents=True)


def check_user_files_stay(run):
    folder = run.prefix.folder / "drive_c" / "Program Files" / KEY
    uninstall(run.prefix, "HKLM")
    left = {str(PureWindowsPath(path.relative_to(folder)))
            for path in folder.rglob("*") if path.is_file()}
    if left != USER_FILES | USER_FOLDERS | {"own.dat"}:
        raise Failure(f"after the uninstall {folder} holds {sorted(left)}")
    run.location = None


# The uninstaller's copy of itself, and what happens around it.

LOCK = rf"Global\{KEY}-setup"


def pending_deletes(prefix):
    """The files and folders that are to go at the next start of Windows,
    as the registry that wine has written to disk holds them: wine's next
    start of its server deletes them before any command could read them."""
    registry = (prefix.folder / "system.reg").read_text()
    section = registry.partition("[System\\\\CurrentControlSet\\\\Control\\\\Session Manager]")[2]
    found = re.search(r'^"PendingFileRenameOperations"=str\(7\):"(.*)"$',
                      section.partition("\n[")[0], re.M)
    if not found:
        return []
    names = codecs.decode(found[1], "unicode_escape")
    return [name for name in names.split("\0") if name]


def temp_folder(prefix):
    return prefix.run("cmd", "/c", "echo %TEMP%", status=0).stdout.decode().strip()


def copy_folder(prefix, number):
    """The folder that the uninstaller makes for its copy, the number-th
    name that it tries."""
    return rf"{temp_folder(prefix)}\{KEY}-uninstall.{number}"


def grantees(prefix, path):
    """Whom a file's DACL grants anything, as SDDL names them, with the
    running user's SID as "user"."""
    lines = prefix.run(str(prefix.tools / "security_descriptor.exe"), path,
                       status=0).stdout.decode().split()
    sddl, user = lines
    dacl = sddl.partition("D:")[2]
    return {ace.split(";")[5].replace(user, "user")
            for ace in re.findall(r"\(([^)]*)\)", dacl) if ace.startswith("A;")}


def uninstaller_copy(run):
    """A deployment tool's uninstall, as SYSTEM runs it, whose TEMP every
    user can write to: the copy of the uninstaller runs from a folder that
    it made itself, which lets in no one but SYSTEM, the administrators and
    the user who runs it, and never from a folder of that name that was
    there before it, whatever that holds."""
    prefix = run.prefix
    planted = prefix.unix(copy_folder(prefix, 0))
    planted.mkdir(parents=True)
    (planted / "version.dll").write_text("a user's own DLL, which SYSTEM would load\n")
    # Once the uninstaller's first process has ended, the lock is this
    # one's, and the copy's last turn waits for it.
    lock = subprocess.Popen([prefix.wine, str(prefix.tools / "setup_lock.exe"), LOCK],
                            env=prefix.environment, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE)
    if lock.stdout.readline().split() != [b"ready"]:
        stop(lock)
        raise Failure("setup_lock did not start")
    # The copy's last turn keeps run_command's output open: its line is
    # read, and the rest once the copy has ended.
    command = subprocess.Popen([prefix.wine, str(prefix.tools / "run_command.exe"), "HKLM",
                                rf"{UNINSTALL}\{KEY}", "QuietUninstallString"],
                               env=prefix.environment, stdout=subprocess.PIPE)
    try:
        line = command.stdout.readline().decode()
        if line.split() != ["exit", str(DONE)] or lock.stdout.readline().split() != [b"held"]:
            raise Failure(f"the uninstall ended with {line!r}, and the lock was not taken")
        if not (prefix.unix(run.location) / "uninstall.exe").exists():
            raise Failure("the copy deleted the uninstaller's file before it had the lock")
        folder = copy_folder(prefix, 1)
        if not (prefix.unix(folder) / "uninstall.exe").exists():
            raise Failure(f"the copy does not run from {folder}")
        allowed = {"SY", "BA", "user"}
        if not grantees(prefix, folder) <= allowed or "SY" not in grantees(prefix, folder):
            raise Failure(f"{folder} lets in {grantees(prefix, folder)}, not only {allowed}")
        if {path.name for path in planted.iterdir()} != {"version.dll"}:
            raise Failure(f"the copy used the folder that was there: {list(planted.iterdir())}")
    finally:
        stop(lock)
        command.communicate()
    prefix.settle()
    if prefix.unix(run.location).exists() or prefix.query(rf"HKLM\{UNINSTALL}\{KEY}"):
        raise Failure(f"the uninstall left {run.location} or its key")
    run.location = None


def install_after_uninstall(run):
    """An install right after an uninstall, as Intune's supersedence and
    winget's uninstall-then-install run them, keeps its uninstaller: the
    uninstaller's copy, starting only once the install has written its
    files, leaves a folder that is installed again alone."""
    prefix = run.prefix
    removing_copy = prefix.unix(r"C:\copy\uninstall.exe")
    removing_copy.parent.mkdir()
    shutil.copyfile(prefix.unix(run.location) / "uninstall.exe", removing_copy)
    uninstall(prefix, "HKLM")
    install(prefix, run.installer, *TOOLS)
    check_installed(run, "HKLM", run.version, DEFAULT_FILES)
    # As the uninstaller starts it, for a process that has ended.
    line = rf'"C:\copy\uninstall.exe" /RemoveAfter=0 /Parents=1 _?={run.location}'
    if prefix.command(line) != DONE:
        raise Failure(f"{line} ended with {prefix.command(line)}")
    prefix.settle()
    check_installed(run, "HKLM", run.version, DEFAULT_FILES)


def uninstall_spelt(line, scope):
    """An uninstall command as an administrator may write it, for an
    install in another folder than it names: it ends with its own code and
    changes nothing."""
    def check(run):
        prefix = run.prefix
        before = state(prefix)
        command = line.format(run.location)
        code = prefix.command(command)
        prefix.settle()
        if code != NOT_INSTALLED:
            raise Failure(f"{command} ended with {code}, not {NOT_INSTALLED}")
        check_unchanged(prefix, before, command)
        check_installed(run, scope, run.version, DEFAULT_FILES)
    return check


# The registered UninstallString with /S after it, which NSIS takes for
# part of the folder.
SILENT_AFTER = '"{0}\\uninstall.exe" _?={0} ' + SILENT


def hold(run, path):
    return run.prefix.start(str(run.prefix.tools / "hold_file.exe"), path, ready=b"held")


def uninstaller_held(run):
    """The uninstaller's own file held open against deleting by another
    program: the uninstall goes through, and its file and the folders that
    the install made go at the next start of Windows (wine's next start of
    its server), not never."""
    prefix = run.prefix
    holder = hold(run, rf"{run.location}\uninstall.exe")
    try:
        code = prefix.command("HKLM", rf"{UNINSTALL}\{KEY}", "QuietUninstallString")
        if code != DONE or prefix.query(rf"HKLM\{UNINSTALL}\{KEY}") is not None:
            raise Failure(f"the uninstall ended with {code}")
    finally:
        stop(holder)
    prefix.settle()
    pending = pending_deletes(prefix)
    if rf"\??\{run.location}\uninstall.exe" not in pending:
        raise Failure(f"the uninstaller's file is not to go at the next start: {pending}")
    prefix.run("cmd", "/c", "exit", status=0)
    prefix.settle()
    if prefix.unix(r"C:\Tools").exists():
        raise Failure(r"C:\Tools, which the install made, stays after the next start")
    run.location = None


def moved_uninstaller_held(run):
    """An earlier install elsewhere whose uninstaller cannot be deleted
    stays whole, and nothing is installed over it."""
    holder = hold(run, rf"{run.location}\uninstall.exe")
    try:
        before = state(run.prefix)
        install(run.prefix, run.installer, *TOOLS, status=EARLIER_STAYS)
        check_unchanged(run.prefix, before, "an install over an earlier one that stays")
    finally:
        stop(holder)


# Windows' limit of a path, MAX_PATH with its terminating null, and the
# longest path that an install puts in its folder.
MAX_PATH = 260
LONGEST_INSTALLED = max(len(name) for name in DEVELOPMENT_FILES)


def folder_of_length(length):
    return "C:\\Tools\\" + "x" * (length - len("C:\\Tools\\"))


LONGEST_FOLDER = folder_of_length(MAX_PATH - 1 - len("\\") - LONGEST_INSTALLED)


def notices_folder(run):
    """A folder of the user's where the install puts its NOTICES."""
    folder = run.prefix.folder / "drive_c" / "Program Files" / KEY / "share" / "doc" / KEY
    (folder / "NOTICES").mkdir(parents=True)


def tools_folder(run):
    (run.prefix.folder / "drive_c" / "Tools").mkdir()


def created_parents_go(run):
    """The empty folders that the install made above its own go with the
    uninstall; the one that was there before stays."""
    uninstall(run.prefix, "HKLM")
    tools = run.prefix.folder / "drive_c" / "Tools"
    if not tools.is_dir() or list(tools.iterdir()):
        raise Failure(f"after the uninstall C:\\Tools holds {list(tools.rglob('*'))}")
    run.location = None


def temp_unwritable(run):
    """Where TEMP and TMP cannot be written, NSIS makes no folder for its
    plug-ins and ends both with its own code, having changed nothing."""
    prefix = run.prefix
    # A folder that no one can write to, root neither.
    saved = {name: prefix.value(USER_ENVIRONMENT, name) for name in ("TEMP", "TMP")}
    for name in saved:
        prefix.set_value(USER_ENVIRONMENT, expand_sz("Z:\\proc"), name=name)
    before = state(prefix)
    code = prefix.command("HKLM", rf"{UNINSTALL}\{KEY}", "QuietUninstallString")
    install(prefix, run.newer, status=SCRIPT_STOPPED)
    prefix.settle()
    if code != SCRIPT_STOPPED:
        raise Failure(f"the uninstall ended with {code}")
    check_unchanged(prefix, before, "a run without TEMP")
    for name, value in saved.items():
        prefix.set_value(USER_ENVIRONMENT, value, name=name)


def both_scopes(run):
    """An install for all users and one for the current user side by side:
    each in its own folder, on its own PATH and in its own list; either
    uninstalls without touching the other."""
    prefix = run.prefix
    machine_path = prefix.value(MACHINE_ENVIRONMENT)
    user_before = prefix.value(USER_ENVIRONMENT)
    install(prefix, run.installer, CURRENT_USER)
    user_location = check_installed(run, "HKCU", run.version, DEFAULT_FILES)
    check_installed(run, "HKLM", run.version, DEFAULT_FILES)
    check_path_plus_one(user_before, prefix.value(USER_ENVIRONMENT), user_location + r"\bin")
    if user_location == run.location or prefix.value(MACHINE_ENVIRONMENT) != machine_path:
        raise Failure(f"the user's install is in {user_location}, or changed the machine's PATH")
    uninstall(prefix, "HKCU")
    if prefix.unix(user_location).exists() or prefix.value(USER_ENVIRONMENT) != user_before:
        raise Failure(f"the user's uninstall left {user_location} or its PATH entry")
    check_installed(run, "HKLM", run.version, DEFAULT_FILES)
    if prefix.value(MACHINE_ENVIRONMENT) != machine_path:
        raise Failure("the user's uninstall changed the machine's PATH")


# A folder without spaces, for the cases that pass it to the uninstaller on
# a command line of wine's making, which quotes what has spaces.
TOOLS = (r"/D=C:\Tools\extremes",)


def in_tools(run):
    if run.location != r"C:\Tools\extremes":
        raise Failure(f"installed in {run.location}")


def then(*steps):
    def all_of(run):
        for step in steps:
            step(run)
    return all_of


CASES = {
    "for_all_users": Case("For all users, into Program Files and the machine's PATH."),
    "for_current_user": Case("For the current user alone, into its own programs and PATH.",
                             scope="HKCU", options=(CURRENT_USER,)),
    "twice": Case(twice.__doc__, options=("/Components=runtime,development",),
                  files=DEVELOPMENT_FILES, check=twice),
    "long_path": Case(long_path.__doc__, setup=long_path, runs=False),
    # Wine gives its processes no more than about 1000 characters of PATH,
    # so the long one's program is not run by name.
    "already_on_path": Case("A folder on PATH before stays there after the uninstall.",
                            setup=path_before(r"C:\Program Files\extremes\bin\;%SystemRoot%"
                                              + "\0"),
                            on_path=False),
    "path_empty_machine": Case("An empty machine Path is given back empty, not deleted.",
                               setup=path_before("\0")),
    "path_empty_user": Case("An empty user Path of REG_SZ is given back as it was.",
                            scope="HKCU", options=(CURRENT_USER,),
                            setup=path_before("\0", USER_ENVIRONMENT, kind=1)),
    "path_absent": Case("No Path value at all: the uninstall deletes the one it made.",
                        setup=path_absent, runs=False),
    "path_two_nulls": Case("A Path stored with two terminating nulls keeps both.",
                           setup=path_before(REAL_PATHS[MACHINE_ENVIRONMENT] + "\0\0")),
    "path_neighbour": Case("A folder that differs in its last letter is another folder.",
                           setup=path_before(r"C:\Program Files\extremes\bim;%SystemRoot%"
                                             + "\0")),
    "path_first_entry": Case("Where the installer's entry ends up first, the uninstall "
                             "leaves no separator before the rest.",
                             setup=path_before("\0"), check=later_entry),
    "user_adds_later": Case(user_adds.__doc__, check=user_adds(r"{}\bin" + "\\")),
    "user_adds_first": Case(user_adds.__doc__, check=user_adds(r"{}\bin", first=True)),
    "moved": Case(moved.__doc__, check=moved),
    "path_unreadable": Case("A Path value that is not text is left alone, and the installer "
                            "says so, with the program installed all the same.",
                            setup=path_unreadable, status=PATH_UNCHANGED, on_path=False,
                            runs=False),
    "path_unreadable_at_uninstall": Case(path_unreadable_at_uninstall.__doc__,
                                         options=TOOLS, check=path_unreadable_at_uninstall),
    "upgrade": Case(upgrade.__doc__, check=upgrade),
    "user_files": Case(user_files.__doc__, setup=user_files, check=check_user_files_stay),
    "upgrade_while_running": Case(
        "An upgrade while the program runs changes nothing, silently too, "
        "and says so in its exit status.",
        setup=then(installed, program_running), newer=True, status=IN_USE,
        check=upgrade_while_running),
    "uninstall_while_running": Case(uninstall_while_running.__doc__, options=TOOLS,
                                    check=uninstall_while_running),
    "cannot_delete": Case(cannot_delete.__doc__, options=TOOLS, check=cannot_delete),
    "earlier_file_held": Case(earlier_file_held.__doc__, options=("/Components=runtime",),
                              files=DEFAULT_FILES | {r"bin\extremes.dll"},
                              check=earlier_file_held),
    "upgrade_fails_halfway": Case(upgrade_fails_halfway.__doc__, options=("/Components=runtime",),
                                  files=DEFAULT_FILES | {r"bin\extremes.dll"},
                                  check=upgrade_fails_halfway),
    "intune_for_each_user": Case(uninstalled_for_each_user.__doc__, scope="HKCU",
                                 options=(CURRENT_USER,), check=uninstalled_for_each_user),
    "uninstaller_blocked": Case(uninstaller_blocked.__doc__, setup=uninstaller_blocked,
                                status=FILES_FAILED),
    "two_at_once": Case(two_at_once.__doc__, options=TOOLS, check=two_at_once),
    "path_spelt_with_variable": Case("A folder on PATH in the user's spelling, through a "
                                     "variable, is the folder: PATH stays as it is.",
                                     setup=path_before(r"%SystemRoot%;%ProgramFiles%\extremes\bin"
                                                       + "\0"),
                                     on_path=False, runs=False),
    # Wine expands no %ProgramFiles% in the PATH that it gives its programs,
    # so that one's program is not run by name.
    "folder_forward_slashes": Case("/D= with forward slashes names the same folder.",
                                   options=("/D=C:/Tools/extremes",), check=in_tools),
    "earlier_stays": Case(earlier_stays.__doc__, check=earlier_stays),
    "downgrade": Case("An older version over a newer one is refused, and changes nothing.",
                      setup=newer_installed, status=NEWER_INSTALLED,
                      check=then(check_newer_stays, downgrade_asked)),
    "folder_quoted": Case("/D= in quotes, which NSIS would ignore, is refused.",
                          options=(r"/D=C:\Tools\extremes x",), status=USAGE),
    "folder_relative": Case("A relative /D= is refused.", options=(r"/D=Tools\extremes",),
                            status=USAGE),
    "folder_not_last": Case("/D= before another option is refused.",
                            options=(r"/D=C:\Tools\extremes", CURRENT_USER), status=USAGE),
    "unknown_component": Case("A component that does not exist is refused.",
                              options=("/Components=bogus,development",), status=USAGE),
    "uninstaller_copy": Case(uninstaller_copy.__doc__, options=TOOLS, check=uninstaller_copy),
    "install_after_uninstall": Case(install_after_uninstall.__doc__, options=TOOLS,
                                    check=install_after_uninstall),
    "uninstall_s_after_folder": Case(uninstall_spelt.__doc__,
                                     check=uninstall_spelt(SILENT_AFTER, "HKLM")),
    "uninstall_s_after_folder_user": Case(uninstall_spelt.__doc__, scope="HKCU",
                                          options=(CURRENT_USER,),
                                          check=uninstall_spelt(SILENT_AFTER, "HKCU")),
    "uninstaller_held": Case(uninstaller_held.__doc__, options=TOOLS, check=uninstaller_held),
    "moved_uninstaller_held": Case(moved_uninstaller_held.__doc__,
                                   check=moved_uninstaller_held),
    "folder_longest": Case("A /D= as long as every installed path allows installs and "
                           "uninstalls.", options=("/Components=runtime,development",
                                                   "/D=" + LONGEST_FOLDER),
                           files=DEVELOPMENT_FILES),
    "folder_too_long": Case("A /D= one character longer is refused.",
                            options=("/D=" + LONGEST_FOLDER + "x",), status=USAGE),
    "notices_is_folder": Case("A folder where a file goes stops the install before it "
                              "changes anything.", setup=notices_folder, status=FILES_FAILED),
    "created_parents": Case(created_parents_go.__doc__, setup=tools_folder,
                            options=(r"/D=C:\Tools\New\Parent\extremes",),
                            check=created_parents_go),
    "temp_unwritable": Case(temp_unwritable.__doc__, check=temp_unwritable),
    "both_scopes": Case(both_scopes.__doc__, check=both_scopes),
}


def bill_of_materials(run):
    """The installer's bill of materials, beside it, lists every file that
    the install leaves in the folder, the uninstaller among them, with the
    SHA-256 of the file as it is installed."""
    bill = json.loads(Path(f"{run.installer}.cdx.json").read_text())
    listed = {component["name"]: component["hashes"][0]["content"]
              for component in bill["components"] if component["type"] == "file"}
    on_disk = run.prefix.unix(run.location)
    for name in files_in(run.prefix, run.location):
        path = PureWindowsPath(name).as_posix()
        digest = hashlib.sha256((on_disk / path).read_bytes()).hexdigest()
        if listed.get(path) != digest:
            raise Failure(f"{name}, installed with SHA-256 {digest}, is in the bill as "
                          f"{listed.get(path)}")


# The most characters that Windows gives an environment variable.
LONGEST_VARIABLE = 32767


def path_at_limit(run):
    """A machine PATH as long as a variable can be: the folder is not put
    on it, and the installer says so."""
    tools = ";".join(rf"C:\Tools\{number:05}\bin" for number in range(LONGEST_VARIABLE // 19))
    tools += "x" * (LONGEST_VARIABLE - len(tools))
    run.prefix.set_value(MACHINE_ENVIRONMENT, expand_sz(tools))
    run.expected_paths = paths(run.prefix)


def path_at_limit_again(run):
    """The same install again, by its raw command line as package managers
    run it, ends the same way."""
    installer = "Z:" + str(run.installer).replace("/", "\\")
    code = run.prefix.command(f'"{installer}" {SILENT}')
    run.prefix.settle()
    if code != PATH_UNCHANGED or paths(run.prefix) != run.expected_paths:
        raise Failure(f"installed again, it ended with {code}, and PATH is {paths(run.prefix)}")


def short_name_on_path(run):
    """The bin folder there before the install, on PATH by its short (8.3)
    name."""
    folder = SCOPES["HKLM"][1] + r"\bin"
    run.prefix.unix(folder).mkdir(parents=True)
    run.prefix.set_value(MACHINE_ENVIRONMENT, expand_sz(
        f"{REAL_PATHS[MACHINE_ENVIRONMENT]};{run.prefix.short_name(folder)}"))
    run.expected_paths = paths(run.prefix)


CASES.update({
    "path_at_limit": Case(path_at_limit.__doc__, setup=path_at_limit, status=PATH_UNCHANGED,
                          on_path=False, runs=False, check=path_at_limit_again),
    "bill_of_materials": Case(bill_of_materials.__doc__,
                              options=("/Components=runtime,development",),
                              files=DEVELOPMENT_FILES, check=bill_of_materials),
    "path_short_name": Case("The folder on PATH by its short name is the folder: PATH stays "
                            "as it is.", setup=short_name_on_path, on_path=False),
})


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("case", choices=CASES)
    parser.add_argument("installer", type=Path)
    parser.add_argument("version")
    parser.add_argument("newer", type=Path)
    parser.add_argument("newer_version")
    parser.add_argument("vendor")
    add_arguments(parser)
    options = parser.parse_args()
    prefix = Prefix.anew(options)
    try:
        prefix.start_server()
        # A new prefix is made by programs that may outlast the first one;
        # a case starts once they have ended.
        if prefix.fresh:
            prefix.settle()
        round_trip(CASES[options.case], Run(prefix, options.installer.resolve(), options.version,
                                            options.newer.resolve(), options.newer_version,
                                            options.vendor))
    except Failure as failure:
        sys.exit(f"{options.case}: {failure}")
    finally:
        prefix.stop()
    shutil.rmtree(options.prefix)
    print(f"{options.case}: passed")


if __name__ == "__main__":
    main()
