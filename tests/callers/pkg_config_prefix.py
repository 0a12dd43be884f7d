#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Installs what building against the library needs under each prefix (in a
staging folder, as a distribution's packager does), and asks pkg-config for
the flags of extremes and of another library, foo, that lives in a private
prefix: the flags name the system's own folders nowhere, so that nothing
comes before foo's folder but what the caller asked for. The installs run
at once, as parallel tests and packagers run them: each must install its
own file.

    pkg_config_prefix.py BUILD_DIR LIBDIR [CMAKE]

LIBDIR is the library folder below the prefix, as the build has it.
"""

import os
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

FOO = """prefix=/opt/foo
Name: foo
Description: a library in a private prefix
Version: 1.0
Cflags: -I${prefix}/include
Libs: -L${prefix}/lib -lfoo
"""

# Where it is installed, and what `pkg-config --cflags --libs extremes foo`
# then says; {stage} is the staging folder, {libdir} the library folder.
CASES = [
    ("/usr", "-I/opt/foo/include -lextremes -L/opt/foo/lib -lfoo"),
    ("/usr/local", "-I/usr/local/include -I/opt/foo/include"
                   " -L/usr/local/{libdir} -lextremes -L/opt/foo/lib -lfoo"),
    # Anywhere else, the file finds the prefix from where it stands.
    ("/opt/extremes", "-I{stage}/opt/extremes/include -I/opt/foo/include"
                      " -L{stage}/opt/extremes/{libdir} -lextremes -L/opt/foo/lib -lfoo"),
]


def normalised(flags):
    """The flags, with each folder's path written plainly."""
    words = []
    for word in shlex.split(flags):
        if word.startswith(("-I", "-L")):
            word = word[:2] + os.path.normpath(word[2:])
        words.append(word)
    return " ".join(words)


def flags(build, cmake, prefix, folder):
    stage = Path(folder) / "stage"
    environment = dict(os.environ, DESTDIR=str(stage))
    subprocess.run([cmake, "--install", build, "--prefix", prefix, "--component", "development"],
                   env=environment, check=True, stdout=subprocess.DEVNULL)
    found = list(stage.rglob("extremes.pc"))
    if len(found) != 1:
        sys.exit(f"installed under {prefix}: {len(found)} extremes.pc files")
    private = Path(folder) / "private"
    private.mkdir()
    (private / "foo.pc").write_text(FOO)
    environment = {name: value for name, value in os.environ.items()
                   if not name.startswith("PKG_CONFIG_")}
    environment["PKG_CONFIG_LIBDIR"] = f"{found[0].parent}{os.pathsep}{private}"
    output = subprocess.run(["pkg-config", "--cflags", "--libs", "extremes", "foo"],
                            env=environment, check=True, capture_output=True, text=True).stdout
    return normalised(output), stage


def case(build, cmake, libdir, prefix, expected):
    """What went wrong under PREFIX, or None."""
    with tempfile.TemporaryDirectory() as folder:
        found, stage = flags(build, cmake, prefix, folder)
        expected = normalised(expected.format(stage=stage, libdir=libdir))
        print(f"under {prefix}: {found}")
        return None if found == expected else f"under {prefix}: expected {expected}"


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    build, libdir = sys.argv[1:3]
    cmake = sys.argv[3] if len(sys.argv) == 4 else "cmake"
    with ThreadPoolExecutor(len(CASES)) as pool:
        outcomes = list(pool.map(lambda row: case(build, cmake, libdir, *row), CASES))
    failures = [outcome for outcome in outcomes if outcome]
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
