#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks what a program or library needs and offers, as read from the file
itself: a 64-bit ELF file's needed libraries, symbol versions, dynamic
loader, SONAME and exported symbols, or an x86-64 PE file's imported DLLs,
exported names, subsystem, time stamp, version resource and application
manifest.

    binary_interface.py FILE [--needs-only LIBRARY...] [--needs LIBRARY...]
                             [--exports NAME...] [--soname NAME] [--static-pie]
                             [--c-library-at-most VERSION]
                             [--console]
                             [--version VERSION] [--as-invoker] [--no-time-stamp]

Library names compare without regard to case, as Windows compares them.
--static-pie checks that an ELF program names no dynamic loader and needs
no library, so that it starts with no C library of the system's, and that
it is position-independent, its relocations all made at start-up and
marked read-only once done (which the program's start-up then applies:
tests/read_only_relocations.py sees it done). --c-library-at-most
checks that an ELF file needs no symbol version of glibc newer than VERSION
(2.31, say: the file then loads with that C library or any later one).
--version checks that the version resource gives VERSION (major.minor.patch)
as the file's and the product's, in numbers and in text, the file's own
name as its original name, and a description, product name, company and
copyright; --company, that the company is NAME. --as-invoker checks that
the manifest asks for no more rights than the caller's and names Windows 10
among the supported systems.
--no-time-stamp checks that the PE header's time stamp is zero, as it is in
a build that is the same every time.
"""

import argparse
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass, field


@dataclass
class Interface:
    format: str  # "ELF" or "PE"
    machine: str = "x86-64"
    interpreter: str = None  # the dynamic loader that an ELF program names
    position_independent: bool = False
    read_only_relocations: bool = False
    bound_at_start: bool = False
    # needed library -> the symbol versions needed of it
    versions: dict = field(default_factory=dict)
    needed: list = field(default_factory=list)
    exports: set = field(default_factory=set)
    soname: str = None
    console: bool = None
    time_stamp: int = None
    # resource type -> resource ID -> data, of the first language of each
    resources: dict = field(default_factory=dict)


class FormatError(Exception):
    pass


def c_string(data, offset):
    return data[offset:data.index(b"\0", offset)].decode()


# e_machine of the processors that the builds are for.
ELF_MACHINES = {62: "x86-64", 183: "arm64", 22: "s390x"}


def read_elf(data):
    if data[4] != 2:
        raise FormatError("not a 64-bit ELF file")
    order = {1: "<", 2: ">"}.get(data[5])
    if order is None:
        raise FormatError("of no known byte order")

    def unpack(layout, at):
        return struct.unpack_from(order + layout, data, at)

    machine = ELF_MACHINES.get(unpack("H", 18)[0])
    if machine is None:
        raise FormatError(f"for the unknown machine {unpack('H', 18)[0]}")
    phoff, shoff = unpack("QQ", 0x20)
    phentsize, phnum, shentsize, shnum = unpack("HHHH", 0x36)
    # name, type, flags, address, offset, size, link, info, alignment, entry size
    sections = [unpack("IIQQQQIIQQ", shoff + i * shentsize) for i in range(shnum)]

    def strings(index):
        return sections[index][4]

    interface = Interface("ELF", machine=machine,
                          position_independent=unpack("H", 16)[0] == 3)  # ET_DYN
    for at in range(phoff, phoff + phnum * phentsize, phentsize):
        kind, _, offset, _, _, size = unpack("IIQQQQ", at)
        if kind == 3:  # PT_INTERP
            interface.interpreter = data[offset:offset + size].rstrip(b"\0").decode()
        elif kind == 0x6474E552:  # PT_GNU_RELRO
            interface.read_only_relocations = True
    for _, kind, _, _, offset, size, link, info, _, entsize in sections:
        if kind == 6:  # SHT_DYNAMIC
            for at in range(offset, offset + size, entsize):
                tag, value = unpack("qQ", at)
                if tag == 1:  # DT_NEEDED
                    interface.needed.append(c_string(data, strings(link) + value))
                elif tag == 14:  # DT_SONAME
                    interface.soname = c_string(data, strings(link) + value)
                elif (tag, value & 8) == (30, 8) or (tag, value & 1) == (0x6FFFFFFB, 1):
                    interface.bound_at_start = True  # DF_BIND_NOW, DF_1_NOW
        elif kind == 11:  # SHT_DYNSYM
            for at in range(offset + entsize, offset + size, entsize):
                name, symbol_info, other, section = unpack("IBBH", at)
                defined = section != 0
                bound = symbol_info >> 4 in (1, 2)  # global or weak
                visible = other & 3 in (0, 3)  # default or protected
                if defined and bound and visible:
                    interface.exports.add(c_string(data, strings(link) + name))
        elif kind == 0x6FFFFFFE:  # SHT_GNU_verneed: the symbol versions needed
            at = offset
            for _ in range(info):
                _, count, file, aux, following = unpack("HHIII", at)
                versions = interface.versions.setdefault(c_string(data, strings(link) + file),
                                                         set())
                entry = at + aux
                for _ in range(count):
                    _, _, _, name, entry_next = unpack("IHHII", entry)
                    versions.add(c_string(data, strings(link) + name))
                    entry += entry_next
                at += following
    return interface


def read_pe(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise FormatError("not a PE file")
    machine, section_count, time_stamp = struct.unpack_from("<HHI", data, pe + 4)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    if machine != 0x8664:
        raise FormatError("not for x86-64")
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise FormatError("not a PE32+ file")
    subsystem, = struct.unpack_from("<H", data, optional + 68)
    directory_count, = struct.unpack_from("<I", data, optional + 108)
    directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i)
                   for i in range(min(directory_count, 3))]
    # virtual size, virtual address, size on disk, offset on disk
    sections = [struct.unpack_from("<IIII", data, optional + optional_size + 40 * i + 8)
                for i in range(section_count)]

    def offset_of(rva):
        for virtual_size, address, raw_size, raw_offset in sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw_offset
        raise FormatError(f"address {rva:#x} is in no section")

    interface = Interface("PE", console=subsystem == 3,  # IMAGE_SUBSYSTEM_WINDOWS_CUI
                          time_stamp=time_stamp)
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
    resource_rva, resource_size = directories[2] if len(directories) > 2 else (0, 0)
    if resource_size:
        interface.resources = read_resources(data, offset_of(resource_rva), offset_of)
    return interface


def read_resources(data, root, offset_of):
    """The resource tree's three levels, type, ID and language, as
    {type: {ID: data}}; names, which this project's files do not use, are
    kept as their directory entries' offsets."""
    def entries(directory):
        named, numbered = struct.unpack_from("<HH", data, directory + 12)
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
            yield key, root + (target & 0x7FFFFFFF), bool(target & 0x80000000)

    resources = {}
    for kind, names, _ in entries(root):
        for name, languages, _ in entries(names):
            _, leaf, is_directory = next(entries(languages))
            if is_directory:
                raise FormatError("a resource tree deeper than three levels")
            rva, size = struct.unpack_from("<II", data, leaf)
            resources.setdefault(kind, {})[name] = data[offset_of(rva):offset_of(rva) + size]
    return resources


