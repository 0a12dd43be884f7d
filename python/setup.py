# SPDX-License-Identifier: MIT
"""The wheel of the extremes library: the module, and the shared library
named by EXTREMES_LIBRARY (libextremes.so.2 or extremes.dll, from the CMake
build or an installed tree), under its own name. The wheel's platform is
the library's, read from the file, so that a wheel for Windows or another
processor is made on any system; a Linux library's is the manylinux tag
that its symbol versions and the libraries it needs allow (PEP 600):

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

HERE = Path(__file__).resolve().parent
CHANGELOG = HERE.parent / "cmake" / "debian" / "changelog"

# A 64-bit ELF file's e_machine and byte order -> the wheel's processor.
ELF_MACHINES = {(62, "<"): "x86_64", (183, "<"): "aarch64", (22, ">"): "s390x",
                (21, "<"): "ppc64le", (243, "<"): "riscv64"}
# PE machine -> the wheel's platform.
PE_MACHINES = {0x8664: "win_amd64", 0xAA64: "win_arm64"}
# The oldest glibc that manylinux has a tag for on each processor, and the
# older names of some tags, which pip before 20.3 knows them by (PEP 600).
MANYLINUX_OLDEST = {"x86_64": (2, 5), "i686": (2, 5)}
MANYLINUX_OLDEST_ELSEWHERE = (2, 17)
MANYLINUX_LEGACY = {(2, 5): "manylinux1", (2, 12): "manylinux2010", (2, 17): "manylinux2014"}
MANYLINUX_LEGACY_PROCESSORS = {"manylinux1": {"x86_64", "i686"},
                               "manylinux2010": {"x86_64", "i686"}}
# The libraries that a manylinux wheel may need from the system (PEP 599's
# list, less the graphical ones), and the loaders.
MANYLINUX_LIBRARIES = {"libc.so.6", "libm.so.6", "libdl.so.2", "librt.so.1", "libpthread.so.0",
                       "libgcc_s.so.1", "libstdc++.so.6", "libutil.so.1", "libresolv.so.2",
                       "libnsl.so.1", "libcrypt.so.1", "ld-linux-x86-64.so.2",
                       "ld-linux-aarch64.so.1", "ld64.so.1", "ld64.so.2"}
# ELF's section types: the dynamic section, and the versions needed.
SHT_DYNAMIC, SHT_GNU_VERNEED = 6, 0x6FFFFFFE
DT_NEEDED = 1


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


def elf_needs(data, order):
    """The libraries that the 64-bit ELF file DATA needs, and the versions
    of each that its symbols need (Verneed), as {library: {version}}."""
    def unpack(layout, offset):
        return struct.unpack_from(order + layout, data, offset)
    shoff, = unpack("Q", 0x28)
    shentsize, shnum = unpack("HH", 0x3A)
    sections = [unpack("IIQQQQIIQQ", shoff + index * shentsize) for index in range(shnum)]

    def string(table, offset):
        start = sections[table][4] + offset
        return data[start:data.index(b"\0", start)].decode()
    needs = {}
    for _, kind, _, _, offset, size, link, info, _, _ in sections:
        if kind == SHT_DYNAMIC:
            for entry in range(offset, offset + size, 16):
                tag, value = unpack("qQ", entry)
                if tag == DT_NEEDED:
                    needs.setdefault(string(link, value), set())
        elif kind == SHT_GNU_VERNEED:
            for _ in range(info):
                _, count, file, aux, following = unpack("HHIII", offset)
                versions = needs.setdefault(string(link, file), set())
                place = offset + aux
                for _ in range(count):
                    _, _, _, name, after = unpack("IHHII", place)
                    versions.add(string(link, name))
                    place += after
                offset += following
    return needs


def manylinux(path, data, order, processor):
    """The manylinux tag of the library DATA at PATH for PROCESSOR: that of
    the newest glibc version that one of its symbols needs, which every
    glibc from that one has, with its older name too where it has one."""
    needs = elf_needs(data, order)
    outside = sorted(set(needs) - MANYLINUX_LIBRARIES)
    if outside:
        raise SystemExit(f"{path}: needs {', '.join(outside)}, which no manylinux "
                         "system need have")
    oldest = MANYLINUX_OLDEST.get(processor, MANYLINUX_OLDEST_ELSEWHERE)
    glibc = [tuple(map(int, version[len("GLIBC_"):].split(".")[:2]))
             for versions in needs.values() for version in versions
             if re.fullmatch(r"GLIBC_[0-9]+\.[0-9]+(\.[0-9]+)?", version)]
    major, minor = max([oldest, *glibc])
    tags = [f"manylinux_{major}_{minor}_{processor}"]
    legacy = MANYLINUX_LEGACY.get((major, minor))
    if legacy and processor in MANYLINUX_LEGACY_PROCESSORS.get(legacy, {processor}):
        tags.append(f"{legacy}_{processor}")
    return ".".join(tags)


def platform(path):
    """The wheel's platform tag for the library at PATH: an ELF file's is
    taken as Linux's, its manylinux tag, a PE file's as Windows'."""
    data = path.read_bytes()
    if data[:4] == b"\x7fELF" and data[4] == 2:
        order = "<" if data[5] == 1 else ">"
        machine = struct.unpack_from(order + "H", data, 18)[0], order
        if machine in ELF_MACHINES:
            return manylinux(path, data, order, ELF_MACHINES[machine])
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


def licence():
    """The project's licence beside this file, where the metadata takes it
    from: setuptools takes no file from outside the project's folder."""
    text = (HERE.parent / "LICENSE").read_bytes()
    copy = HERE / "LICENSE"
    if not copy.exists() or copy.read_bytes() != text:
        copy.write_bytes(text)


licence()
setup(version=version(), distclass=WithLibrary,
      cmdclass={"build_py": BuildWithLibrary, "bdist_wheel": LibraryWheel})
