#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that each package holds what it is for and nothing else: the Linux
archive and the Windows zip everything that is installed, each Debian
package its own part of it.

    package_contents.py PACKAGE...
"""

import io
import re
import sys
import tarfile
import zipfile
from pathlib import Path

LIB = r"lib/(?:[^/]+/)?"  # Debian's multiarch folder, where there is one
CMAKE_PACKAGE = [LIB + r"cmake/extremes/extremesConfig\.cmake",
                 LIB + r"cmake/extremes/extremesConfigVersion\.cmake",
                 LIB + r"cmake/extremes/extremesTargets(?:-\w+)?\.cmake"]
HEADERS = [r"include/extremes\.h", r"include/extremes\.hpp"]
DEVELOPMENT = HEADERS + CMAKE_PACKAGE + [
    LIB + r"libextremes\.a", LIB + r"libextremes\.so", LIB + r"pkgconfig/extremes\.pc",
    r"share/man/man3/maximum\.3\.gz", r"share/man/man3/minimum\.3\.gz"]
PROGRAM = [r"bin/extremes", r"share/man/man1/extremes\.1\.gz"]
RUNTIME = [LIB + r"libextremes\.so\.\d+", LIB + r"libextremes\.so\.\d+\.\d+\.\d+"]


def debian_files(package):
    doc = f"share/doc/{package}/"
    return [doc + "copyright", doc + r"changelog\.gz"]


# A package's kind, by its file name, and the paths it holds, as patterns of
# whole paths below its top folder.
KINDS = [
    (r"extremes-[\d.]+-Linux\.tar\.gz",
     PROGRAM + RUNTIME + DEVELOPMENT + [r"share/doc/extremes/LICENSE"]),
    (r"extremes-[\d.]+-win64\.zip",
     HEADERS + CMAKE_PACKAGE + [
         r"bin/extremes\.exe", r"bin/extremes\.dll", r"lib/libextremes\.a",
         r"lib/libextremes\.dll\.a", r"lib/extremes\.lib", r"lib/pkgconfig/extremes\.pc",
         r"share/doc/extremes/LICENSE"]),
    (r"extremes_[\d.]+_\w+\.deb",
     ["usr/" + path for path in PROGRAM + debian_files("extremes")]),
    (r"libextremes\d+_[\d.]+_\w+\.deb",
     ["usr/" + path for path in RUNTIME + debian_files(r"libextremes\d+")]),
    (r"libextremes-dev_[\d.]+_\w+\.deb",
     ["usr/" + path for path in DEVELOPMENT + debian_files("libextremes-dev")]),
]


def ar_members(data):
    """The members of an ar archive, as a .deb is, by name."""
    members = {}
    at = len(b"!<arch>\n")
    while at < len(data):
        name = data[at:at + 16].decode().strip().rstrip("/")
        size = int(data[at + 48:at + 58])
        members[name] = data[at + 60:at + 60 + size]
        at += 60 + size + size % 2
    return members


def files(package):
    """The paths of the files and links that a package holds."""
    if package.suffix == ".zip":
        with zipfile.ZipFile(package) as packed:
            names = [name for name in packed.namelist() if not name.endswith("/")]
    elif package.suffix == ".deb":
        data = next(member for name, member in ar_members(package.read_bytes()).items()
                    if name.startswith("data.tar"))
        with tarfile.open(fileobj=io.BytesIO(data)) as packed:
            names = [member.name for member in packed if not member.isdir()]
    else:
        with tarfile.open(package) as packed:
            names = [member.name for member in packed if not member.isdir()]
    # Below the top folder: the archive's own, or the root's "./".
    return [name.split("/", 1)[1] for name in names if "/" in name]


def problems(package):
    for kind, expected in KINDS:
        if re.fullmatch(kind, package.name):
            patterns = [re.compile(path) for path in expected]
            break
    else:
        yield "not a kind of package that this check knows"
        return
    found = files(package)
    for pattern in patterns:
        if not any(pattern.fullmatch(name) for name in found):
            yield f"has nothing that matches {pattern.pattern}"
    for name in found:
        if not any(pattern.fullmatch(name) for pattern in patterns):
            yield f"has {name}, which it should not"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    failed = False
    for package in map(Path, sys.argv[1:]):
        found = list(problems(package))
        for problem in found:
            print(f"{package.name}: {problem}")
        if not found:
            print(f"{package.name}: complete")
        failed = failed or bool(found)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
