// SPDX-License-Identifier: MIT
// A registry value's exact bytes, which reg.exe neither shows nor writes
// (a string's terminating nulls among them), for the tests:
//
//   registry_value HKLM|HKCU KEY NAME             prints TYPE HEX, or "absent"
//   registry_value HKLM|HKCU KEY NAME TYPE HEX    sets it
//
// TYPE is the value's type as a number (1 REG_SZ, 2 REG_EXPAND_SZ), HEX its
// bytes, two digits each, or "-" for none.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if ((argc != 4 && argc != 6) ||
        (std::wcscmp(argv[1], L"HKLM") != 0 && std::wcscmp(argv[1], L"HKCU") != 0)) {
        std::fputs("usage: registry_value HKLM|HKCU KEY NAME [TYPE HEX]\n", stderr);
        return 2;
    }
    const HKEY root = std::wcscmp(argv[1], L"HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(root, argv[2], 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "registry_value: cannot open the key: error %ld\n",
                     static_cast<long>(status));
        return 1;
    }
    if (argc == 6) {
        std::vector<BYTE> data;
        const std::wstring hex = std::wcscmp(argv[5], L"-") == 0 ? L"" : argv[5];
        for (size_t at = 0; at + 1 < hex.size(); at += 2) {
            data.push_back(static_cast<BYTE>(std::wcstoul(hex.substr(at, 2).c_str(), nullptr, 16)));
        }
        status =
            RegSetValueExW(key, argv[3], 0, static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)),
                           data.data(), static_cast<DWORD>(data.size()));
    } else {
        DWORD type = 0;
        DWORD size = 0;
        status = RegQueryValueExW(key, argv[3], nullptr, &type, nullptr, &size);
        std::vector<BYTE> data(size);
        if (status == ERROR_SUCCESS) {
            status = RegQueryValueExW(key, argv[3], nullptr, &type, data.data(), &size);
        }
        if (status == ERROR_FILE_NOT_FOUND) {
            std::puts("absent");
            status = ERROR_SUCCESS;
        } else if (status == ERROR_SUCCESS) {
            std::printf("%lu ", static_cast<unsigned long>(type));
            for (DWORD at = 0; at < size; ++at) {
                std::printf("%02x", data[at]);
            }
            std::puts(size == 0 ? "-" : "");
        }
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "registry_value: error %ld\n", static_cast<long>(status));
        return 1;
    }
    return 0;
}
