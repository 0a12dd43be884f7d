#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Calls the installed shared library from Python through ctypes, as any
language with a foreign-function interface can.

    ctypes_caller.py LIBRARY
"""

import ctypes
import sys

INT_MIN, INT_MAX = -2**31, 2**31 - 1

# first, second, third: least, greatest
CALLS = [
    ((4, -7, 12), (-7, 12)),
    ((3, 2, 1), (1, 3)),
    ((9, 9, 4), (4, 9)),
    ((INT_MIN, INT_MAX, 0), (INT_MIN, INT_MAX)),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    library = ctypes.CDLL(sys.argv[1])
    for function in (library.maximum, library.minimum):
        function.argtypes = (ctypes.c_int,) * 3
        function.restype = ctypes.c_int
    wrong = 0
    for numbers, expected in CALLS:
        answer = library.minimum(*numbers), library.maximum(*numbers)
        if answer != expected:
            print(f"{numbers}: {answer}, not {expected}")
            wrong += 1
    if wrong:
        sys.exit(1)
    print(f"{sys.argv[1]}: every answer right")


if __name__ == "__main__":
    main()
