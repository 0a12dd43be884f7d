# SPDX-License-Identifier: MIT
"""The wheel of the extremes library: the module, and the shared library
named by EXTREMES_LIBRARY (libextremes.so.2 or extremes.dll, from the CMake
build or an installed tree), under its own name. The wheel's platform is
the library's, read from the file, so that a wheel for Windows or another
processor is made on any system:

    EXTREMES_LIBRARY=../build/release/src/libextremes.so.2 \\
        python3 -m build --wheel --no-isolation
"""

import os
import re
import shutil
import struct
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py
from wheel.bdist_wheel import bdist_wheel

CHANGELOG = Path(__file__).resolve().parent.parent / "cmake" / "debian" / "changelog"

# A 64-bit ELF file's e_machine and byte order -> the wheel's processor.
ELF_MACHINES = {(62, "<"): "x86_64", (183, "<"): "aarch64", (22, ">"): "s390x",
                (21, "<"): "ppc64le", (243, "<"): "riscv64"}
# PE machine -> the wheel's platform.
PE_MACHINES = {0x8664: "win_amd64", 0xAA64: "win_arm64"}


def version():
    """The packages' version, the changelog's top entry's, as PEP 440 writes
    it: between releases <next>~dev, which sorts before <next> in Debian's
    order, is <next>.dev0, which sorts before it in Python's."""
    match = re.match(r"extremes \(([0-9]+\.[0-9]+\.[0-9]+)(~dev)?\) ", CHANGELOG.read_text())
    if not match:
        raise SystemExit(f"{CHANGELOG}: its top entry has no version")
    return match[1] + (".dev0" if match[2] else "")


def library():
    name = os.environ.get("EXTREMES_LIBRARY")
    if not name:
        raise SystemExit("EXTREMES_LIBRARY: set it to the shared library that the wheel "
                         "carries, libextremes.so.2 or extremes.dll")
    return Path(name)


def platform(path):
    """The wheel's platform tag for the library at PATH: an ELF file's is
    taken as Linux's, a PE file's as Windows'."""
    data = path.read_bytes()
    if data[:4] == b"\x7fELF" and data[4] == 2:
        order = "<" if data[5] == 1 else ">"
        machine = struct.unpack_from(order + "H", data, 18)[0], order
        if machine in ELF_MACHINES:
            return "linux_" + ELF_MACHINES[machine]
    elif data[:2] == b"MZ":
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[header:header + 4] == b"PE\0\0":
            machine = struct.unpack_from("<H", data, header + 4)[0]
            if machine in PE_MACHINES:
                return PE_MACHINES[machine]
    raise SystemExit(f"{path}: not a 64-bit shared library of a known platform")


class BuildWithLibrary(build_py):
    """Puts the library into the package, and its name and version into
    _library.py, which the module loads it by."""

    def run(self):
        path = library()
        platform(path)  # a file that is no library is refused before anything is built
        package = Path(self.build_lib) / "extremes"
        # An earlier build in the same folder may have left another library.
        shutil.rmtree(package, ignore_errors=True)
        super().run()
        shutil.copyfile(path, package / path.name)
        (package / "_library.py").write_text(
            "# SPDX-License-Identifier: MIT\n"
            "# Written when the wheel was built: the library that it carries.\n"
            f"LIBRARY = {path.name!r}\n"
            f"VERSION = {version()!r}\n")


class WithLibrary(Distribution):
    """Of one platform, as the library is, and so installed into platlib."""

    def has_ext_modules(self):
        return True


class LibraryWheel(bdist_wheel):
    """A wheel for any Python 3 of the library's platform: the module calls
    the library through ctypes and has no extension of Python's own."""

    def get_tag(self):
        return "py3", "none", platform(library())


setup(version=version(), distclass=WithLibrary,
      cmdclass={"build_py": BuildWithLibrary, "bdist_wheel": LibraryWheel})
