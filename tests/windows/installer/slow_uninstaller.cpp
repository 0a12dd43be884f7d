// SPDX-License-Identifier: MIT
// Stands in for an earlier install's uninstaller that takes its time, for
// the tests of two installs at once. Run as the installer runs one, it
// makes the file started in the folder that EXTREMES_TEST_GATE names,
// waits until the test makes the file go there, and ends with 0, having
// removed nothing.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain() {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"EXTREMES_TEST_GATE", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        std::fputs("slow_uninstaller: EXTREMES_TEST_GATE names no folder\n", stderr);
        return 2;
    }
    const std::wstring started = std::wstring(folder) + L"\\started";
    const HANDLE file = CreateFileW(started.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "slow_uninstaller: cannot make %ls: error %lu\n", started.c_str(),
                     GetLastError());
        return 2;
    }
    CloseHandle(file);
    // The test's signal comes from outside wine: a file is what both see.
    const std::wstring go = std::wstring(folder) + L"\\go";
    while (GetFileAttributesW(go.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Sleep(10);
    }
    return 0;
}
