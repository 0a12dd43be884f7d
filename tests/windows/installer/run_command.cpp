// SPDX-License-Identifier: MIT
// Runs a command line exactly as it stands, the way package managers run an
// installer or a registered uninstall command: the string, as it is,
// through CreateProcessW, and waits for the command to end. For the
// installer's tests:
//
//   run_command HKLM|HKCU KEY NAME    the command that a registry value holds
//   run_command LINE                  the command line LINE
//
// Prints "exit CODE" with the command's whole exit code, which wine's own
// exit status cuts to its last 8 bits (1618 would be 82); ends with 0 once
// it has, or with 2, and a message, where the command cannot be run.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int fail(const char* what, unsigned long error) {
    std::fprintf(stderr, "run_command: %s: error %lu\n", what, error);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring command;
    if (argc == 2) {
        command = argv[1];
    } else if (argc == 4 &&
               (std::wcscmp(argv[1], L"HKLM") == 0 || std::wcscmp(argv[1], L"HKCU") == 0)) {
        const HKEY root =
            std::wcscmp(argv[1], L"HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        DWORD size = 0;
        LSTATUS status =
            RegGetValueW(root, argv[2], argv[3], RRF_RT_REG_SZ, nullptr, nullptr, &size);
        command.resize(size / sizeof(wchar_t) + 1);
        if (status == ERROR_SUCCESS) {
            status =
                RegGetValueW(root, argv[2], argv[3], RRF_RT_REG_SZ, nullptr, command.data(), &size);
        }
        if (status != ERROR_SUCCESS) {
            return fail("cannot read the value", static_cast<unsigned long>(status));
        }
        command.resize(std::wcslen(command.c_str()));
    } else {
        std::fputs("usage: run_command HKLM|HKCU KEY NAME | run_command LINE\n", stderr);
        return 2;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // On a loaded machine wine now and then refuses a start with an
    // internal error, which a later start does not meet.
    for (int tries = 3; CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                       nullptr, &startup, &process) == 0;) {
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || --tries == 0) {
            return fail("cannot start the command", error);
        }
        Sleep(100);
    }
    CloseHandle(process.hThread);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process.hProcess, &code) != 0;
    const DWORD error = GetLastError();
    CloseHandle(process.hProcess);
    if (!ended) {
        return fail("cannot wait for the command", error);
    }
    std::printf("exit %lu\n", static_cast<unsigned long>(code));
    return 0;
}
