#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the Authenticode signatures of the Windows packages that cpack made
with a certificate: of each program and DLL in the zip, of the installer, of
the PATH tool that the installer holds, and of the uninstaller as the
installer writes it, installed here under wine in a prefix of the check's
own, which the installer's bill must list by that file's SHA-256. Each
must verify against CERT alone, as osslsigncode verifies it, and with
--time-stamps carry a time stamp that verifies against TSA_CERT. Without
osslsigncode, says so and exits with 77.

    authenticode.py [--time-stamps TSA_CERT] CERT FOLDER [WINE]

FOLDER is where cpack made the packages, its staging folder inside.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path
from typing import NamedTuple, Optional


def verify(cert, binary, name):
    """What is wrong with BINARY's signature, if anything."""
    command = ["osslsigncode", "verify", "-CAfile", str(cert.signer), "-in", str(binary)]
    if cert.stamper:
        command[2:2] = ["-TSA-CAfile", str(cert.stamper)]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0 or "Succeeded" not in result.stdout:
        yield f"{name}: no signature that verifies: {(result.stdout + result.stderr).strip()}"
    elif cert.stamper and "Timestamp Server Signature verification: ok" not in result.stdout:
        yield f"{name}: no time stamp that verifies: {result.stdout.strip()}"
    else:
        print(f"{name}: signed{', time-stamped' if cert.stamper else ''}, verified")


def installed_uninstaller(cert, installer, wine, temporary):
    """The uninstaller, as installing under wine writes it."""
    prefix = Path(temporary) / "prefix"
    environment = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
                       WINEDLLOVERRIDES="mscoree,mshtml=")
    # The new prefix is made by programs that may outlast the first one;
    # the install starts once they have ended, in a prefix whose registry
    # is whole.
    subprocess.run([wine, "cmd", "/c", "exit"], env=environment, capture_output=True,
                   stdin=subprocess.DEVNULL, check=False)
    subprocess.run(["wineserver", "-w"], env=environment, check=False)
    result = subprocess.run([wine, str(installer), "/S", r"/D=C:\extremes"], env=environment,
                            capture_output=True, stdin=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=environment, check=False)
    if result.returncode != 0:
        yield f"{installer.name}: exit status {result.returncode} under wine: {result.stderr!r}"
        return
    installed = prefix / "drive_c/extremes/uninstall.exe"
    yield from verify(cert, installed, r"C:\extremes\uninstall.exe, as installed")
    # The installer's bill lists it signed, as it is installed.
    bill = json.loads(installer.with_name(f"{installer.name}.cdx.json").read_text())
    listed = [component["hashes"][0]["content"] for component in bill["components"]
              if component["name"] == "uninstall.exe"]
    digest = hashlib.sha256(installed.read_bytes()).hexdigest()
    if listed != [digest]:
        yield f"{installer.name}.cdx.json lists uninstall.exe as {listed}, not {digest}"


def problems(cert, folder, wine):
    zips = [path for path in folder.glob("extremes-*-win64.zip")]
    installers = list(folder.glob("extremes-*-win64.exe"))
    if len(zips) != 1 or len(installers) != 1:
        yield f"{folder}: not one zip and one installer"
        return
    with tempfile.TemporaryDirectory() as temporary:
        with zipfile.ZipFile(zips[0]) as packed:
            binaries = [name for name in packed.namelist() if re.search(r"\.(exe|dll)$", name)]
            if not binaries:
                yield f"{zips[0].name} holds no program or DLL"
            for name in binaries:
                unpacked = Path(packed.extract(name, temporary))
                yield from verify(cert, unpacked, f"{zips[0].name}: {name}")
        yield from verify(cert, installers[0], installers[0].name)
        # The tool that the installer's script packs.
        script = next(folder.glob("_CPack_Packages/*/NSIS/project.nsi"))
        tools = set(re.findall(r'^\s*File "/oname=[^"]*" "([^"]+)"$', script.read_text(),
                               re.MULTILINE))
        if not tools:
            yield f"{script} packs no tool"
        for tool in sorted(tools):
            yield from verify(cert, tool, f"{installers[0].name}: {Path(tool).name}")
        if shutil.which(wine):
            yield from installed_uninstaller(cert, installers[0], wine, temporary)
        else:
            print(f"the installed uninstaller not checked: no {wine}")


class Certificates(NamedTuple):
    signer: Path
    stamper: Optional[Path]  # the time-stamp authority's, where stamps are due


def main():
    arguments = sys.argv[1:]
    stamper = None
    if arguments[:1] == ["--time-stamps"] and len(arguments) > 1:
        stamper, arguments = Path(arguments[1]), arguments[2:]
    if len(arguments) not in (2, 3):
        sys.exit(__doc__)
    if not shutil.which("osslsigncode"):
        print("skipped: osslsigncode, which verifies the signatures, is not installed")
        sys.exit(77)
    cert, folder = Certificates(Path(arguments[0]), stamper), Path(arguments[1])
    wine = arguments[2] if len(arguments) == 3 else "wine"
    found = list(problems(cert, folder, wine))
    for problem in found:
        print(problem)
    if not found:
        print("every binary signed, the uninstaller as installed among them")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
