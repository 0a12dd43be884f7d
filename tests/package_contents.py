#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that each package holds what it is for and nothing else: the Linux
archive and the Windows zip everything that is installed, each Debian
package its own part of it, each -dbgsym package and the debug archives
the debug information of the binaries. Also that folders are 0755,
files 0644 and programs 0755 whatever the umask they were built under, that
whatever names the version says the header's (the package's own name and
fields, its changelog and manual pages the changelog's), that every folder
of an archive is an entry of its own before what it holds, so that it
unpacks 0755 under any umask, and that nothing in a package depends on the
file system it was made on: its entries come sorted by path, a Debian
package's members are 0644 and its Installed-Size is the sum of its files'
lengths.

    package_contents.py PACKAGE...
"""

import gzip
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import binary_interface  # noqa: E402

HEADER = Path(__file__).resolve().parent.parent / "include" / "extremes.h"
CHANGELOG = Path(__file__).resolve().parent.parent / "cmake" / "debian" / "changelog"


def contents(lib):
    """The paths of each part of the installed tree, libraries in LIB."""
    cmake_package = [lib + r"cmake/extremes/extremesConfig\.cmake",
                     lib + r"cmake/extremes/extremesConfigVersion\.cmake",
                     lib + r"cmake/extremes/extremesTargets(?:-\w+)?\.cmake"]
    headers = [r"include/extremes\.h", r"include/extremes\.hpp"]
    development = headers + cmake_package + [
        r"include/extremes\.f90",
        lib + r"libextremes\.a", lib + r"libextremes\.so", lib + r"pkgconfig/extremes\.pc",
        r"share/man/man3/maximum\.3\.gz", r"share/man/man3/minimum\.3\.gz"]
    program = [r"bin/extremes", r"share/man/man1/extremes\.1\.gz"]
    runtime = [lib + r"libextremes\.so\.\d+", lib + r"libextremes\.so\.\d+\.\d+\.\d+"]
    return headers, cmake_package, development, program, runtime


def debian_files(package):
    doc = f"share/doc/{package}/"
    return [doc + "copyright", doc + r"changelog\.gz"]


LICENCE = [r"share/doc/extremes/LICENSE"]
# The notices of the code of others that the binaries link in.
NOTICES = [r"share/doc/extremes/NOTICES"]
HEADERS, CMAKE_PACKAGE, DEVELOPMENT, PROGRAM, RUNTIME = contents("lib/")
# Debian's multiarch folder.
_, _, DEBIAN_DEVELOPMENT, _, DEBIAN_RUNTIME = contents(r"lib/[^/]+-linux-gnu/")

# A binary's debug information, by its build ID.
DEBUG_FILE = r"usr/lib/debug/\.build-id/[0-9a-f]{2}/[0-9a-f]{38}\.debug"

# A package's kind, by its file name, and the paths it holds, as patterns of
# whole paths below its top folder.
VERSION = r"(\d+\.\d+\.\d+(?:~dev)?)"
KINDS = [
    (rf"extremes-{VERSION}-Linux(?:-[a-z0-9_]+)?-debug\.tar\.gz",
     [DEBUG_FILE.removeprefix("usr/")]),
    (rf"extremes-{VERSION}-Linux(?:-\w+)?\.tar\.gz",
     PROGRAM + RUNTIME + DEVELOPMENT + LICENCE + NOTICES + [r"share/doc/extremes/README\.md"]),
    (rf"extremes-{VERSION}-win64\.zip",
     HEADERS + CMAKE_PACKAGE + LICENCE + NOTICES + [
         r"bin/extremes\.exe", r"bin/extremes\.dll", r"lib/libextremes\.a",
         r"lib/libextremes\.dll\.a", r"lib/extremes\.lib", r"lib/pkgconfig/extremes\.pc"]),
    (rf"extremes_{VERSION}_\w+\.deb",
     ["usr/" + path for path in PROGRAM + debian_files("extremes")]),
    (rf"libextremes\d+_{VERSION}_\w+\.deb",
     ["usr/" + path for path in DEBIAN_RUNTIME + debian_files(r"libextremes\d+")]),
    (rf"libextremes-dev_{VERSION}_\w+\.deb",
     ["usr/" + path for path in DEBIAN_DEVELOPMENT + debian_files("libextremes-dev")]),
    (rf"extremes-dbgsym_{VERSION}_\w+\.deb",
     [DEBUG_FILE] + ["usr/" + path for path in debian_files("extremes-dbgsym")]),
    (rf"libextremes\d+-dbgsym_{VERSION}_\w+\.deb",
     [DEBUG_FILE] + ["usr/" + path for path in debian_files(r"libextremes\d+-dbgsym")]),
    (rf"extremes-{VERSION}-win64-debug\.zip",
     [r"bin/extremes\.exe", r"bin/extremes\.dll"] + LICENCE + NOTICES),
]
# What is run, rather than read or loaded.
PROGRAMS = re.compile(r"(?:usr/)?bin/[^/]+")


@dataclass
class Entry:
    path: str  # below the package's top folder
    kind: str  # "file", "folder" or "link"
    mode: int  # None where the package keeps none
    data: bytes


@dataclass
class Member:
    mode: int
    data: bytes


def ar_members(data):
    """The members of an ar archive, as a .deb is, by name."""
    members = {}
    at = len(b"!<arch>\n")
    while at < len(data):
        name = data[at:at + 16].decode().strip().rstrip("/")
        mode = int(data[at + 40:at + 48], 8)
        size = int(data[at + 48:at + 58])
        members[name] = Member(mode, data[at + 60:at + 60 + size])
        at += 60 + size + size % 2
    return members


def tar_entries(packed):
    for member in packed:
        kind = "folder" if member.isdir() else "link" if member.issym() else "file"
        data = packed.extractfile(member).read() if member.isfile() else b""
        yield Entry(member.name, kind, member.mode, data)


def below_top(entries):
    """The entries below the top folder: the archive's own, or the root's "./"."""
    for entry in entries:
        if "/" in entry.path.rstrip("/"):
            entry.path = entry.path.rstrip("/").split("/", 1)[1]
            yield entry


def zip_mode(info):
    """The Unix mode that zip keeps of an entry made on Unix."""
    return (info.external_attr >> 16) & 0o7777 if info.create_system == 3 else None


def read_entries(package):
    """Every entry of an archive, the top folder's included."""
    if package.suffix == ".zip":
        with zipfile.ZipFile(package) as packed:
            return [Entry(info.filename.rstrip("/"), "folder" if info.is_dir() else "file",
                          zip_mode(info), packed.read(info)) for info in packed.infolist()]
    with tarfile.open(package) as packed:
        return list(tar_entries(packed))


