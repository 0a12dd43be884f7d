#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Calls the installed shared library from Python through ctypes, as any
language with a foreign-function interface can.

    ctypes_caller.py LIBRARY
"""

import ctypes
import sys

import calls


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    library = ctypes.CDLL(sys.argv[1])
    for function in (library.maximum, library.minimum):
        function.argtypes = (ctypes.c_int,) * 3
        function.restype = ctypes.c_int
    wrong = 0
    for numbers, expected in calls.read():
        answer = library.minimum(*numbers), library.maximum(*numbers)
        if answer != expected:
            print(f"{numbers}: {answer}, not {expected}")
            wrong += 1
    if wrong:
        sys.exit(1)
    print(f"{sys.argv[1]}: every answer right")


if __name__ == "__main__":
    main()
