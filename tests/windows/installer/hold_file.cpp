// SPDX-License-Identifier: MIT
// Holds a file open for reading, letting others read and write it but not
// delete it, until its standard input ends: for the tests of an
// uninstaller that finds a file in no use that it still cannot delete.
//
//   hold_file FILE
//
// Writes "held" once the file is open.
#include <windows.h>

#include <cstdio>

#include "input_end.hpp"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: hold_file FILE\n", stderr);
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file: cannot open the file: error %lu\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    wait_until_input_ends();
    CloseHandle(file);
    return 0;
}
