#!/usr/bin/env python3
"""Checks that a Windows program is a 64-bit x86-64 console executable that
needs no DLL beyond those that every Windows has.

    windows_executable.py OBJDUMP PROGRAM
"""

import re
import subprocess
import sys

# The system's own DLLs: the kernel and the C runtime, old or universal.
SYSTEM_DLL = re.compile(r"kernel32\.dll|msvcrt\.dll|ucrtbase\.dll|api-ms-win-crt-[a-z0-9-]+\.dll",
                        re.IGNORECASE)


def problems(headers):
    if not re.search(r"^Magic\s+020b\s+\(PE32\+\)", headers, re.MULTILINE):
        yield "not a PE32+ executable"
    if not re.search(r"file format pei-x86-64", headers):
        yield "not for x86-64"
    if not re.search(r"^Subsystem\s+\S+\s+\(Windows CUI\)", headers, re.MULTILINE):
        yield "not a console program"
    dlls = re.findall(r"^\s*DLL Name: (\S+)", headers, re.MULTILINE)
    if not dlls:
        yield "no import table found"
    for dll in dlls:
        if not SYSTEM_DLL.fullmatch(dll):
            yield f"needs {dll}"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    objdump, program = sys.argv[1:]
    headers = subprocess.run([objdump, "-p", program], check=True,
                             capture_output=True, text=True).stdout
    found = list(problems(headers))
    for problem in found:
        print(f"{program}: {problem}")
    if not found:
        print(f"{program}: a console program for x86-64 that needs only "
              + ", ".join(sorted(set(re.findall(r"DLL Name: (\S+)", headers)))))
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