RT_VERSION = 16
RT_MANIFEST = 24


def version_node(data, at=0):
    """One node of a version resource: its key, its value (text, or bytes
    for a binary one) and its children, as (key, value, children)."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    if is_text:
        value = data[value_at:value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")
    else:
        value = data[value_at:value_at + value_length]
    children = []
    at = (value_at + (2 * value_length if is_text else value_length) + 3) & ~3
    while at < end:
        child = version_node(data, at)
        children.append(child[:3])
        at = (at + child[3] + 3) & ~3
    return key, value, children, length


def version_info(resource):
    """The fixed file and product versions as four numbers each, and the
    strings of the first string table."""
    key, fixed, children, _ = version_node(resource)
    if key != "VS_VERSION_INFO" or fixed[:4] != struct.pack("<I", 0xFEEF04BD):
        raise FormatError("not a version resource")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", fixed, 8)

    def parts(most, least):
        return most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF

    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo" and tables:
            strings = {name: value for name, value, _ in tables[0][2]}
    return parts(file_ms, file_ls), parts(product_ms, product_ls), strings


def version_problems(interface, version, path, company):
    versions = interface.resources.get(RT_VERSION, {})
    if not versions:
        yield "has no version resource"
        return
    file_version, product_version, strings = version_info(next(iter(versions.values())))
    numbers = tuple(int(part) for part in version.split(".")) + (0,)
    if file_version != numbers or product_version != numbers:
        yield (f"has the file version {file_version} and the product version "
               f"{product_version}, not {numbers}")
    for name in ("FileVersion", "ProductVersion"):
        if strings.get(name) != version:
            yield f"gives {name} as {strings.get(name)!r}, not {version!r}"
    if strings.get("OriginalFilename", "").lower() != os.path.basename(path).lower():
        yield f"gives its original name as {strings.get('OriginalFilename')!r}"
    for name in ("FileDescription", "ProductName", "CompanyName", "LegalCopyright"):
        if not strings.get(name):
            yield f"gives no {name}"
    if company is not None and strings.get("CompanyName") != company:
        yield f"gives its company as {strings.get('CompanyName')!r}, not {company!r}"


MANIFEST_NAMESPACES = {"asm1": "urn:schemas-microsoft-com:asm.v1",
                       "asm3": "urn:schemas-microsoft-com:asm.v3",
                       "compatibility": "urn:schemas-microsoft-com:compatibility.v1"}
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def manifest_problems(interface):
    manifest = interface.resources.get(RT_MANIFEST, {}).get(1)
    if manifest is None:
        yield "has no application manifest"
        return
    root = ElementTree.fromstring(manifest)
    levels = [element.get("level") for element in
              root.iterfind(".//asm3:requestedExecutionLevel", MANIFEST_NAMESPACES)]
    if levels != ["asInvoker"]:
        yield f"asks for the execution levels {levels}, not asInvoker alone"
    systems = [element.get("Id").lower() for element in
               root.iterfind(".//compatibility:supportedOS", MANIFEST_NAMESPACES)]
    if WINDOWS_10 not in systems:
        yield "does not name Windows 10 among its supported systems"


def read(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] == b"\x7fELF":
        return read_elf(data)
    if data[:2] == b"MZ":
        return read_pe(data)
    raise FormatError("neither an ELF nor a PE file")


def version_number(text):
    """2.31 as (2, 31, 0), to compare with a version of three numbers."""
    parts = [int(part) for part in text.split(".")]
    return tuple(parts + [0] * (3 - len(parts)))


def c_library_problems(interface, at_most):
    for library, versions in sorted(interface.versions.items()):
        for version in sorted(versions):
            if version.startswith("GLIBC_") and \
                    version_number(version[len("GLIBC_"):]) > version_number(at_most):
                yield f"needs {version} of {library}, newer than {at_most}"


def static_pie_problems(interface):
    if interface.interpreter or interface.needed:
        yield (f"names the loader {interface.interpreter} and needs "
               f"{', '.join(interface.needed) or 'no library'}")
    if not interface.position_independent:
        yield "is not position-independent"
    if not (interface.read_only_relocations and interface.bound_at_start):
        yield "does not make all its relocations read-only at start-up"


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
    if options.static_pie:
        yield from static_pie_problems(interface)
    if options.c_library_at_most is not None:
        yield from c_library_problems(interface, options.c_library_at_most)
    if options.console and not interface.console:
        yield "is not a console program"
    if options.version is not None:
        yield from version_problems(interface, options.version, options.file, options.company)
    if options.as_invoker:
        yield from manifest_problems(interface)
    if options.no_time_stamp and interface.time_stamp:
        yield f"has the time stamp {interface.time_stamp}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("file")
    parser.add_argument("--needs-only", nargs="*", metavar="LIBRARY")
    parser.add_argument("--needs", nargs="*", metavar="LIBRARY")
    parser.add_argument("--exports", nargs="*", metavar="NAME")
    parser.add_argument("--soname")
    parser.add_argument("--static-pie", action="store_true")
    parser.add_argument("--c-library-at-most", metavar="VERSION")
    parser.add_argument("--console", action="store_true")
    parser.add_argument("--version")
    parser.add_argument("--company", metavar="NAME")
    parser.add_argument("--as-invoker", action="store_true")
    parser.add_argument("--no-time-stamp", action="store_true")
    options = parser.parse_args()
    try:
        interface = read(options.file)
        found = list(problems(interface, options))
    except (FormatError, struct.error, ValueError, ElementTree.ParseError) as error:
        sys.exit(f"{options.file}: {error}")
    for problem in found:
        print(f"{options.file}: {problem}")
    if not found:
        versions = sorted({version for needed in interface.versions.values()
                           for version in needed})
        print(f"{options.file}: {interface.format} for {interface.machine}, needs "
              f"{', '.join(interface.needed) or 'nothing'}"
              f"{' (' + ', '.join(versions) + ')' if versions else ''}, exports "
              f"{', '.join(sorted(interface.exports)) or 'nothing'}")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
