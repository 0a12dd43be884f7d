#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What doc/windows.md tells package managers, checked against the
installer's own exit codes, the switches and the uninstall command that the
installer's tests use, and the packages themselves: the table of exit codes
with what winget and Intune make of each, the Intune settings, the winget
manifest and the Scoop manifest.

    manifests_test.py DOCUMENT VERSION VENDOR DESCRIPTION ZIP

VERSION is the packages' version, as their names give it; ZIP the zip that
the Scoop manifest installs. Exits with 77, skipped,
where Python has no yaml module (Debian's python3-yaml).
"""

import argparse
import json
import re
import sys
import zipfile
from pathlib import PurePosixPath, PureWindowsPath

from installer_test import (ANOTHER_RUNNING, CODES, CURRENT_USER, EACH_USER_UNINSTALL,
                            FOLDER_OPTION, IN_USE, KEY, NEWER_INSTALLED, NOT_INSTALLED,
                            PATH_UNCHANGED, SCRIPT_STOPPED, SILENT, USAGE,
                            quiet_uninstall_command)
from wine import Failure

try:
    import yaml
except ImportError:
    yaml = None

SKIPPED = 77
MACHINE_FOLDER = r"C:\Program Files\extremes"

# NSIS's own code for a run that the user cancelled.
CANCELLED = 1
# What winget should make of each code: the response for a failure that it
# can explain, "success", or "failure" for any other.
WINGET = {CODES["DONE"]: "success", PATH_UNCHANGED: "success", CANCELLED: "cancelledByUser",
          USAGE: "invalidParameter", NEWER_INSTALLED: "downgrade", IN_USE: "packageInUse",
          NOT_INSTALLED: "invalidParameter", ANOTHER_RUNNING: "installInProgress"}
# And Intune: a success, a run to retry later, or (any other) a failure.
# The code's response is the table's where none is given here, as long as
# it is no success.
INTUNE = {CODES["DONE"]: "success", PATH_UNCHANGED: "success", ANOTHER_RUNNING: "retry"}


def section(document, heading):
    """The text under a heading, up to the next one of its level or higher."""
    level = heading.split(" ")[0]
    start = document.index(heading + "\n")
    ending = re.compile(rf"^#{{1,{len(level)}}} ", re.M)
    following = ending.search(document, start + len(heading))
    return document[start:following.start() if following else len(document)]


def table(text):
    """The rows of the first table in text, cells stripped, the header
    and its rule left out."""
    rows = [[cell.strip() for cell in line.strip().strip("|").split("|")]
            for line in text.splitlines() if line.startswith("|")]
    return rows[2:]


def block(text, language):
    found = re.search(rf"^```{language}\n(.*?)^```", text, re.M | re.S)
    if not found:
        raise Failure(f"no {language} block")
    return found[1]


def meaning(cell):
    """A table cell's word for a package manager: `response` or a word."""
    return cell.strip("`").split(" ")[0]


def check_codes(rows):
    codes = {int(row[0]): row for row in rows}
    expected = set(CODES.values()) | {CANCELLED, SCRIPT_STOPPED}
    if set(codes) != expected:
        raise Failure(f"the table has the codes {sorted(codes)}, the installer {sorted(expected)}")
    for code, row in codes.items():
        winget, intune = meaning(row[3]), meaning(row[4])
        right = winget == WINGET[code] if code in WINGET else winget != "success"
        if not right:
            raise Failure(f"the table gives winget {winget!r} for {code}")
        if intune != INTUNE.get(code, "failed"):
            raise Failure(f"the table gives Intune {intune!r} for {code}")
    return codes


def check_winget(manifest, codes, version, vendor, description):
    responses = {code: meaning(row[3]) for code, row in codes.items()
                 if row[3].startswith("`")}
    given = {entry["InstallerReturnCode"]: entry["ReturnResponse"]
             for entry in manifest["ExpectedReturnCodes"]}
    if given != responses:
        raise Failure(f"the winget manifest's return codes are {given}, the table's {responses}")
    successes = {code for code, row in codes.items() if meaning(row[3]) == "success"}
    if set(manifest["InstallerSuccessCodes"]) != successes - {CODES["DONE"]}:
        raise Failure(f"winget's success codes are {manifest['InstallerSuccessCodes']}")
    expected = {"PackageVersion": version, "Publisher": vendor, "PackageName": KEY,
                "ShortDescription": description, "InstallerType": "nullsoft",
                "InstallerSwitches": {"Silent": SILENT, "SilentWithProgress": SILENT,
                                      "InstallLocation": FOLDER_OPTION + "<INSTALLPATH>"}}
    for name, value in expected.items():
        if manifest.get(name) != value:
            raise Failure(f"the winget manifest's {name} is {manifest.get(name)!r}, not {value!r}")
    installer = f"{KEY}-{version}-win64.exe"
    scopes = {}
    for entry in manifest["Installers"]:
        if PurePosixPath(entry["InstallerUrl"]).name != installer or entry["ProductCode"] != KEY:
            raise Failure(f"a winget installer is {entry}")
        scopes[entry["Scope"]] = entry.get("InstallerSwitches", {}).get("Custom")
    if scopes != {"machine": None, "user": CURRENT_USER}:
        raise Failure(f"the winget manifest's scopes take {scopes}")


def check_intune(rows, version):
    settings = {row[0]: row[1:] for row in rows}
    installer = f"{KEY}-{version}-win64.exe"
    expected = {"install command": [f"`{installer} {SILENT}`",
                                    f"`{installer} {SILENT} {CURRENT_USER}`"]}
    if settings.get("install command") != expected["install command"]:
        raise Failure(f"the Intune install commands are {settings.get('install command')}")
    machine, each_user = settings["uninstall command"]
    if machine != f"`{quiet_uninstall_command(MACHINE_FOLDER)}`":
        raise Failure(f"the Intune uninstall command is {machine}")
    if not each_user.startswith(f"`{EACH_USER_UNINSTALL}`"):
        raise Failure(f"the Intune uninstall command for each user is {each_user}")


def check_scoop(manifest, version, archive):
    zip_name = f"{KEY}-{version}-win64.zip"
    bit64 = manifest["architecture"]["64bit"]
    if manifest["version"] != version or PurePosixPath(bit64["url"]).name != zip_name:
        raise Failure(f"the Scoop manifest is for {manifest['version']}, {bit64['url']}")
    program = f"{bit64['extract_dir']}/{PureWindowsPath(manifest['bin']).as_posix()}"
    with zipfile.ZipFile(archive) as opened:
        if program not in opened.namelist():
            raise Failure(f"the zip holds no {program}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("document")
    parser.add_argument("version")
    parser.add_argument("vendor")
    parser.add_argument("description")
    parser.add_argument("zip")
    options = parser.parse_args()
    if yaml is None:
        print("skipped: Python has no yaml module (python3-yaml) to read the winget manifest")
        sys.exit(SKIPPED)
    with open(options.document, encoding="utf-8") as file:
        document = file.read().replace("<version>", options.version)
    try:
        codes = check_codes(table(section(document, "### Exit codes")))
        managers = section(document, "### For package managers")
        check_winget(yaml.safe_load(block(managers, "yaml")), codes, options.version,
                     options.vendor, options.description)
        check_intune(table(managers), options.version)
        check_scoop(json.loads(block(managers, "json")), options.version, options.zip)
    except Failure as failure:
        sys.exit(f"{options.document}: {failure}")
    print("the package managers' mapping agrees with the installer")


if __name__ == "__main__":
    main()
