// SPDX-License-Identifier: MIT
// A file's or folder's owner and DACL in SDDL, as Windows reads them (wine
// from the file's extended attributes), for the tests of the folders that
// the uninstaller makes:
//
//   security_descriptor PATH
//
// Prints the SDDL, "D:P(A;OICI;FA;;;SY)..." for a protected DACL, and the
// SID of the user who runs it on a line of its own after it.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: security_descriptor PATH\n", stderr);
        return 2;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = GetNamedSecurityInfoW(
        argv[1], SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
        nullptr, nullptr, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "security_descriptor: cannot read it: error %lu\n", status);
        return 1;
    }
    wchar_t* text = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            &text, nullptr) == 0) {
        std::fprintf(stderr, "security_descriptor: cannot write it: error %lu\n", GetLastError());
        return 1;
    }
    std::printf("%ls\n", text);
    LocalFree(text);
    LocalFree(descriptor);
    // The user's own SID, which the DACL may name.
    HANDLE token = nullptr;
    DWORD size = 0;
    alignas(TOKEN_USER) BYTE user[256];
    wchar_t* sid = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0 ||
        GetTokenInformation(token, TokenUser, user, sizeof user, &size) == 0 ||
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &sid) == 0) {
        std::fprintf(stderr, "security_descriptor: cannot read the user: error %lu\n",
                     GetLastError());
        return 1;
    }
    CloseHandle(token);
    std::printf("%ls\n", sid);
    LocalFree(sid);
    return 0;
}
