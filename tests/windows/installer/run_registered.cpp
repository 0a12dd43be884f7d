// SPDX-License-Identifier: MIT
// Runs a command exactly as the registry holds it, the way package managers
// run an uninstall command: the value's string, as it stands, through
// CreateProcessW, and waits for the command to end. For the tests of the
// registered uninstall commands:
//
//   run_registered HKLM|HKCU KEY NAME
//
// Ends with the command's exit code, or 255 where it cannot be run.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 || (std::wcscmp(argv[1], L"HKLM") != 0 && std::wcscmp(argv[1], L"HKCU") != 0)) {
        std::fputs("usage: run_registered HKLM|HKCU KEY NAME\n", stderr);
        return 255;
    }
    const HKEY root = std::wcscmp(argv[1], L"HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    DWORD size = 0;
    LSTATUS status = RegGetValueW(root, argv[2], argv[3], RRF_RT_REG_SZ, nullptr, nullptr, &size);
    std::wstring command(size / sizeof(wchar_t) + 1, L'\0');
    if (status == ERROR_SUCCESS) {
        status = RegGetValueW(root, argv[2], argv[3], RRF_RT_REG_SZ, nullptr, command.data(), &size);
    }
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "run_registered: cannot read the value: error %ld\n",
                     static_cast<long>(status));
        return 255;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
        std::fprintf(stderr, "run_registered: cannot start %ls: error %lu\n", command.c_str(),
                     GetLastError());
        return 255;
    }
    CloseHandle(process.hThread);
    DWORD code = 255;
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        GetExitCodeProcess(process.hProcess, &code) == 0) {
        std::fprintf(stderr, "run_registered: cannot wait for it: error %lu\n", GetLastError());
        code = 255;
    }
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
