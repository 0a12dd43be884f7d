// SPDX-License-Identifier: MIT
// Runs a program with a pipe or a socket of Windows' own as its standard
// input, as a Windows parent hands one over, and reports what the program wrote, what it
// left in the pipe and how it ended:
//
//     pipe_launcher [OPTION...] PROGRAM PIECE...
//     => output <hex>
//        errors <hex>
//        rest <hex>
//        status <exit status>
//
// The pieces are written one after another, a pause before each, so that the
// program finds the pipe empty while it waits; the pipe's writing end is
// closed after the last one (a socket is shut down for sending). The
// options:
//
//     --nowait-input   the input pipe is in PIPE_NOWAIT mode
//     --message        the input is a named pipe in message mode, each piece
//                      a message
//     --socket         the input is a connected TCP socket made by WSASocket,
//                      as an inetd-style server hands one over
//     --overlapped-socket  the same, made for overlapped I/O
//     --nonblocking-socket the same, overlapped and in non-blocking mode
//     --raw-console    the input is the launcher's own console with line
//                      input and echo off, each piece typed at it; a console
//                      has no end, and the rest is what is left typed
//     --blanks N       N blanks before the first piece
//     --full-output    standard output is a PIPE_NOWAIT pipe that is full
//                      when the program starts, and is drained after a pause
//     --output-reader-gone  standard output is a PIPE_NOWAIT pipe whose
//                      reading end is closed before the program starts
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
// (after winsock2.h, which has to come first)
#include <windows.h>

namespace {

constexpr DWORD pause_ms = 300;

struct pipe_ends {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "pipe_launcher: %s: %lu\n", what, GetLastError());
    std::exit(2);
}

SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

// A pipe of which the child inherits the reading end if `child_reads`,
// else the writing end.
pipe_ends make_pipe(bool child_reads, DWORD size = 0) {
    pipe_ends ends;
    if (CreatePipe(&ends.read, &ends.write, &inheritable, size) == 0) {
        fail("CreatePipe");
    }
    SetHandleInformation(child_reads ? ends.write : ends.read, HANDLE_FLAG_INHERIT, 0);
    return ends;
}

// A named pipe in message mode, read by the child.
pipe_ends make_message_pipe() {
    char name[64];
    std::snprintf(name, sizeof name, "\\\\.\\pipe\\pipe_launcher_%lu", GetCurrentProcessId());
    pipe_ends ends;
    ends.write = CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND,
                                  PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 1 << 20,
                                  1 << 20, 0, nullptr);
    if (ends.write == INVALID_HANDLE_VALUE) {
        fail("CreateNamedPipe");
    }
    ends.read = CreateFileA(name, GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0, &inheritable,
                            OPEN_EXISTING, 0, nullptr);
    if (ends.read == INVALID_HANDLE_VALUE) {
        fail("CreateFile");
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (SetNamedPipeHandleState(ends.read, &mode, nullptr, nullptr) == 0) {
        fail("SetNamedPipeHandleState");
    }
    return ends;
}

// The program's standard input, and the launcher's end of it.
struct input_ends {
    HANDLE child = nullptr;
    HANDLE ours = nullptr;
    bool socket = false;
    bool console = false;
};

// The launcher's console, which hands over what is typed as it comes.
input_ends open_raw_console() {
    const HANDLE console =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || GetConsoleMode(console, &mode) == 0 ||
        SetConsoleMode(console, mode & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT}) == 0) {
        fail("the console");
    }
    input_ends ends;
    ends.child = console;
    ends.ours = console;
    ends.console = true;
    return ends;
}

// Types `text` at the console, a key at a time.
void type(HANDLE console, const std::string& text) {
    for (const char c : text) {
        INPUT_RECORD key{};
        key.EventType = KEY_EVENT;
        key.Event.KeyEvent.bKeyDown = TRUE;
        key.Event.KeyEvent.wRepeatCount = 1;
        key.Event.KeyEvent.uChar.UnicodeChar = static_cast<unsigned char>(c);
        DWORD written = 0;
        WriteConsoleInputW(console, &key, 1, &written);
    }
}

