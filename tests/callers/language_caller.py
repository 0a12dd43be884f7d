#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds and tests the library's binding for LANGUAGE (bindings/LANGUAGE)
and a user's project that takes it (the folder of that name here), each
with that language's own tools, as its developers would, against the
extremes.pc in PKGCONFIG_DIR (through PKG_CONFIG_PATH) and the shared
library in LIBRARY_DIR, in BUILD_DIR. With --static it links the static
library, and the test checks which one each binary was linked to. With
--types it checks a caller's types against the binding's declarations in
place of running the tests (Node.js's, with TypeScript's compiler). CC is
the C compiler, for the languages whose tools build C too.

    language_caller.py [--static | --types] LANGUAGE PKGCONFIG_DIR LIBRARY_DIR BUILD_DIR CC

The test is skipped where the language's tools are absent.
"""

import argparse
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
from pathlib import Path
from typing import Callable, NamedTuple

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import binary_interface  # noqa: E402
import calls  # noqa: E402

SKIPPED = 77
HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
# Debian's registry of Rust crates, the pkg-config crate among them.
DEBIAN_CRATES = Path("/usr/share/cargo/registry")


def package_version():
    """The packages' version, the changelog's top entry's, in SemVer, as
    Cargo and npm write it: <next>~dev between releases is <next>-dev."""
    changelog = (ROOT / "cmake" / "debian" / "changelog").read_text()
    version = re.match(r"extremes \(([^)]+)\)", changelog).group(1)
    return version.replace("~", "-")


class Build:
    """One caller's build: its folders, whether it links the static library,
    and the environment that its tools run in."""

    def __init__(self, options):
        self.static = options.static
        self.types = options.types
        self.folder = options.build_dir
        # The copies of the binding and of the user's project.
        self.binding = options.build_dir / "binding"
        self.project = options.build_dir / "project"
        self.library_dir = options.library_dir
        self.environment = dict(os.environ, PKG_CONFIG_PATH=str(options.pkgconfig_dir),
                                LD_LIBRARY_PATH=str(options.library_dir), CC=options.cc)

    def run(self, *command, cwd=None, **options):
        print("+", shlex.join(map(str, command)), flush=True)
        return subprocess.run(command, cwd=cwd or self.project, env=self.environment,
                              check=True, **options)

    def output(self, *command, **options):
        return self.run(*command, stdout=subprocess.PIPE, text=True, **options).stdout


def check_licence(copy):
    """A package carries the licence, as MIT's asks of every copy."""
    if not copy.is_file() or copy.read_bytes() != (ROOT / "LICENSE").read_bytes():
        sys.exit(f"{copy}: not the project's LICENSE")


def check_version(manifest, version):
    if version != package_version():
        sys.exit(f"{manifest}: version {version}, not the packages' {package_version()}")


# Each language's steps, in the copies of its folders: a generator that
# builds, gives each binary that it made, whose linkage is then checked,
# and runs the tests.


def go(build):
    build.environment.update(GOCACHE=str(build.folder / "go-cache"),
                             GOPATH=str(build.folder / "go-path"),
                             GOPROXY="off", CGO_ENABLED="1")
    # The module from a copy of its folder, as doc/languages.md says.
    build.run("go", "mod", "edit", "-require=extremes@v0.0.0",
              f"-replace=extremes={build.binding}")
    build.run("go", "vet", ".", cwd=build.binding)
    build.run("go", "vet", ".")
    static = ["-ldflags=-extldflags=-static"] if build.static else []
    program = build.project / "caller.test"
    build.run("go", "test", "-c", *static, "-o", program, ".")
    yield program
    build.run(program, "-test.v")
    # The same from a vendored copy, which needs the folder no more.
    build.run("go", "mod", "vendor")
    build.binding.rename(build.folder / "binding-moved")
    vendored = build.project / "vendored.test"
    build.run("go", "test", "-c", *static, "-o", vendored, ".")
    yield vendored
    build.run(vendored, "-test.v")
    check_licence(build.project / "vendor" / "extremes" / "LICENSE")


