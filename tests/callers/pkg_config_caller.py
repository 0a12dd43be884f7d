#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds the plain C caller as a Make or autotools user would, with the flags
that pkg-config gives for the installed extremes.pc, checks which library
it was linked to, and runs it.

    pkg_config_caller.py --shared|--static [--flags=FLAGS] [--windows]
                         --calls=CALLS_DIR PKGCONFIG_DIR LIBRARY_DIR CC [-- EMULATOR...]

LIBRARY_DIR holds the shared library as programs load it. FLAGS are the
compiler's flags that the library was built with (a sanitizer's, say), as
one shell-quoted string. The caller runs through the EMULATOR where one is
given (wine, or qemu-user). With --windows the caller is a Windows program,
and the DLLs there are put beside it, where Windows looks for them.
CALLS_DIR holds calls.h, the calls that the caller checks, as the build
writes them.
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import binary_interface  # noqa: E402

CALLER = Path(__file__).resolve().parent / "caller.c"


def pkg_config(pkgconfig_dir, static):
    # Only the installed tree's files, none of the system's.
    environment = dict(os.environ, PKG_CONFIG_LIBDIR=str(pkgconfig_dir))
    environment.pop("PKG_CONFIG_PATH", None)
    command = ["pkg-config", "--cflags", "--libs", "extremes"]
    if static:
        command.insert(1, "--static")
    output = subprocess.run(command, env=environment, check=True,
                            capture_output=True, text=True).stdout
    return shlex.split(output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    kind = parser.add_mutually_exclusive_group(required=True)
    kind.add_argument("--shared", dest="static", action="store_false")
    kind.add_argument("--static", action="store_true")
    parser.add_argument("--flags", default="")
    parser.add_argument("--calls", type=Path, required=True)
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("pkgconfig_dir", type=Path)
    parser.add_argument("library_dir", type=Path)
    parser.add_argument("cc")
    parser.add_argument("emulator", nargs="*")
    options = parser.parse_args()
    flags = pkg_config(options.pkgconfig_dir, options.static)
    with tempfile.TemporaryDirectory() as folder:
        caller = Path(folder) / ("caller.exe" if options.windows else "caller")
        command = [options.cc, "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
                   *shlex.split(options.flags), f"-I{options.calls}", str(CALLER), *flags,
                   "-o", str(caller)]
        if options.static:
            command.append("-static")
        print(shlex.join(command))
        subprocess.run(command, check=True)

        needed = binary_interface.read(caller).needed
        print(f"{caller.name} needs {', '.join(needed) or 'nothing'}")
        linked = [name for name in needed if "extremes" in name.lower()]
        if options.static and linked:
            sys.exit(f"linked to {linked[0]}, not to the static library")
        if not options.static and not linked:
            sys.exit("not linked to the shared library")

        environment = dict(os.environ)
        if options.windows:
            for dll in options.library_dir.glob("*.dll"):
                shutil.copy(dll, folder)
        else:
            environment["LD_LIBRARY_PATH"] = str(options.library_dir)
        status = subprocess.run([*options.emulator, str(caller)], env=environment).returncode
        if status != 0:
            sys.exit(f"{caller.name}: {status} wrong answers")
        print(f"{caller.name}: every answer right")


if __name__ == "__main__":
    main()
