// SPDX-License-Identifier: MIT
// Takes the installer's one-at-a-time lock as the next run waiting for it
// would, for the tests of what the uninstaller does once its first process
// has ended:
//
//   setup_lock NAME
//
// Writes "ready", waits until the mutex NAME exists (an install or
// uninstall has taken it), then until it owns it (that run has ended),
// writes "held", and holds it until its standard input ends.
#include <windows.h>

#include <cstdio>

#include "input_end.hpp"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: setup_lock NAME\n", stderr);
        return 2;
    }
    std::puts("ready");
    std::fflush(stdout);
    HANDLE lock = nullptr;
    // Nothing tells another process that a mutex has been made.
    while ((lock = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, argv[1])) == nullptr) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            std::fprintf(stderr, "setup_lock: cannot open the mutex: error %lu\n", GetLastError());
            return 1;
        }
        Sleep(10);
    }
    const DWORD waited = WaitForSingleObject(lock, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        std::fprintf(stderr, "setup_lock: cannot wait for the mutex: error %lu\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    wait_until_input_ends();
    ReleaseMutex(lock);
    CloseHandle(lock);
    return 0;
}
