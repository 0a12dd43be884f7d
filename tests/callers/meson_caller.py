#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds and tests the Meson project in meson/ against the CMake package
under PREFIX, found by Meson's CMake method, in BUILD_DIR: with the Meson
MESON, the C compiler CC, the CMake CMAKE and the compiler's FLAGS that the
library was built with (a sanitizer's, say), as one shell-quoted string.
Its programs load the shared library from LIBRARY_DIR, and check the calls
of the calls.h in CALLS_DIR.

    meson_caller.py [--flags=FLAGS] --calls=CALLS_DIR PREFIX LIBRARY_DIR BUILD_DIR MESON CC CMAKE
"""

import argparse
import os
import shlex
import shutil
import subprocess
from pathlib import Path

PROJECT = Path(__file__).resolve().parent / "meson"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--flags", default="")
    parser.add_argument("--calls", type=Path, required=True)
    parser.add_argument("prefix", type=Path)
    parser.add_argument("library_dir", type=Path)
    parser.add_argument("build_dir", type=Path)
    parser.add_argument("meson")
    parser.add_argument("cc")
    parser.add_argument("cmake")
    options = parser.parse_args()
    flags = shlex.split(options.flags)
    # Meson's machine file: its values are Meson's literals.
    native = "\n".join([
        "[binaries]",
        f"c = {options.cc!r}",
        f"cmake = {options.cmake!r}",
        "[built-in options]",
        f"cmake_prefix_path = [{str(options.prefix.resolve())!r}]",
        f"c_args = {flags + [f'-I{options.calls}']!r}",
        f"c_link_args = {flags!r}",
        ""])
    environment = dict(os.environ, LD_LIBRARY_PATH=str(options.library_dir))
    shutil.rmtree(options.build_dir, ignore_errors=True)
    options.build_dir.mkdir(parents=True)
    native_file = options.build_dir.with_suffix(".ini")
    native_file.write_text(native)
    for command in (["setup", "--native-file", str(native_file), str(options.build_dir),
                     str(PROJECT)],
                    ["compile", "-C", str(options.build_dir)],
                    ["test", "-C", str(options.build_dir), "--print-errorlogs"]):
        print(shlex.join([options.meson, *command]), flush=True)
        subprocess.run([options.meson, *command], env=environment, check=True)


if __name__ == "__main__":
    main()
