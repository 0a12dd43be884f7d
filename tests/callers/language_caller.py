#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds and tests the caller of the library in LANGUAGE (the folder of
that name here) with that language's own tools, as its developers would,
against the extremes.pc in PKGCONFIG_DIR (through PKG_CONFIG_PATH) and the
shared library in LIBRARY_DIR, in BUILD_DIR. With --static it links the
static library, and the test checks which one each binary was linked to.
CC is the C compiler, for the languages whose tools build C too.

    language_caller.py [--static] LANGUAGE PKGCONFIG_DIR LIBRARY_DIR BUILD_DIR CC

The test is skipped where the language's tools are absent.
"""

import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import binary_interface  # noqa: E402

SKIPPED = 77
HERE = Path(__file__).resolve().parent
# Debian's registry of Rust crates, the pkg-config crate among them.
DEBIAN_CRATES = Path("/usr/share/cargo/registry")


class Build:
    """One caller's build: its folders, whether it links the static library,
    and the environment that its tools run in."""

    def __init__(self, options):
        self.static = options.static
        self.folder = options.build_dir
        self.project = options.build_dir / options.language
        self.library_dir = options.library_dir
        self.environment = dict(os.environ, PKG_CONFIG_PATH=str(options.pkgconfig_dir),
                                LD_LIBRARY_PATH=str(options.library_dir), CC=options.cc)

    def run(self, *command, **options):
        print("+", shlex.join(map(str, command)), flush=True)
        return subprocess.run(command, cwd=self.project, env=self.environment, check=True,
                              **options)


# Each language's steps, in its own folder's copy: a generator that builds,
# gives each binary that it made, whose linkage is then checked, and runs
# the tests.


def go(build):
    build.environment.update(GOCACHE=str(build.folder / "go-cache"),
                             GOPATH=str(build.folder / "go-path"),
                             GOPROXY="off", CGO_ENABLED="1")
    program = build.project / "extremes.test"
    static = ["-ldflags=-extldflags=-static"] if build.static else []
    build.run("go", "vet", ".")
    build.run("go", "test", "-c", *static, "-o", program, ".")
    yield program
    build.run(program, "-test.v")


def rust(build):
    # Offline, with Debian's crates in place of crates.io's.
    (build.folder / ".cargo").mkdir()
    (build.folder / ".cargo" / "config.toml").write_text(
        "[net]\noffline = true\n"
        "[source.crates-io]\nreplace-with = \"debian\"\n"
        f"[source.debian]\ndirectory = {str(DEBIAN_CRATES)!r}\n")
    build.environment["CARGO_TARGET_DIR"] = str(build.folder / "target")
    if build.static:
        build.environment["EXTREMES_STATIC"] = "1"
    messages = build.run("cargo", "test", "--offline", "--no-run", "--message-format=json",
                         stdout=subprocess.PIPE, text=True).stdout
    # The tests of tests/, which call the library; the crate's own has none.
    for line in messages.splitlines():
        message = json.loads(line)
        if message.get("executable") and message["target"]["kind"] == ["test"]:
            yield Path(message["executable"])
    build.run("cargo", "test", "--offline")


def node(build):
    # The headers of the Node.js that runs the test, installed beside it.
    node_dir = Path(shutil.which("node")).resolve().parent.parent
    build.run("node-gyp", "rebuild", f"--nodedir={node_dir}")
    yield build.project / "build" / "Release" / "extremes.node"
    build.run("node", "--test")


def dotnet(build):
    # The library as its run-time package installs it, with no libextremes.so.
    runtime = build.folder / "runtime"
    runtime.mkdir()
    for library in build.library_dir.glob("libextremes.so.*"):
        if re.fullmatch(r"libextremes\.so\.\d+", library.name):
            shutil.copy(library, runtime)
    build.environment["LD_LIBRARY_PATH"] = str(runtime)
    build.run("mcs", "-warnaserror", "-out:caller.exe", "Extremes.cs", "Caller.cs")
    # Bytecode, which loads the library when first called: nothing is linked.
    yield from ()
    build.run("mono", "caller.exe")


def fortran(build):
    flags = ["--static", "--libs"] if build.static else ["--libs"]
    libraries = shlex.split(build.run("pkg-config", *flags, "extremes", stdout=subprocess.PIPE,
                                      text=True).stdout)
    program = build.project / "caller"
    # Not -pedantic, which refuses the C int's least value: it lies outside
    # the range that the Fortran standard's model of integers implies.
    build.run("gfortran", "-std=f2008", "-Wall", "-Wextra", "-Werror",
              "extremes.f90", "caller.f90", *libraries, *(["-static"] * build.static),
              "-o", program)
    yield program
    build.run(program)


# Each language: how it is built and tested, whether it can link the static
# library, and the commands it needs with the Debian packages that have them.
LANGUAGES = {
    "go": (go, True, {"go": "golang-go"}),
    "rust": (rust, True, {"cargo": "cargo", "rustc": "rustc"}),
    "node": (node, False, {"node": "nodejs", "node-gyp": "npm install -g node-gyp"}),
    "dotnet": (dotnet, False, {"mcs": "mono-mcs", "mono": "mono-runtime"}),
    "fortran": (fortran, True, {"gfortran": "gfortran"}),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--static", action="store_true")
    parser.add_argument("language", choices=LANGUAGES)
    parser.add_argument("pkgconfig_dir", type=Path)
    parser.add_argument("library_dir", type=Path)
    parser.add_argument("build_dir", type=Path)
    parser.add_argument("cc")
    options = parser.parse_args()
    steps, can_be_static, tools = LANGUAGES[options.language]
    if options.static and not can_be_static:
        parser.error(f"{options.language} loads the shared library only")
    tools = dict(tools, **{"pkg-config": "pkgconf"})
    missing = [f"{tool} ({package})" for tool, package in tools.items() if not shutil.which(tool)]
    if options.language == "rust" and not any(DEBIAN_CRATES.glob("pkg-config-*")):
        missing.append(f"the pkg-config crate in {DEBIAN_CRATES} (librust-pkg-config-dev)")
    if missing:
        print(f"skipped: no {', '.join(missing)}")
        sys.exit(SKIPPED)

    # A copy of the project, so that its build writes nothing into the tree.
    options.build_dir = options.build_dir.absolute()
    shutil.rmtree(options.build_dir, ignore_errors=True)
    shutil.copytree(HERE / options.language, options.build_dir / options.language)
    build = Build(options)
    steps = steps(build)
    for binary in steps:
        needed = binary_interface.read(binary).needed
        print(f"{binary.name} needs {', '.join(needed) or 'nothing'}")
        linked = [name for name in needed if "extremes" in name]
        if options.static and linked:
            sys.exit(f"{binary.name}: linked to {linked[0]}, not to the static library")
        if not options.static and not linked:
            sys.exit(f"{binary.name}: not linked to the shared library")
    print(f"{options.language}: every test passed")


if __name__ == "__main__":
    main()