// What is left typed at the console.
std::string typed_ahead(HANDLE console) {
    std::string all;
    DWORD events = 0;
    while (GetNumberOfConsoleInputEvents(console, &events) != 0 && events > 0) {
        INPUT_RECORD key{};
        DWORD got = 0;
        if (ReadConsoleInputW(console, &key, 1, &got) == 0 || got == 0) {
            break;
        }
        if (key.EventType == KEY_EVENT && key.Event.KeyEvent.bKeyDown != 0 &&
            key.Event.KeyEvent.uChar.UnicodeChar != 0) {
            all += static_cast<char>(key.Event.KeyEvent.uChar.UnicodeChar);
        }
    }
    return all;
}

// A connected pair of TCP sockets on the loopback interface, of which the
// child inherits the one made by WSASocket with `flags`.
input_ends make_socket_pair(DWORD flags, bool nonblocking) {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        fail("WSAStartup");
    }
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    auto* const any = reinterpret_cast<sockaddr*>(&address);
    if (listener == INVALID_SOCKET || bind(listener, any, size) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, any, &size) != 0) {
        fail("listen");
    }
    const SOCKET child = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, flags);
    if (child == INVALID_SOCKET || connect(child, any, size) != 0) {
        fail("connect");
    }
    const SOCKET ours = accept(listener, nullptr, nullptr);
    if (ours == INVALID_SOCKET) {
        fail("accept");
    }
    closesocket(listener);
    u_long mode = nonblocking ? 1 : 0;
    ioctlsocket(child, static_cast<long>(FIONBIO), &mode);
    // A socket is a handle, which the child inherits as any other.
    auto* const inherited = reinterpret_cast<HANDLE>(child);  // NOLINT(performance-no-int-to-ptr)
    SetHandleInformation(inherited, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return {inherited, reinterpret_cast<HANDLE>(ours), true};  // NOLINT(performance-no-int-to-ptr)
}

void set_nowait(HANDLE pipe, DWORD read_mode) {
    DWORD mode = read_mode | PIPE_NOWAIT;
    if (SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr) == 0) {
        fail("SetNamedPipeHandleState");
    }
}

// Everything up to the end, a message in parts where it is longer than the
// buffer.
std::string read_to_end(HANDLE handle) {
    std::string all;
    char chunk[4096];
    for (;;) {
        DWORD got = 0;
        if (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) == 0 &&
            GetLastError() != ERROR_MORE_DATA) {
            return all;
        }
        if (got == 0 && GetLastError() != ERROR_MORE_DATA) {
            return all;
        }
        all.append(chunk, got);
    }
}

// Fills a PIPE_NOWAIT pipe until it takes no more: the count written.
std::size_t fill(HANDLE pipe) {
    const std::string dots(4096, '.');
    std::size_t filled = 0;
    for (;;) {
        DWORD written = 0;
        if (WriteFile(pipe, dots.data(), static_cast<DWORD>(dots.size()), &written, nullptr) == 0 ||
            written == 0) {
            return filled;
        }
        filled += written;
    }
}