def read_package(package):
    """The package's entries, and a Debian package's control files."""
    if package.suffix == ".zip":
        return list(below_top(read_entries(package))), []
    if package.suffix == ".deb":
        members = ar_members(package.read_bytes())
        tars = {name.split(".")[0]: tarfile.open(fileobj=io.BytesIO(member.data))
                for name, member in members.items() if name.startswith(("data.", "control."))}
        control = list(below_top(tar_entries(tars["control"])))
        return list(below_top(tar_entries(tars["data"]))), control
    return list(below_top(read_entries(package))), []


def header_version():
    parts = dict(re.findall(r"^#define EXTREMES_VERSION_(MAJOR|MINOR|PATCH) (\d+)$",
                            HEADER.read_text(), re.MULTILINE))
    return ".".join(parts[part] for part in ("MAJOR", "MINOR", "PATCH"))


def changelog_version():
    """The packages' version: the changelog's top entry's."""
    return re.match(r"extremes \(([^)]+)\) ", CHANGELOG.read_text()).group(1)


def folder_problems(entries):
    """Every folder of an archive is an entry of its own, 0755, before anything
    in it: a folder that tar or unzip makes for want of one takes the umask."""
    seen = set()
    for entry in entries:
        parent = entry.path.rpartition("/")[0]
        if parent and parent not in seen:
            yield f"has {entry.path} before the folder {parent}, or without it"
            seen.add(parent)
        if entry.kind == "folder":
            seen.add(entry.path)
            if entry.mode is not None and entry.mode != 0o755:
                yield f"has the folder {entry.path} with mode {entry.mode:04o}, not 0755"
    if entries and (entries[0].kind != "folder" or "/" in entries[0].path):
        yield f"starts with {entries[0].path}, not its top folder"


def unpacked_problems(package):
    """What tar makes of the archive, as root would unpack it under umask 077,
    keeping the modes it holds."""
    with tempfile.TemporaryDirectory() as folder:
        umask = os.umask(0o077)
        try:
            subprocess.run(["tar", "--extract", "--preserve-permissions", "--file", package,
                            "--directory", folder], check=True)
        finally:
            os.umask(umask)
        for path in sorted(Path(folder).rglob("*")):
            if path.is_dir() and not path.is_symlink():
                mode = path.stat().st_mode & 0o7777
                if mode != 0o755:
                    name = path.relative_to(folder)
                    yield f"unpacks under umask 077 with {name} {mode:04o}, not 0755"


def content_problems(entries, expected):
    found = [entry.path for entry in entries if entry.kind != "folder"]
    for pattern in expected:
        if not any(pattern.fullmatch(name) for name in found):
            yield f"has nothing that matches {pattern.pattern}"
    for name in found:
        if not any(pattern.fullmatch(name) for pattern in expected):
            yield f"has {name}, which it should not"


def mode_problems(entries, control):
    for entry in entries + control:
        if entry.mode is None or entry.kind == "link":
            continue
        wanted = 0o755 if entry.kind == "folder" or PROGRAMS.fullmatch(entry.path) else 0o644
        if entry.mode != wanted:
            yield f"has {entry.path} with mode {entry.mode:04o}, not {wanted:04o}"


