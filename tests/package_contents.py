#!/usr/bin/env python3
"""Checks that a package archive holds the program, the header, the library
and the CMake package files.

    package_contents.py ARCHIVE
"""

import sys
import tarfile
import zipfile

EXPECTED = [
    ("bin/extremes", "bin/extremes.exe"),
    ("include/extremes.hpp",),
    ("lib/libextremes.a", "lib/extremes.lib"),
    ("lib/cmake/extremes/extremesConfig.cmake",),
    ("lib/cmake/extremes/extremesConfigVersion.cmake",),
    ("lib/cmake/extremes/extremesTargets.cmake",),
]


def members(archive):
    if zipfile.is_zipfile(archive):
        with zipfile.ZipFile(archive) as packed:
            names = packed.namelist()
    else:
        with tarfile.open(archive) as packed:
            names = packed.getnames()
    # Every path starts with the package's own folder.
    return {name.split("/", 1)[1] for name in names if "/" in name}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = members(sys.argv[1])
    missing = [" or ".join(choices) for choices in EXPECTED
               if not any(choice in found for choice in choices)]
    for name in missing:
        print(f"{sys.argv[1]}: no {name}")
    if not missing:
        print(f"{sys.argv[1]}: complete")
    sys.exit(1 if missing else 0)


if __name__ == "__main__":
    main()
