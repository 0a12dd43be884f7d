#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that a debugger finds the debug symbols of the installed program
and shared library: in their -dbgsym packages, by the binaries' build IDs,
as on a system where all of them are installed, and without those packages
none, so that the symbols come from them alone; for the Linux archive,
whose program is linked statically, in the debug archive beside it, by the
same build IDs, and without it none; or, for Windows, in the debug archive
beside the zip, whose binaries are the zip's once stripped (and the zip's
without their signatures, where signed). Without gdb,
says so and exits with 77, which the tests take as skipped.

    debug_symbols.py FOLDER
    debug_symbols.py CPACK CPACK_CONFIG [GENERATOR...]
    debug_symbols.py --archive ARCHIVE
    debug_symbols.py --windows ZIP STRIP

FOLDER holds the Debian packages, each -dbgsym package among them; or they
are made for the check with CPACK from the build's CPACK_CONFIG, with the
archive and its debug archive (GENERATORS, DEB and TGZ unless given). ARCHIVE is
the Linux .tar.gz, with its -debug.tar.gz beside it; ZIP the Windows zip,
with its -debug.zip beside it; STRIP the toolchain's strip.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile
from pathlib import Path

# Each installed binary, and a function of each source file in it, with the
# source file that gdb should name.
PROGRAM = [("main", "main.cpp"), ("maximum", "extremes.c")]
LIBRARY = [("maximum", "extremes.c"), ("minimum", "extremes.c")]
BINARIES = [("usr/bin/extremes", PROGRAM), ("usr/lib/**/libextremes.so.*.*.*", LIBRARY)]
ARCHIVE_BINARIES = [("bin/extremes", PROGRAM), ("lib/libextremes.so.*.*.*", LIBRARY)]
WINDOWS_BINARIES = [("bin/extremes.exe", PROGRAM), ("bin/extremes.dll", LIBRARY)]
# Where the reader is told how gdb finds the archive's debug information.
DOCUMENT = Path(__file__).resolve().parent.parent / "doc" / "packaging.md"


def unpack(packages, root):
    for package in packages:
        subprocess.run(["dpkg-deb", "-x", str(package), str(root)], check=True)


def lines(binary, functions, debug_dir):
    """What gdb says of each function's first line, looking for debug symbols
    in DEBUG_DIR alone, not asking any debuginfod server."""
    command = ["gdb", "-nx", "-batch", "-ex", f"set debug-file-directory {debug_dir}",
               "-ex", f"file {binary}"]
    for function, _ in functions:
        command += ["-ex", f"info line {function}"]
    environment = dict(os.environ, DEBUGINFOD_URLS="")
    # Where gdb finds no function, it says so and fails: that is an answer.
    return subprocess.run(command, env=environment, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True).stdout