def add_crate(registry, crate):
    """Unpacks the .crate file CRATE into the directory registry REGISTRY,
    as cargo vendor would."""
    with tarfile.open(crate) as archive:
        archive.extractall(registry)
    unpacked = registry / crate.name.removesuffix(".crate")
    check_licence(unpacked / "LICENSE")
    checksum = hashlib.sha256(crate.read_bytes()).hexdigest()
    (unpacked / ".cargo-checksum.json").write_text(
        json.dumps({"files": {}, "package": checksum}))


def rust(build):
    # Offline, with crates.io's crates taken from a directory registry:
    # Debian's pkg-config crate, and the two crates as cargo package makes
    # them.
    registry = build.folder / "registry"
    registry.mkdir()
    for crate in DEBIAN_CRATES.glob("pkg-config-*"):
        (registry / crate.name).symlink_to(crate)
    (build.folder / ".cargo").mkdir()
    (build.folder / ".cargo" / "config.toml").write_text(
        "[net]\noffline = true\n"
        "[source.crates-io]\nreplace-with = \"local\"\n"
        f"[source.local]\ndirectory = {str(registry)!r}\n")
    target = build.folder / "target"
    build.environment["CARGO_TARGET_DIR"] = str(target)
    if build.static:
        build.environment["EXTREMES_STATIC"] = "1"
    version = package_version()
    for crate in ("extremes-sys", "extremes"):
        manifest = build.binding / crate / "Cargo.toml"
        check_version(manifest, re.search(r'^version = "([^"]+)"', manifest.read_text(),
                                          re.MULTILINE).group(1))
        build.run("cargo", "package", "--offline", cwd=manifest.parent)
        add_crate(registry, target / "package" / f"{crate}-{version}.crate")
    # The safe crate's doctest, which calls the library.
    build.run("cargo", "test", "--offline", "--doc", cwd=build.binding / "extremes")
    # The user's crate takes it from the registry.
    build.run("cargo", "add", "--offline", f"extremes@{version}")
    messages = build.output("cargo", "test", "--offline", "--no-run", "--message-format=json")
    # The tests of tests/, which call the library; the crate's own has none.
    for line in messages.splitlines():
        message = json.loads(line)
        if message.get("executable") and message["target"]["kind"] == ["test"]:
            yield Path(message["executable"])
    build.run("cargo", "test", "--offline")


def node(build):
    manifest = build.binding / "package.json"
    check_version(manifest, json.loads(manifest.read_text())["version"])
    # The headers of the Node.js that runs the test, installed beside it, so
    # that node-gyp downloads none; npm's cache of the test's own.
    node_dir = Path(shutil.which("node")).resolve().parent.parent
    build.environment.update(npm_config_nodedir=str(node_dir),
                             npm_config_cache=str(build.folder / "npm-cache"),
                             CFLAGS="-Werror")
    packed = json.loads(build.output("npm", "pack", "--offline", "--json",
                                     "--pack-destination", build.folder, cwd=build.binding))
    tarball = build.folder / packed[0]["filename"]
    # Installing the tarball builds its addon against the library.
    build.run("npm", "install", "--offline", "--no-audit", "--no-fund", "--foreground-scripts",
              tarball)
    installed = build.project / "node_modules" / "extremes"
    check_licence(installed / "LICENSE")
    yield installed / "build" / "Release" / "extremes.node"
    if build.types:
        build.run("tsc", "--strict", "--noEmit", "--target", "es2020", "--moduleResolution",
                  "node", "types.ts")
    else:
        build.run("node", "--test")