def version_problems(entries, control, version, package_version):
    """What names another version than VERSION, the library's, or, where it
    names the package's, PACKAGE_VERSION."""
    said = re.escape(version)
    package_said = re.escape(package_version)
    expectations = [
        (r"include/extremes\.h", rf'^#define EXTREMES_VERSION "{said}"$'),
        (r".*/extremes\.pc", rf"^Version: {said}$"),
        (r".*/extremesConfigVersion\.cmake", rf'^set\(PACKAGE_VERSION "{said}"\)$'),
        (r"(?:.*/)?share/man/man\d/[^/]+\.gz", rf'^\.TH .* "extremes {package_said}" '),
        (r".*/changelog\.gz", rf"\Aextremes \({package_said}\) "),
        (r"control", rf"^Version: {package_said}$"),
    ]
    for entry in entries + control:
        if entry.kind != "file":
            continue
        if re.fullmatch(r".*\.so\.\d+\.\d+\.\d+", entry.path) and \
                not entry.path.endswith(f".so.{version}"):
            yield f"has {entry.path}, not version {version}"
        for path, line in expectations:
            if re.fullmatch(path, entry.path):
                text = entry.data
                if entry.path.endswith(".gz"):
                    text = gzip.decompress(text)
                if not re.search(line, text.decode(), re.MULTILINE):
                    yield f"has {entry.path}, which does not say version {version}"


def symbols_problems(entries, control):
    """A Debian symbols file lists the shared library's exports, no more, no less,
    and shlibs asks for the version of the newest."""
    symbols = next((entry for entry in control if entry.path == "symbols"), None)
    libraries = [entry for entry in entries
                 if entry.kind == "file" and re.fullmatch(r".*\.so\.\d+\.\d+\.\d+", entry.path)]
    if not libraries:
        return
    if symbols is None:
        yield "has no symbols file"
        return
    listed = dict(re.findall(r"^ (\S+)@Base (\S+)$", symbols.data.decode(), re.MULTILINE))
    exports = binary_interface.read_elf(libraries[0].data).exports
    if set(listed) != exports:
        yield f"lists the symbols {sorted(listed)}, but the library exports {sorted(exports)}"
    # A caller that shlibs alone describes needs the newest of the functions.
    shlibs = next((entry for entry in control if entry.path == "shlibs"), None)
    newest = max(listed.values(), key=lambda version: tuple(map(int, version.split("."))),
                 default=None)
    wanted = rf"^libextremes \d+ \S+ \(>= {re.escape(newest or '')}\)$"
    if shlibs is None or not re.search(wanted, shlibs.data.decode(), re.MULTILINE):
        yield f"has no shlibs file that asks for {newest}, the newest symbol's version"


def order_problems(entries):
    """Entries in the order of the directory listing would differ by file system."""
    paths = [entry.path for entry in entries]
    if paths != sorted(paths):
        yield "has its entries in another order than by path"


def installed_size(entries):
    """What dpkg-gencontrol counts: each file's length in KiB, rounded up, and
    1 KiB for each folder or link."""
    return sum(-(-len(entry.data) // 1024) if entry.kind == "file" else 1
               for entry in entries)


def deb_problems(package, entries, control):
    for name, member in ar_members(package.read_bytes()).items():
        if member.mode & 0o7777 != 0o644:
            yield f"has the member {name} with mode {member.mode & 0o7777:04o}, not 0644"
    fields = next(entry for entry in control if entry.path == "control").data.decode()
    said = re.search(r"^Installed-Size: (\d+)$", fields, re.MULTILINE)
    expected = installed_size(entries)
    if not said or int(said.group(1)) != expected:
        yield f"says {said.group(0) if said else 'no Installed-Size'}, not {expected}"


def problems(package, version, package_version):
    for kind, expected in KINDS:
        match = re.fullmatch(kind, package.name)
        if match:
            patterns = [re.compile(path) for path in expected]
            break
    else:
        yield "not a kind of package that this check knows"
        return
    if match.group(1) != package_version:
        yield f"is version {match.group(1)}, not {package_version}"
    entries, control = read_package(package)
    yield from content_problems(entries, patterns)
    yield from mode_problems(entries, control)
    yield from version_problems(entries, control, version, package_version)
    if package.suffix != ".deb":
        yield from folder_problems(read_entries(package))
    if package.name.endswith(".tar.gz"):
        yield from unpacked_problems(package)
    yield from order_problems(entries)
    if package.suffix == ".deb":
        yield from symbols_problems(entries, control)
        yield from deb_problems(package, entries, control)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    version = header_version()
    package_version = changelog_version()
    failed = False
    for package in map(Path, sys.argv[1:]):
        found = list(problems(package, version, package_version))
        for problem in found:
            print(f"{package.name}: {problem}")
        if not found:
            print(f"{package.name}: complete, version {package_version}")
        failed = failed or bool(found)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
