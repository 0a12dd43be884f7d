#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that a debugger finds the debug symbols of the installed program
and shared library in their -dbgsym packages, by the binaries' build IDs, as
on a system where all of them are installed; and that without those
packages it finds none, so that the symbols come from them alone.

    debug_symbols.py FOLDER
    debug_symbols.py CPACK CPACK_CONFIG

FOLDER holds the Debian packages, each -dbgsym package among them; or they
are made for the check with CPACK from the build's CPACK_CONFIG.
"""

import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

# Each installed binary, and a function of each source file in it, with the
# source file that gdb should name.
BINARIES = [
    ("usr/bin/extremes", [("main", "main.cpp"), ("maximum", "extremes.c")]),
    ("usr/lib/**/libextremes.so.*.*.*", [("maximum", "extremes.c"), ("minimum", "extremes.c")]),
]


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
            for function, source in functions:
                if not re.search(rf'^Line \d+ of "[^"]*\b{re.escape(source)}"'
                                 rf'.* <{function}(?:\(\))?\+?\d*>', said, re.MULTILINE):
                    yield f"{binary}: no line of {source} for {function} in its debug symbols"
            said = lines(without / binary, functions, without / "usr/lib/debug")
            if re.search(r"^Line \d+ of ", said, re.MULTILINE):
                yield f"{binary}: has lines of its sources without the -dbgsym packages"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as made:
        folder = Path(sys.argv[1])
        if len(sys.argv) == 3:
            folder = Path(made)
            subprocess.run([sys.argv[1], "-G", "DEB", "--config", sys.argv[2], "-B", made],
                           stdout=subprocess.DEVNULL, check=True)
        found = list(problems(folder))
    for problem in found:
        print(problem)
    if not found:
        print("the program's and the library's debug symbols found by build ID")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
