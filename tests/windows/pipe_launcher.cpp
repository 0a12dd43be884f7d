// SPDX-License-Identifier: MIT
// Runs a program with a pipe of Windows' own as its standard input, as a
// Windows parent hands one over, and reports what the program wrote and what
// it left in the pipe:
//
//     pipe_launcher PROGRAM PIECE...
//     => output <hex>
//        rest <hex>
//
// The pieces are written one after another, a pause between them, so that
// the program finds the pipe empty while it waits; the pipe's writing end is
// closed after the last one.
#include <cstdio>
#include <cstdlib>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

constexpr DWORD pause_ms = 300;

struct pipe_ends {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// A pipe of which the child inherits the reading end if `child_reads`,
// else the writing end.
pipe_ends make_pipe(bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    pipe_ends ends;
    if (CreatePipe(&ends.read, &ends.write, &inherit, 0) == 0) {
        std::fprintf(stderr, "CreatePipe: %lu\n", GetLastError());
        std::exit(2);
    }
    SetHandleInformation(child_reads ? ends.write : ends.read, HANDLE_FLAG_INHERIT, 0);
    return ends;
}

std::string read_to_end(HANDLE handle) {
    std::string all;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0) {
        all.append(chunk, got);
    }
    return all;
}

void print_hex(const char* name, const std::string& bytes) {
    std::printf("%s ", name);
    for (const char c : bytes) {
        std::printf("%02x", static_cast<unsigned char>(c));
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: pipe_launcher PROGRAM PIECE...\n", stderr);
        return 2;
    }
    const pipe_ends input = make_pipe(true);
    const pipe_ends output = make_pipe(false);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.read;
    startup.hStdOutput = output.write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string command = std::string("\"") + argv[1] + "\"";
    PROCESS_INFORMATION child{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &child) == 0) {
        std::fprintf(stderr, "CreateProcess %s: %lu\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(output.write);

    for (int i = 2; i < argc; ++i) {
        Sleep(pause_ms);
        const std::string piece = argv[i];
        DWORD written = 0;
        WriteFile(input.write, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr);
    }
    CloseHandle(input.write);

    const std::string written = read_to_end(output.read);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    // The child has gone: what it left in the pipe is all that is there.
    print_hex("output", written);
    print_hex("rest", read_to_end(input.read));
    std::printf("status %lu\n", status);
    return 0;
}
