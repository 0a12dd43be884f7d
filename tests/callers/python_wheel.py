#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds the Python wheel of the project in SOURCE_DIR (python/, with the
changelog that gives its version beside it) carrying LIBRARY, as its users build it, with the
standard front end and no network, in BUILD_DIR; checks its name (PLATFORM
is its platform tag, win_amd64 say, or linux_<processor> for the manylinux
tag that the library's symbol versions allow, as readelf reads them) and
what it holds;
installs it with pip into a fresh virtual environment there, and calls it
from that environment's Python, with no other way to the library.
With --no-install it only builds and checks the wheel: a wheel for another
platform. With --types it also has mypy check a caller's types against the
installed package, and is skipped where mypy is absent.

    python_wheel.py [--no-install | --types] SOURCE_DIR LIBRARY BUILD_DIR PLATFORM

Run by the Python that builds the wheel: the test is skipped where it lacks
the build front end, setuptools, wheel or venv's pip.
"""

import argparse
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import calls

SKIPPED = 77
# The modules that building and installing need, and Debian's packages of them.
NEEDS = {"build": "python3-build", "setuptools": "python3-setuptools",
         "wheel": "python3-wheel", "ensurepip": "python3-venv"}

# Run in the virtual environment: first, second, third, then least and
# greatest, or the exception that both functions raise; the calls of every
# caller (calls.txt), then what only Python can pass.
CHECK = r"""
import extremes, sys
from pathlib import Path
CALLS = COMMON_CALLS + [
    ((True, 0, -1), (-1, 1)),
    ((2**31, 0, 0), OverflowError),
    ((0, -2**31 - 1, 0), OverflowError),
    ((0, 0, 2**32 + 5), OverflowError),
    ((1.0, 2, 3), TypeError),
    (("1", 2, 3), TypeError),
]
wrong = 0
for numbers, expected in CALLS:
    answers = []
    for function in (extremes.minimum, extremes.maximum):
        try:
            answers.append(function(*numbers))
        except (OverflowError, TypeError) as error:
            answers.append(type(error))
    want = [expected] * 2 if isinstance(expected, type) else list(expected)
    if answers != want:
        print(f"{numbers}: {answers}, not {want}")
        wrong += 1
folder = Path(extremes.__file__).parent
if not folder.is_relative_to(Path(sys.prefix)):
    print(f"extremes from {folder}, not from the environment {sys.prefix}")
    wrong += 1
print(f"extremes {extremes.__version__} from {folder}")
sys.exit(wrong)
"""

# EXTREMES_LIBRARY, in the copy of the tree, that the wheel's build
# refuses, and what it says; on Linux also the library with libc.so.6
# renamed libq.so.6, which no manylinux system has.
REFUSALS = [
    ("", "EXTREMES_LIBRARY: set it to the shared library"),
    ("include/extremes.h", "not a 64-bit shared library of a known platform"),
]
LINUX_REFUSALS = [
    ("library.needs-libq", "needs libq.so.6, which no manylinux system need have"),
]
# The oldest glibc of PEP 600's tags on each processor, and the older names
# of the tags that have them, on the processors that they name.
MANYLINUX_OLDEST = {"x86_64": (2, 5)}
MANYLINUX_OLDEST_ELSEWHERE = (2, 17)
MANYLINUX_LEGACY = {(2, 5): ("manylinux1", {"x86_64"}),
                    (2, 17): ("manylinux2014", {"x86_64", "aarch64", "s390x", "ppc64le"})}


def manylinux_tag(library, processor):
    """The manylinux tag of LIBRARY for PROCESSOR, by the glibc versions that
    readelf says its symbols need."""
    listing = subprocess.run(["readelf", "--wide", "--version-info", library], check=True,
                             capture_output=True, text=True).stdout
    glibc = [(int(major), int(minor)) for major, minor in
             re.findall(r"Name: GLIBC_([0-9]+)\.([0-9]+)[.0-9]*\s", listing)]
    newest = max([MANYLINUX_OLDEST.get(processor, MANYLINUX_OLDEST_ELSEWHERE), *glibc])
    tag = f"manylinux_{newest[0]}_{newest[1]}_{processor}"
    legacy, processors = MANYLINUX_LEGACY.get(newest, (None, ()))
    return tag + (f".{legacy}_{processor}" if processor in processors else "")


def changed_copy(library, folder, name, old, new):
    """A copy of LIBRARY in FOLDER as NAME with the bytes OLD, wherever they
    are, made NEW, as long."""
    data = library.read_bytes()
    if old not in data or len(old) != len(new):
        sys.exit(f"{library}: no {old!r} to change")
    (folder / name).write_bytes(data.replace(old, new))
    return folder / name


# Callers whose types mypy checks against the installed package, and the
# error that it finds in each, or None.
TYPED_CALLERS = [
    ("least: int = extremes.minimum(4, -7, 12)", None),
    ("def greatest(values: 'tuple[bool, int, int]') -> int:\n"
     "    return extremes.maximum(*values)", None),
    ("extremes.maximum(1.5, 2, 3)", 'incompatible type "float"'),
    ("name: str = extremes.minimum(1, 2, 3)", "Incompatible types in assignment"),
    ("extremes.minimum(1, 2)", "Missing positional argument"),
]


def run(command, **options):
    print("+", " ".join(map(str, command)), flush=True)
    subprocess.run(command, check=True, **options)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    kind = parser.add_mutually_exclusive_group()
    kind.add_argument("--no-install", action="store_true")
    kind.add_argument("--types", action="store_true")
    parser.add_argument("source_dir", type=Path)
    parser.add_argument("library", type=Path)
    parser.add_argument("build_dir", type=Path)
    parser.add_argument("platform")
    options = parser.parse_args()
    needs = dict(NEEDS, **({"mypy": "python3-mypy"} if options.types else {}))
    missing = [f"{module} ({package})" for module, package in needs.items()
               if importlib.util.find_spec(module) is None]
    if missing:
        print(f"skipped: {sys.executable} has no {', '.join(missing)}")
        sys.exit(SKIPPED)

    # A copy of the project, so that the build writes nothing into the tree.
    shutil.rmtree(options.build_dir, ignore_errors=True)
    tree = options.build_dir / "tree"
    shutil.copytree(options.source_dir / "python", tree / "python")
    shutil.copytree(options.source_dir / "include", tree / "include")
    (tree / "cmake" / "debian").mkdir(parents=True)
    shutil.copy(options.source_dir / "cmake" / "debian" / "changelog", tree / "cmake" / "debian")
    shutil.copy(options.source_dir / "LICENSE", tree)
    # The packages' version: <next>~dev between releases is <next>.dev0.
    version = re.match(r"extremes \(([^)~]+)(~dev)?\) ",
                       (tree / "cmake" / "debian" / "changelog").read_text())
    version = version[1] + (".dev0" if version[2] else "")
    platform, processor, refusals = options.platform, None, REFUSALS
    if platform.startswith("linux_"):
        if shutil.which("readelf") is None:
            print("skipped: no readelf (binutils) to read the library's symbol versions with")
            sys.exit(SKIPPED)
        processor = platform[len("linux_"):]
        platform = manylinux_tag(options.library, processor)
        changed_copy(options.library, tree, "library.needs-libq", b"libc.so.6", b"libq.so.6")
        refusals = REFUSALS + LINUX_REFUSALS
    dist = options.build_dir / "dist"
    build = [sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", dist,
             tree / "python"]
    # No wheel without a library, or of a file that is none.
    for library, error in refusals:
        environment = dict(os.environ, EXTREMES_LIBRARY=str(tree / library))
        if not library:
            del environment["EXTREMES_LIBRARY"]
        result = subprocess.run(build, env=environment, capture_output=True, text=True)
        if result.returncode == 0 or error not in result.stderr:
            sys.exit(f"EXTREMES_LIBRARY={library}: not refused with {error!r}:\n"
                     f"{result.stdout}{result.stderr}")
        print(f"EXTREMES_LIBRARY={library}: refused, {error!r}")
    # A wheel of another library first, which the next build in the same
    # folder must not carry: on Linux, one whose symbols need a newer glibc
    # (GLIBC_2.<m>... made GLIBC_2.9..., GLIBC_2.17 GLIBC_2.97), tagged for it.
    other = tree / f"other-{options.library.name}"
    shutil.copy(options.library, other)
    if processor:
        needed = re.search(rb"GLIBC_2\.[0-8][0-9.]*(?=\0)", options.library.read_bytes())[0]
        changed_copy(options.library, tree, other.name, needed, needed[:8] + b"9" + needed[9:])
    run(build, env=dict(os.environ, EXTREMES_LIBRARY=str(other)))
    if processor:
        expected = f"extremes-{version}-py3-none-{manylinux_tag(other, processor)}.whl"
        if not (dist / expected).exists():
            sys.exit(f"{other.name}: not {expected}, but {[path.name for path in dist.iterdir()]}")
        print(f"{other.name}, whose symbols need a newer glibc: {expected}")
    shutil.rmtree(dist)
    environment = dict(os.environ, EXTREMES_LIBRARY=str(options.library.absolute()))
    run(build, env=environment)

    wheels = list(dist.glob("*.whl"))
    if len(wheels) != 1:
        sys.exit(f"{dist}: {len(wheels)} wheels, not 1")
    wheel = wheels[0]
    expected = f"extremes-{version}-py3-none-{platform}.whl"
    if wheel.name != expected:
        sys.exit(f"{wheel.name}, not {expected}")
    # The package at the wheel's top, as a wheel of one platform has it,
    # beside its metadata.
    metadata = f"extremes-{version}.dist-info/"
    with zipfile.ZipFile(wheel) as archive:
        names = {name for name in archive.namelist() if not name.startswith(metadata)}
        recorded = archive.read("extremes/_library.py").decode()
        description = archive.read(metadata + "WHEEL").decode()
        fields = archive.read(metadata + "METADATA").decode().split("\n\n")[0].splitlines()
        licence = archive.read(metadata + "LICENSE").decode()
    # Installed where a platform's files go (platlib), not beside pure Python.
    if "Root-Is-Purelib: false" not in description.splitlines():
        sys.exit(f"{wheel.name} is a wheel of pure Python:\n{description}")
    carried = {"extremes/__init__.py", "extremes/_library.py", "extremes/py.typed",
               f"extremes/{options.library.name}"}
    if names != carried:
        sys.exit(f"{wheel.name} holds {sorted(names)}, not {sorted(carried)}")
    # Each tag of the name, as an index reads it; the project's home and
    # its licence, the project's own file.
    tags = {f"Tag: py3-none-{tag}" for tag in platform.split(".")}
    if not tags <= set(description.splitlines()):
        sys.exit(f"{wheel.name}'s WHEEL lacks {sorted(tags)}:\n{description}")
    for field in ("License-File: LICENSE", "Project-URL: Homepage, https://example.org/extremes"):
        if field not in fields:
            sys.exit(f"{wheel.name}'s METADATA has no {field!r}:\n" + "\n".join(fields))
    if licence != (options.source_dir / "LICENSE").read_text():
        sys.exit(f"{wheel.name}'s LICENSE is not the project's")
    if f"LIBRARY = {options.library.name!r}" not in recorded:
        sys.exit(f"its _library.py names another library:\n{recorded}")
    print(f"{wheel.name}: {', '.join(sorted(names))}")
    if options.no_install:
        return

    venv = options.build_dir / "venv"
    run([sys.executable, "-m", "venv", venv])
    python = venv / "bin" / "python"
    run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--quiet", wheel])
    # From elsewhere than the tree, and with no search path to the library.
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("LD_LIBRARY_PATH", "PYTHONPATH", "PYTHONHOME")}
    check = CHECK.replace("COMMON_CALLS", repr(calls.read()), 1)
    status = subprocess.run([python, "-c", check], cwd=options.build_dir,
                            env=environment).returncode
    if status:
        sys.exit(f"{status} wrong answers")
    print("every answer right")
    if options.types:
        check_types(python, options.build_dir / "typed")


def check_types(python, folder):
    """mypy, strict, on each of TYPED_CALLERS with the package that PYTHON
    has installed."""
    folder.mkdir()
    wrong = 0
    for number, (source, error) in enumerate(TYPED_CALLERS):
        caller = folder / f"caller{number}.py"
        caller.write_text(f"import extremes\n{source}\n")
        result = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental",
                                 "--python-executable", python, caller],
                                capture_output=True, text=True)
        found = result.stdout.strip()
        if error is None and result.returncode != 0:
            print(f"{caller.name}: {found}")
            wrong += 1
        elif error is not None and (result.returncode != 1 or error not in found):
            print(f"{caller.name}: not {error!r}: {found}")
            wrong += 1
    if wrong:
        sys.exit(f"{wrong} callers' types checked wrongly")
    print("mypy: every caller's types as expected")


if __name__ == "__main__":
    main()
