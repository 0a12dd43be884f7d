#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks what a program or library for x86-64 needs and offers, as read from
the file itself: an ELF file's needed libraries, SONAME and exported
symbols, or a PE file's imported DLLs, exported names and subsystem.

    binary_interface.py FILE [--needs-only LIBRARY...] [--needs LIBRARY...]
                             [--exports NAME...] [--soname NAME] [--console]

Library names compare without regard to case, as Windows compares them.
"""

import argparse
import struct
import sys
from dataclasses import dataclass, field


@dataclass
class Interface:
    format: str  # "ELF" or "PE"
    needed: list = field(default_factory=list)
    exports: set = field(default_factory=set)
    soname: str = None
    console: bool = None


class FormatError(Exception):
    pass


def c_string(data, offset):
    return data[offset:data.index(b"\0", offset)].decode()


def read_elf(data):
    if data[4:6] != b"\x02\x01":
        raise FormatError("not a 64-bit little-endian ELF file")
    if struct.unpack_from("<H", data, 18)[0] != 62:  # EM_X86_64
        raise FormatError("not for x86-64")
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    # name, type, flags, address, offset, size, link, info, alignment, entry size
    sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize)
                for i in range(shnum)]

    def strings(index):
        return sections[index][4]

    interface = Interface("ELF")
    for _, kind, _, _, offset, size, link, _, _, entsize in sections:
        if kind == 6:  # SHT_DYNAMIC
            for at in range(offset, offset + size, entsize):
                tag, value = struct.unpack_from("<qQ", data, at)
                if tag == 1:  # DT_NEEDED
                    interface.needed.append(c_string(data, strings(link) + value))
                elif tag == 14:  # DT_SONAME
                    interface.soname = c_string(data, strings(link) + value)
        elif kind == 11:  # SHT_DYNSYM
            for at in range(offset + entsize, offset + size, entsize):
                name, info, other, section = struct.unpack_from("<IBBH", data, at)
                defined = section != 0
                bound = info >> 4 in (1, 2)  # global or weak
                visible = other & 3 in (0, 3)  # default or protected
                if defined and bound and visible:
                    interface.exports.add(c_string(data, strings(link) + name))
    return interface


def read_pe(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise FormatError("not a PE file")
    machine, section_count = struct.unpack_from("<HH", data, pe + 4)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    if machine != 0x8664:
        raise FormatError("not for x86-64")
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise FormatError("not a PE32+ file")
    subsystem, = struct.unpack_from("<H", data, optional + 68)
    directory_count, = struct.unpack_from("<I", data, optional + 108)
    directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i)
                   for i in range(min(directory_count, 2))]
    # virtual size, virtual address, size on disk, offset on disk
    sections = [struct.unpack_from("<IIII", data, optional + optional_size + 40 * i + 8)
                for i in range(section_count)]

    def offset_of(rva):
        for virtual_size, address, raw_size, raw_offset in sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw_offset
        raise FormatError(f"address {rva:#x} is in no section")

    interface = Interface("PE", console=subsystem == 3)  # IMAGE_SUBSYSTEM_WINDOWS_CUI
    export_rva, export_size = directories[0] if directories else (0, 0)
    if export_size:
        at = offset_of(export_rva)
        name_count, names = struct.unpack_from("<I4xI", data, at + 24)
        for i in range(name_count):
            name_rva, = struct.unpack_from("<I", data, offset_of(names) + 4 * i)
            interface.exports.add(c_string(data, offset_of(name_rva)))
    import_rva, import_size = directories[1] if len(directories) > 1 else (0, 0)
    if import_size:
        at = offset_of(import_rva)
        while any(struct.unpack_from("<5I", data, at)):
            name_rva, = struct.unpack_from("<I", data, at + 12)
            interface.needed.append(c_string(data, offset_of(name_rva)))
            at += 20
    return interface


def read(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] == b"\x7fELF":
        return read_elf(data)
    if data[:2] == b"MZ":
        return read_pe(data)
    raise FormatError("neither an ELF nor a PE file")


def problems(interface, options):
    def folded(names):
        return {name.lower() for name in names}

    if options.needs_only is not None:
        for library in interface.needed:
            if library.lower() not in folded(options.needs_only):
                yield f"needs {library}"
    for library in options.needs or []:
        if library.lower() not in folded(interface.needed):
            yield f"does not need {library}"
    if options.exports is not None and interface.exports != set(options.exports):
        yield f"exports {sorted(interface.exports)}, not {sorted(options.exports)}"
    if options.soname is not None and interface.soname != options.soname:
        yield f"has the SONAME {interface.soname}, not {options.soname}"
    if options.console and not interface.console:
        yield "is not a console program"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("file")
    parser.add_argument("--needs-only", nargs="*", metavar="LIBRARY")
    parser.add_argument("--needs", nargs="*", metavar="LIBRARY")
    parser.add_argument("--exports", nargs="*", metavar="NAME")
    parser.add_argument("--soname")
    parser.add_argument("--console", action="store_true")
    options = parser.parse_args()
    try:
        interface = read(options.file)
    except (FormatError, struct.error, ValueError) as error:
        sys.exit(f"{options.file}: {error}")
    found = list(problems(interface, options))
    for problem in found:
        print(f"{options.file}: {problem}")
    if not found:
        print(f"{options.file}: {interface.format} for x86-64, needs "
              f"{', '.join(interface.needed) or 'nothing'}, exports "
              f"{', '.join(sorted(interface.exports)) or 'nothing'}")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
