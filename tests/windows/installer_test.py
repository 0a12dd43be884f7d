#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Installs the Windows installer silently into a wine prefix of its own, as
a script or a user would, checks what it leaves in the registry, in PATH and
on disk, runs the program by its bare name in a new cmd, and uninstalls it
again with the uninstaller that the registry names.

    installer_test.py CASE INSTALLER VERSION PREFIX [WINE [WINESERVER]]
                      [--newer INSTALLER VERSION]

CASE is one of the CASES below; upgrade installs the --newer installer over
the first. PREFIX is made anew, and removed at the end when the case passes.
"""

import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path, PureWindowsPath

MACHINE_ENVIRONMENT = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
USER_ENVIRONMENT = r"HKCU\Environment"
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
KEY = "extremes"

DEFAULT_FILES = {r"bin\extremes.exe", r"share\doc\extremes\LICENSE", "uninstall.exe"}
DEVELOPMENT_FILES = DEFAULT_FILES | {
    r"bin\extremes.dll", r"include\extremes.h", r"include\extremes.hpp",
    r"lib\libextremes.a", r"lib\libextremes.dll.a", r"lib\extremes.lib",
    r"lib\pkgconfig\extremes.pc", r"lib\cmake\extremes\extremesConfig.cmake",
    r"lib\cmake\extremes\extremesConfigVersion.cmake",
    r"lib\cmake\extremes\extremesTargets.cmake",
    r"lib\cmake\extremes\extremesTargets-relwithdebinfo.cmake"}

# What the program answers in a console, its prompt first; Windows ends
# the line in CR LF.
ANSWER = "Enter three numbers: -7, 12\r\n"


class Failure(Exception):
    pass


class Prefix:
    def __init__(self, folder, wine, wineserver):
        self.folder = folder
        self.wine = wine
        self.wineserver = wineserver
        # No Mono or Gecko to offer to install: nothing here needs them.
        self.environment = dict(os.environ, WINEPREFIX=str(folder), WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree,mshtml=")

    def run(self, *command, status=0, stdin=None):
        """Runs a command under wine and gives its output; any other exit
        status than the one expected fails with what it wrote."""
        result = subprocess.run([self.wine, *command], env=self.environment,
                                input=stdin, capture_output=True)
        if status is not None and result.returncode != status:
            raise Failure(f"{' '.join(command)}: exit status {result.returncode}, "
                          f"not {status}; standard output {result.stdout!r}, "
                          f"standard error {result.stderr!r}")
        return result

    def settle(self):
        """Waits until every program in the prefix has ended, the
        uninstaller's copy of itself among them, and the registry is on
        disk."""
        subprocess.run([self.wineserver, "-w"], env=self.environment, check=True)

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

    def path(self, key):
        """A Path value, exactly, or None where there is none."""
        values = self.query(key, "Path")
        return values["Path"][1] if values else None

    def set_path(self, key, text):
        self.run("reg", "add", key, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", text, "/f")

    def unix(self, windows_path):
        path = PureWindowsPath(windows_path)
        return self.folder / "dosdevices" / path.drive.lower() / Path(*path.parts[1:])


def entries(text):
    return text.split(";") if text else []


def check_path_plus_one(before, after, folder):
    """Every entry of before, in order, and the folder once more."""
    after_entries = entries(after)
    if after_entries.count(folder) != entries(before).count(folder) + 1:
        raise Failure(f"PATH has {folder} {after_entries.count(folder)} times: {after!r}")
    rest = list(after_entries)
    del rest[len(rest) - 1 - rest[::-1].index(folder)]
    if rest != entries(before):
        raise Failure(f"PATH was {before!r} and is now {after!r}")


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


def check_installed(prefix, root, version, files):
    values = installation(prefix, root)
    for name, expected in [("DisplayName", KEY), ("DisplayVersion", version),
                           ("Publisher", "the extremes authors")]:
        if values.get(name) != expected:
            raise Failure(f"the uninstall key's {name} is {values.get(name)!r}, not {expected!r}")
    if "MIT" not in values.get("Comments", ""):
        raise Failure(f"the uninstall key names no licence: {values}")
    location = values["InstallLocation"]
    on_disk = prefix.unix(location)
    found = {str(PureWindowsPath(path.relative_to(on_disk)))
             for path in on_disk.rglob("*") if path.is_file()}
    if found != files:
        raise Failure(f"{location} holds {sorted(found)}, not {sorted(files)}")
    if len(uninstallers(prefix, root)) != 1:
        raise Failure(f"uninstallers: {uninstallers(prefix, root)}")
    return location


def check_runs_by_name(prefix):
    """A new cmd, started after the install, finds the program on PATH."""
    result = prefix.run("cmd", "/c", "echo 4, -7, 12 | extremes")
    if result.stdout.decode() != ANSWER:
        raise Failure(f"extremes answered {result.stdout!r}, not {ANSWER!r}; "
                      f"standard error {result.stderr!r}")


def install(prefix, installer, *options):
    prefix.run(str(installer), "/S", *options)
    prefix.settle()


def uninstall(prefix, root):
    command = installation(prefix, root)["QuietUninstallString"]
    program, _, options = command[1:].partition('" ')
    prefix.run(program, *options.split())
    prefix.settle()


def check_removed(prefix, root, location, paths_before):
    if prefix.unix(location).exists():
        raise Failure(f"{location} is still there")
    if prefix.query(rf"{root}\{UNINSTALL}\{KEY}") is not None:
        raise Failure(rf"{root}\{UNINSTALL}\{KEY} is still there")
    for key, before in paths_before.items():
        if prefix.path(key) != before:
            raise Failure(f"{key} Path was {before!r} and is now {prefix.path(key)!r}")


def paths(prefix):
    return {key: prefix.path(key) for key in (MACHINE_ENVIRONMENT, USER_ENVIRONMENT)}


# Where an install for each scope puts things: the registry's root, the
# environment whose PATH it changes, and the folder that it installs into.
SCOPES = {
    "HKLM": (MACHINE_ENVIRONMENT, r"C:\Program Files\extremes"),
    "HKCU": (USER_ENVIRONMENT, r"C:\users\*\AppData\Local\Programs\extremes"),
}


def install_and_remove(prefix, installer, version, root, *options):
    environment, folder = SCOPES[root]
    before = paths(prefix)
    install(prefix, installer, *options)
    location = check_installed(prefix, root, version, DEFAULT_FILES)
    if not PureWindowsPath(location).match(folder):
        raise Failure(f"installed in {location}, not {folder}")
    for other_root, (other_environment, _) in SCOPES.items():
        if other_root != root:
            if prefix.query(rf"{other_root}\{UNINSTALL}\{KEY}") is not None:
                raise Failure(f"registered in {other_root} too")
            if prefix.path(other_environment) != before[other_environment]:
                raise Failure(f"{other_environment} Path changed")
    check_path_plus_one(before[environment], prefix.path(environment), location + r"\bin")
    check_runs_by_name(prefix)
    uninstall(prefix, root)
    check_removed(prefix, root, location, before)


def for_all_users(prefix, installer, version):
    install_and_remove(prefix, installer, version, "HKLM")


def for_current_user(prefix, installer, version):
    install_and_remove(prefix, installer, version, "HKCU", "/CurrentUser")


def twice(prefix, installer, version):
    """With the components for developers, and again over it, which keeps
    them, and keeps its PATH entry where it was, before one added since."""
    before = paths(prefix)
    install(prefix, installer, "/Components=runtime,development")
    location = check_installed(prefix, "HKLM", version, DEVELOPMENT_FILES)
    check_path_plus_one(before[MACHINE_ENVIRONMENT], prefix.path(MACHINE_ENVIRONMENT),
                        location + r"\bin")
    prefix.set_path(MACHINE_ENVIRONMENT, prefix.path(MACHINE_ENVIRONMENT) + r";C:\Later\bin")
    before_again = paths(prefix)
    install(prefix, installer)
    check_installed(prefix, "HKLM", version, DEVELOPMENT_FILES)
    if paths(prefix) != before_again:
        raise Failure(f"PATH was {before_again} and is now {paths(prefix)}")
    before[MACHINE_ENVIRONMENT] += r";C:\Later\bin"
    check_runs_by_name(prefix)
    uninstall(prefix, "HKLM")
    check_removed(prefix, "HKLM", location, before)


def long_path(prefix, installer, version):
    """A PATH longer than NSIS's strings, ending in a separator, comes back
    whole. (Wine gives its processes no more than about 1000 characters of
    it, so the program is not run by name here.)"""
    tools = ";".join(rf"C:\Tools\tool-{number:02}\bin" for number in range(60))
    prefix.set_path(MACHINE_ENVIRONMENT, f"{prefix.path(MACHINE_ENVIRONMENT)};{tools};")
    before = paths(prefix)
    install(prefix, installer)
    location = check_installed(prefix, "HKLM", version, DEFAULT_FILES)
    check_path_plus_one(before[MACHINE_ENVIRONMENT], prefix.path(MACHINE_ENVIRONMENT),
                        location + r"\bin")
    uninstall(prefix, "HKLM")
    check_removed(prefix, "HKLM", location, before)


def already_on_path(prefix, installer, version):
    """A folder that was on PATH before stays there after the uninstall."""
    folder = r"C:\Program Files\extremes\bin"
    prefix.set_path(MACHINE_ENVIRONMENT, f"{folder};{prefix.path(MACHINE_ENVIRONMENT)}")
    before = paths(prefix)
    install(prefix, installer)
    location = check_installed(prefix, "HKLM", version, DEFAULT_FILES)
    if paths(prefix) != before:
        raise Failure(f"PATH was {before} and is now {paths(prefix)}")
    check_runs_by_name(prefix)
    uninstall(prefix, "HKLM")
    check_removed(prefix, "HKLM", location, before)


def moved(prefix, installer, version):
    """Installed again into another folder, it leaves nothing in the first."""
    before = paths(prefix)
    install(prefix, installer)
    first = check_installed(prefix, "HKLM", version, DEFAULT_FILES)
    install(prefix, installer, r"/D=C:\Tools\extremes")
    location = check_installed(prefix, "HKLM", version, DEFAULT_FILES)
    if prefix.unix(first).exists() or location != r"C:\Tools\extremes":
        raise Failure(f"installed in {location} after {first}, which is still there")
    check_path_plus_one(before[MACHINE_ENVIRONMENT], prefix.path(MACHINE_ENVIRONMENT),
                        location + r"\bin")
    check_runs_by_name(prefix)
    uninstall(prefix, "HKLM")
    check_removed(prefix, "HKLM", location, before)


def path_unreadable(prefix, installer, version):
    """A Path value that is not text is left alone, and the installer says
    so in its exit status, with the program installed all the same."""
    prefix.run("reg", "add", MACHINE_ENVIRONMENT, "/v", "Path", "/t", "REG_DWORD", "/d", "7", "/f")
    before = prefix.query(MACHINE_ENVIRONMENT, "Path")
    prefix.run(str(installer), "/S", status=2)
    prefix.settle()
    location = check_installed(prefix, "HKLM", version, DEFAULT_FILES)
    if prefix.query(MACHINE_ENVIRONMENT, "Path") != before:
        raise Failure(f"Path was {before} and is now {prefix.query(MACHINE_ENVIRONMENT, 'Path')}")
    uninstall(prefix, "HKLM")
    check_removed(prefix, "HKLM", location, {})


def upgrade(prefix, installer, version, newer, newer_version):
    """A newer version over an older one takes its place: one entry in the
    list, with the newer version, and one on PATH, where it was."""
    before = paths(prefix)
    install(prefix, installer)
    location = check_installed(prefix, "HKLM", version, DEFAULT_FILES)
    path_after_first = prefix.path(MACHINE_ENVIRONMENT)
    install(prefix, newer)
    if check_installed(prefix, "HKLM", newer_version, DEFAULT_FILES) != location:
        raise Failure(f"the newer version is not in {location}")
    if prefix.path(MACHINE_ENVIRONMENT) != path_after_first:
        raise Failure(f"PATH was {path_after_first!r} and is now "
                      f"{prefix.path(MACHINE_ENVIRONMENT)!r}")
    check_runs_by_name(prefix)
    uninstall(prefix, "HKLM")
    check_removed(prefix, "HKLM", location, before)


CASES = {"upgrade": upgrade, "for_all_users": for_all_users, "moved": moved,
         "path_unreadable": path_unreadable, "for_current_user": for_current_user,
         "twice": twice, "long_path": long_path, "already_on_path": already_on_path}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("case", choices=CASES)
    parser.add_argument("installer", type=Path)
    parser.add_argument("version")
    parser.add_argument("prefix", type=Path)
    parser.add_argument("wine", nargs="?", default="wine")
    parser.add_argument("wineserver", nargs="?", default="wineserver")
    parser.add_argument("--newer", nargs=2, default=[], metavar=("INSTALLER", "VERSION"))
    options = parser.parse_args()
    shutil.rmtree(options.prefix, ignore_errors=True)
    options.prefix.mkdir(parents=True)
    prefix = Prefix(options.prefix, options.wine, options.wineserver)
    try:
        prefix.run("cmd", "/c", "exit")
        CASES[options.case](prefix, options.installer.resolve(), options.version, *options.newer)
    except Failure as failure:
        sys.exit(f"{options.case}: {failure}")
    finally:
        subprocess.run([options.wineserver, "-k"], env=prefix.environment)
    shutil.rmtree(options.prefix)
    print(f"{options.case}: passed")


if __name__ == "__main__":
    main()
