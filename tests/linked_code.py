#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that what the shipped binaries link in of others' code is named:
found again here from the linker's maps of them, each object and member of
a static library that a link took outside the build tree, and the Debian
package that owns it, the notices must name each such package with its
version, and a package's CycloneDX bill of materials (PACKAGE.cdx.json
beside it) must list each one with its version, and every file that the
package holds with its SHA-256.

    linked_code.py notices NOTICES MAP...
    linked_code.py package PACKAGE MAP...

NOTICES is the notices file; PACKAGE a .tar.gz, .zip or .deb package whose
binaries the maps are of, or an installer, whose files are not read here.
Without dpkg-query, says so and exits with 77, which the tests take as
skipped.
"""

import hashlib
import json
import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from package_contents import read_package  # noqa: E402

MEMBER = re.compile(r"^([^ (]+\.a)\(([^ ()]+)\)", re.MULTILINE)
LOADED = re.compile(r"^LOAD (\S+\.(?:o|obj|res))$", re.MULTILINE)


def linked_files(map_file):
    """The files outside the build tree that a link took code from."""
    text = map_file.read_text()
    build_tree = map_file.resolve().parents[2]
    found = set()
    for path in [m.group(1) for m in MEMBER.finditer(text)] + LOADED.findall(text):
        path = Path(path)
        if path.is_absolute() and build_tree not in path.resolve().parents:
            found.add(path.resolve())
    return found


def owners(files):
    """The Debian package of each file, by name, its version and source
    package, and the file."""
    packages = {}
    for path in sorted(files):
        said = subprocess.run(["dpkg-query", "--search", str(path)], capture_output=True,
                              text=True)
        match = re.match(r"^(([^ ,:]+)(?::\w+)?): ", said.stdout)
        if not match:
            raise SystemExit(f"{path}: linked in, and in no Debian package")
        # By its architecture too: arm64's musl-dev is installed beside the
        # machine's own.
        qualified, package = match.groups()
        version, source = subprocess.run(
            ["dpkg-query", "--show", "--showformat=${Version}\n${source:Package}", qualified],
            capture_output=True, text=True, check=True).stdout.split("\n")
        packages[package] = (version, source, path)
    return packages


# The name that a bill gives the C library, by the Debian source package
# that it is built from.
C_LIBRARIES = {"glibc": "glibc", "cross-toolchain-base": "glibc", "musl": "musl"}


def notices_problems(notices, packages):
    for package, (version, _, path) in sorted(packages.items()):
        if f"Debian package: {package} {version}\n" not in notices:
            yield f"the notices do not name {package} {version}, of which {path} was linked in"


def bill_problems(package, packages):
    bill_file = package.with_name(package.name + ".cdx.json")
    if not bill_file.exists():
        yield f"{package.name} has no bill of materials {bill_file.name}"
        return
    bill = json.loads(bill_file.read_text())
    libraries = {component["purl"]: component for component in bill["components"]
                 if component["type"] == "library"}
    for name, (version, source, path) in sorted(packages.items()):
        wanted = [component for purl, component in libraries.items()
                  if purl.startswith(f"pkg:deb/debian/{name}@")]
        if not wanted or wanted[0]["version"] != version:
            yield f"{bill_file.name} does not list {name} {version}, of which {path} was linked in"
        elif source in C_LIBRARIES and wanted[0]["name"] != C_LIBRARIES[source]:
            yield (f"{bill_file.name} names {name}'s C library {wanted[0]['name']}, "
                   f"not {C_LIBRARIES[source]}")
    if package.suffix == ".exe":
        return
    entries, _ = read_package(package)
    files = {entry.path: hashlib.sha256(entry.data).hexdigest()
             for entry in entries if entry.kind == "file"}
    listed = {}
    for component in bill["components"]:
        if component["type"] == "file":
            path = component["name"]
            if package.suffix != ".deb":
                path = path.split("/", 1)[1]
            listed[path] = component["hashes"][0]["content"]
    for path, digest in sorted(files.items()):
        if listed.get(path) != digest:
            yield f"{bill_file.name} does not list {path} with its SHA-256 {digest}"
    for path in sorted(set(listed) - set(files)):
        yield f"{bill_file.name} lists {path}, which {package.name} does not hold"


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("notices", "package"):
        sys.exit(__doc__)
    if not shutil.which("dpkg-query"):
        print("skipped: dpkg-query, which finds the package of each file linked in, is absent")
        sys.exit(77)
    kind, target, maps = sys.argv[1], Path(sys.argv[2]), map(Path, sys.argv[3:])
    packages = owners(set().union(*map(linked_files, maps)))
    if kind == "notices":
        found = list(notices_problems(target.read_text(), packages))
    else:
        found = list(bill_problems(target, packages))
        if target.suffix != ".exe":
            entries, _ = read_package(target)
            notices = [entry for entry in entries if entry.path.endswith("/NOTICES")]
            if notices:
                found += notices_problems(notices[0].data.decode(), packages)
    for problem in found:
        print(problem)
    if not found:
        print(f"{target.name}: names all it links in: {', '.join(sorted(packages)) or 'nothing'}")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