// What the child left in its socket: everything up to the end, the socket
// made blocking again.
std::string receive_to_end(HANDLE handle) {
    const auto socket = reinterpret_cast<SOCKET>(handle);
    u_long blocking = 0;
    ioctlsocket(socket, static_cast<long>(FIONBIO), &blocking);
    std::string all;
    char chunk[4096];
    for (int got = 0; (got = recv(socket, chunk, sizeof chunk, 0)) > 0;) {
        all.append(chunk, static_cast<std::size_t>(got));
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
    bool nowait_input = false;
    bool message = false;
    bool full_output = false;
    bool output_reader_gone = false;
    DWORD socket_flags = 0;
    bool socket = false;
    bool nonblocking = false;
    bool raw_console = false;
    std::size_t blanks = 0;
    int next = 1;
    for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next) {
        if (std::strcmp(argv[next], "--nowait-input") == 0) {
            nowait_input = true;
        } else if (std::strcmp(argv[next], "--message") == 0) {
            message = true;
        } else if (std::strcmp(argv[next], "--socket") == 0) {
            socket = true;
        } else if (std::strcmp(argv[next], "--overlapped-socket") == 0) {
            socket = true;
            socket_flags = WSA_FLAG_OVERLAPPED;
        } else if (std::strcmp(argv[next], "--nonblocking-socket") == 0) {
            socket = true;
            socket_flags = WSA_FLAG_OVERLAPPED;
            nonblocking = true;
        } else if (std::strcmp(argv[next], "--raw-console") == 0) {
            raw_console = true;
        } else if (std::strcmp(argv[next], "--full-output") == 0) {
            full_output = true;
        } else if (std::strcmp(argv[next], "--output-reader-gone") == 0) {
            output_reader_gone = true;
        } else if (std::strcmp(argv[next], "--blanks") == 0 && next + 1 < argc) {
            blanks = std::strtoul(argv[++next], nullptr, 10);
        } else {
            break;
        }
    }
    if (next >= argc) {
        std::fputs("usage: pipe_launcher [OPTION...] PROGRAM PIECE...\n", stderr);
        return 2;
    }
    const char* program = argv[next++];

    input_ends input;
    if (socket) {
        input = make_socket_pair(socket_flags, nonblocking);
    } else if (raw_console) {
        input = open_raw_console();
    } else {
        const pipe_ends pipe = message ? make_message_pipe() : make_pipe(true);
        input = {pipe.read, pipe.write, false};
    }
    if (nowait_input) {
        set_nowait(input.child, message ? PIPE_READMODE_MESSAGE : PIPE_READMODE_BYTE);
    }
    pipe_ends output = make_pipe(false, full_output ? 4096 : 0);
    std::size_t filled = 0;
    if (full_output || output_reader_gone) {
        set_nowait(output.write, PIPE_READMODE_BYTE);
    }
    if (full_output) {
        filled = fill(output.write);
    }
    if (output_reader_gone) {
        CloseHandle(output.read);
        output.read = nullptr;
    }
    const pipe_ends errors = make_pipe(false);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.child;
    startup.hStdOutput = output.write;
    startup.hStdError = errors.write;
    std::string command = std::string("\"") + program + "\"";
    PROCESS_INFORMATION child{};
    // On a loaded machine wine now and then refuses a start with an
    // internal error, which a later start does not meet.
    for (int tries = 3; CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                       nullptr, &startup, &child) == 0;) {
        if (GetLastError() != ERROR_INTERNAL_ERROR || --tries == 0) {
            fail("CreateProcess");
        }
        Sleep(100);
    }
    CloseHandle(output.write);
    CloseHandle(errors.write);

    for (int i = next; i < argc; ++i) {
        Sleep(pause_ms);
        std::string piece = argv[i];
        if (i == next) {
            piece.insert(0, blanks, ' ');
        }
        // Nothing is written for an empty piece, which a pipe in message
        // mode would take as a message.
        DWORD written = 0;
        if (piece.empty()) {
            continue;
        }
        if (input.console) {
            type(input.ours, piece);
        } else if (input.socket) {
            send(reinterpret_cast<SOCKET>(input.ours), piece.data(), static_cast<int>(piece.size()),
                 0);
        } else {
            WriteFile(input.ours, piece.data(), static_cast<DWORD>(piece.size()), &written,
                      nullptr);
        }
    }
    if (input.socket) {
        shutdown(reinterpret_cast<SOCKET>(input.ours), SD_SEND);
    } else if (!input.console) {
        CloseHandle(input.ours);
    }

    if (full_output) {
        Sleep(pause_ms);  // a slow reader
    }
    std::string written = read_to_end(output.read);
    const std::string written_errors = read_to_end(errors.read);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    if (written.compare(0, filled, std::string(filled, '.')) == 0) {
        written.erase(0, filled);
    }
    // The child has gone: what it left in the pipe is all that is there.
    print_hex("output", written);
    print_hex("errors", written_errors);
    if (input.console) {
        print_hex("rest", typed_ahead(input.child));
    } else {
        print_hex("rest", input.socket ? receive_to_end(input.child) : read_to_end(input.child));
    }
    std::printf("status %lu\n", status);
    return 0;
}
