// SPDX-License-Identifier: MIT
// For the tests' helpers that hold something until the test lets go: the
// test closes their standard input.
#pragma once

#include <windows.h>

inline void wait_until_input_ends() {
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) != 0 &&
           got > 0) {
    }
}