def documented_lines(stem, binary, functions, folder):
    """What gdb says of each function's first line in BINARY, one of the
    archive STEM's, run as DOCUMENT says, in FOLDER, which holds the
    archive and its debug archive: its commands as written, the program's
    path made BINARY's, and the questions and -batch after them."""
    steps = re.search(r"gdb finds it.*?```sh\n(.*?)```", DOCUMENT.read_text(), re.DOTALL)[1]
    steps = steps.replace("extremes-<version>-Linux", stem)
    asked = " ".join(["-nx -batch", *(f"-ex {shlex.quote(f'info line {function}')}"
                                      for function, _ in functions)])
    program = f"{stem}/bin/extremes"
    if program not in steps:
        sys.exit(f"{DOCUMENT}: its commands for the debug archive run no {program}")
    steps = steps.replace(program, f"{stem}/{binary} {asked}")
    environment = dict(os.environ, DEBUGINFOD_URLS="")
    return subprocess.run(["bash", "-e", "-c", steps], cwd=folder, env=environment,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout


def missing_lines(said, functions):
    """The functions whose source line gdb did not find."""
    for function, source in functions:
        if not re.search(rf'^Line \d+ of "[^"]*\b{re.escape(source)}"'
                         rf'.* <{function}(?:\(\))?\+?\d*>', said, re.MULTILINE):
            yield f"no line of {source} for {function} in its debug symbols"


def signed(binary):
    """Whether the PE file BINARY has an Authenticode signature: a certificate
    table, the fifth of the PE32+ optional header's data directories."""
    header = int.from_bytes(binary[0x3C:0x40], "little") + 24
    entry = header + 112 + 4 * 8
    return int.from_bytes(binary[entry + 4:entry + 8], "little") != 0


def without_signature(binary, temporary):
    """BINARY as it was before it was signed, where it is."""
    if not signed(binary):
        return binary
    folder = Path(temporary)
    (folder / "signed").write_bytes(binary)
    # osslsigncode overwrites nothing.
    (folder / "unsigned").unlink(missing_ok=True)
    subprocess.run(["osslsigncode", "remove-signature", "-in", str(folder / "signed"),
                    "-out", str(folder / "unsigned")], check=True, stdout=subprocess.DEVNULL)
    return (folder / "unsigned").read_bytes()


def windows_problems(shipped, strip):
    debug = shipped.with_name(shipped.stem + "-debug.zip")
    with tempfile.TemporaryDirectory() as temporary, zipfile.ZipFile(shipped) as packed, \
            zipfile.ZipFile(debug) as debug_packed:
        for path, functions in WINDOWS_BINARIES:
            name = f"{shipped.stem}/{path}"
            unstripped = Path(temporary) / Path(path).name
            unstripped.write_bytes(debug_packed.read(f"{debug.stem}/{path}"))
            said = lines(unstripped, functions, temporary)
            print(said, end="")
            for problem in missing_lines(said, functions):
                yield f"{debug.name}: {path}: {problem}"
            # Stripped as the build strips it, with the link's time 0.
            subprocess.run([strip, str(unstripped)], check=True,
                           env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
            if unstripped.read_bytes() != without_signature(packed.read(name), temporary):
                yield f"{debug.name}: {path}, once stripped, is not the {path} of {shipped.name}"


def archive_problems(shipped):
    """The archive's binaries, as unpacked, with its debug archive as the
    packaging notes say, and without it."""
    stem = shipped.name.removesuffix(".tar.gz")
    debug = shipped.with_name(f"{stem}-debug.tar.gz")
    with tempfile.TemporaryDirectory() as temporary:
        shutil.copy(debug, temporary)
        for archive in (shipped,):
            with tarfile.open(archive) as packed:
                # Python's own filter for untrusted archives, where it has one.
                safe = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}
                packed.extractall(temporary, **safe)
        root = Path(temporary) / stem
        for pattern, functions in ARCHIVE_BINARIES:
            found = sorted(root.glob(pattern))
            if len(found) != 1:
                yield f"{shipped.name}: {len(found)} files match {pattern}, not one"
                continue
            binary = found[0]
            said = documented_lines(stem, binary.relative_to(root), functions, temporary)
            print(said, end="")
            for problem in missing_lines(said, functions):
                yield f"{debug.name}: {pattern}: {problem}"
            said = lines(binary, functions, Path(temporary) / "nowhere")
            if re.search(r"^Line \d+ of ", said, re.MULTILINE):
                yield f"{shipped.name}: {pattern} has lines of its sources without {debug.name}"


def problems(folder):
    packages = sorted(folder.glob("*.deb"))
    debug = [package for package in packages if "-dbgsym_" in package.name]
    if not debug:
        yield f"{folder} has no -dbgsym package"
        return
    with tempfile.TemporaryDirectory() as temporary:
        with_symbols = Path(temporary) / "with"
        without = Path(temporary) / "without"
        unpack(packages, with_symbols)
        unpack([package for package in packages if package not in debug], without)
        for pattern, functions in BINARIES:
            found = sorted(with_symbols.glob(pattern))
            if len(found) != 1:
                yield f"{len(found)} files match {pattern}, not one"
                continue
            binary = found[0].relative_to(with_symbols)
            said = lines(with_symbols / binary, functions, with_symbols / "usr/lib/debug")
            print(said, end="")
            for problem in missing_lines(said, functions):
                yield f"{binary}: {problem}"
            said = lines(without / binary, functions, without / "usr/lib/debug")
            if re.search(r"^Line \d+ of ", said, re.MULTILINE):
                yield f"{binary}: has lines of its sources without the -dbgsym packages"


def main():
    arguments = sys.argv[1:]
    if not shutil.which("gdb"):
        print("skipped: gdb, which finds the debug symbols, is not installed")
        sys.exit(77)
    if len(arguments) == 2 and arguments[0] == "--archive":
        found = list(archive_problems(Path(arguments[1])))
    elif len(arguments) == 3 and arguments[0] == "--windows":
        found = list(windows_problems(Path(arguments[1]), arguments[2]))
    elif arguments and not arguments[0].startswith("--"):
        with tempfile.TemporaryDirectory() as made:
            folder = Path(arguments[0])
            if len(arguments) >= 2:
                folder = Path(made)
                generators = ";".join(arguments[2:] or ["DEB", "TGZ"])
                subprocess.run([arguments[0], "-G", generators, "--config", arguments[1],
                                "-B", made], stdout=subprocess.DEVNULL, check=True)
            found = list(problems(folder))
            for archive in folder.glob("*.tar.gz"):
                # The source archive, extremes-<version>.tar.gz, has no binaries.
                source = re.fullmatch(r"[^-]+-\d+\.\d+\.\d+(?:~\w+)?\.tar\.gz", archive.name)
                if not archive.name.endswith("-debug.tar.gz") and not source:
                    found += archive_problems(archive)
    else:
        sys.exit(__doc__)
    for problem in found:
        print(problem)
    if not found:
        print("the program's and the library's debug symbols found")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