def dotnet(build):
    # The library as its run-time package installs it, with no libextremes.so.
    runtime = build.folder / "runtime"
    runtime.mkdir()
    for library in build.library_dir.glob("libextremes.so.*"):
        if re.fullmatch(r"libextremes\.so\.\d+", library.name):
            shutil.copy(library, runtime)
    build.environment["LD_LIBRARY_PATH"] = str(runtime)
    source = (build.binding / "Extremes.cs").read_text()
    version = re.search(r'AssemblyInformationalVersion\("([^"]+)"\)', source).group(1)
    check_version("Extremes.cs", version)
    numbers = re.search(r'AssemblyVersion\("([^"]+)"\)', source).group(1)
    if numbers != version.partition("-")[0]:
        sys.exit(f"Extremes.cs: AssemblyVersion {numbers}, not {version}'s numbers")
    # Every public name documented, as -doc warns of one that is not.
    build.run("mcs", "-warnaserror", "-target:library", "-doc:Extremes.xml",
              "-out:Extremes.dll", "Extremes.cs", cwd=build.binding)
    # The program with the assembly that it references beside it, and the
    # assembly's own configuration: the program writes none.
    for name in ("Extremes.dll", "Extremes.dll.config"):
        shutil.copy(build.binding / name, build.project)
    build.run("mcs", "-warnaserror", "-r:Extremes.dll", "-out:caller.exe", "Caller.cs")
    # Bytecode, which loads the library when first called: nothing is linked.
    yield from ()
    build.run("mono", "caller.exe")


def fortran(build):
    # The module source that the development package installs.
    module = Path(build.output("pkg-config", "--variable=includedir", "extremes").strip())
    flags = ["--static", "--libs"] if build.static else ["--libs"]
    libraries = shlex.split(build.output("pkg-config", *flags, "extremes"))
    program = build.project / "caller"
    # Not -pedantic, which refuses the C int's least value: it lies outside
    # the range that the Fortran standard's model of integers implies.
    build.run("gfortran", "-std=f2008", "-Wall", "-Wextra", "-Werror",
              module / "extremes.f90", "caller.f90", *libraries, *(["-static"] * build.static),
              "-o", program)
    yield program
    build.run(program)


class Language(NamedTuple):
    steps: Callable
    # Whether its programs can link the static library.
    links_static: bool
    # The commands it needs, with the Debian packages that have them.
    tools: dict
    # Those that --types needs too, where it checks types.
    type_checker: dict = None


LANGUAGES = {
    "go": Language(go, links_static=True, tools={"go": "golang-go"}),
    "rust": Language(rust, links_static=True, tools={"cargo": "cargo", "rustc": "rustc"}),
    "node": Language(node, links_static=False, tools={"node": "nodejs", "npm": "npm"},
                     type_checker={"tsc": "node-typescript"}),
    "dotnet": Language(dotnet, links_static=False,
                       tools={"mcs": "mono-mcs", "mono": "mono-runtime"}),
    "fortran": Language(fortran, links_static=True, tools={"gfortran": "gfortran"}),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    kind = parser.add_mutually_exclusive_group()
    kind.add_argument("--static", action="store_true")
    kind.add_argument("--types", action="store_true")
    parser.add_argument("language", choices=LANGUAGES)
    # Absolute, as the tools run in folders of their own.
    parser.add_argument("pkgconfig_dir", type=lambda path: Path(path).absolute())
    parser.add_argument("library_dir", type=lambda path: Path(path).absolute())
    parser.add_argument("build_dir", type=lambda path: Path(path).absolute())
    parser.add_argument("cc")
    options = parser.parse_args()
    language = LANGUAGES[options.language]
    if options.static and not language.links_static:
        parser.error(f"{options.language} loads the shared library only")
    if options.types and not language.type_checker:
        parser.error(f"{options.language} has no types to check")
    tools = dict(language.tools, **{"pkg-config": "pkgconf"})
    if options.types:
        tools.update(language.type_checker)
    missing = [f"{tool} ({package})" for tool, package in tools.items() if not shutil.which(tool)]
    if options.language == "rust" and not any(DEBIAN_CRATES.glob("pkg-config-*")):
        missing.append(f"the pkg-config crate in {DEBIAN_CRATES} (librust-pkg-config-dev)")
    if missing:
        print(f"skipped: no {', '.join(missing)}")
        sys.exit(SKIPPED)

    # Copies, so that the builds write nothing into the tree; the user's
    # project with the table of calls that its tests read.
    shutil.rmtree(options.build_dir, ignore_errors=True)
    build = Build(options)
    shutil.copytree(ROOT / "bindings" / options.language, build.binding)
    shutil.copytree(HERE / options.language, build.project)
    shutil.copy(calls.TABLE, build.project)
    for binary in language.steps(build):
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
