// SPDX-License-Identifier: MIT
// The streams on Windows handles, over a handle that answers from a script:
// the calls that real pipes, consoles and files under wine never fail, or
// whose pauses no output shows, and the count of each call.
//
// The system's functions are replaced where this program links them: the
// program calls each Windows function through its import pointer, and the
// pointers defined here take the place of those of kernel32's import
// library. Winsock, which the program loads by name, is this program itself:
// its Winsock functions are exported under their names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include "reader.hpp"
#include "stream.hpp"

namespace {

// One turn of what the stream does when it is next looked at or read.
struct step {
    enum class kind : unsigned char {
        text,       // characters that are there
        nothing,    // an empty pipe: a PIPE_NOWAIT one says "no data"
        failure,    // every call from then on fails with `error`
        stolen,     // characters that another reader takes once they are peeked at
        untakable,  // characters that can be peeked at, but not read: a read fails
    };
    kind what = kind::text;
    std::string text;
    DWORD error = 0;
};

step text(std::string_view characters) { return {step::kind::text, std::string(characters), 0}; }
step nothing() { return {step::kind::nothing, {}, 0}; }
step failure(DWORD error) { return {step::kind::failure, {}, error}; }
step stolen(std::string_view characters) {
    return {step::kind::stolen, std::string(characters), 0};
}
step untakable(std::string_view characters) {
    return {step::kind::untakable, std::string(characters), ERROR_ACCESS_DENIED};
}

// A non-blocking socket's "would block", WSAEWOULDBLOCK.
constexpr DWORD wsa_would_block_error = 10035;

// What a WriteFile does: takes at most `takes` characters, or fails with
// `error`; a socket's "would block" until select has said there is room.
struct write_turn {
    DWORD takes = 0;
    DWORD error = 0;
};

// The one handle that the fake functions answer for, and what was done
// with it.
struct fake_stream {
    DWORD file_type = FILE_TYPE_PIPE;
    bool nowait = false;    // a PIPE_NOWAIT pipe, or a non-blocking socket
    bool messages = false;  // a pipe in message mode, or a datagram socket
    bool peekable = true;   // a pipe that PeekNamedPipe looks into: not wine's Unix pipe
    bool socket = false;
    std::optional<DWORD> console_mode;
    // Where the script runs out: the end of input, or (a console) input
    // that never comes.
    bool ends = true;
    std::deque<step> script;
    std::deque<write_turn> writes;  // once run out, each write takes all

    std::string consumed;
    std::string written;
    int read_calls = 0;  // of each kind, looks included
    int reads = 0;       // ReadFile's alone
    int write_calls = 0;
    int pauses = 0;     // Sleep, or select on a socket
    bool room = false;  // select has said that a full socket has room
    int winsock_loaded = 0;

    // What stays for the next reader.
    std::string rest() const {
        std::string all;
        for (const step& turn : script) {
            all += turn.text;
        }
        return all;
    }
};

fake_stream fake;
HANDLE const handle = &fake;

// A program that asks this often has lost its way: it waits without end.
// (A stream read as it comes is read a byte a call at first.)
constexpr int call_budget = static_cast<int>(input_buffer_size) + 1000;

void count(int& calls) {
    if (++calls > call_budget) {
        std::fputs("the program retries without end\n", stderr);
        std::abort();
    }
}

[[noreturn]] void waits_forever() {
    std::fputs("the program waits for input that never comes\n", stderr);
    std::abort();
}

BOOL fail_with(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL WINAPI fake_read_file(HANDLE /*file*/, LPVOID into, DWORD size, LPDWORD got,
                           LPOVERLAPPED /*overlapped*/) {
    count(fake.read_calls);
    ++fake.reads;
    *got = 0;
    if (fake.script.empty()) {
        if (!fake.ends) {
            waits_forever();
        }
        return fail_with(ERROR_BROKEN_PIPE);
    }
    step& next = fake.script.front();
    switch (next.what) {
    case step::kind::failure:
    case step::kind::untakable: return fail_with(next.error);
    case step::kind::nothing:
        if (size > 0) {
            waits_forever();  // read without a look first
        }
        fake.script.pop_front();
        return fake.nowait ? fail_with(ERROR_NO_DATA) : TRUE;
    case step::kind::text:
    case step::kind::stolen: break;
    }
    *got = static_cast<DWORD>(std::min<std::size_t>(size, next.text.size()));
    next.text.copy(static_cast<char*>(into), *got);
    fake.consumed.append(next.text, 0, *got);
    next.text.erase(0, *got);
    if (next.text.empty()) {
        fake.script.pop_front();
    }
    return TRUE;
}

BOOL WINAPI fake_peek_named_pipe(HANDLE /*pipe*/, LPVOID into, DWORD size, LPDWORD got,
                                 LPDWORD available, LPDWORD /*message_left*/) {
    count(fake.read_calls);
    if (fake.file_type != FILE_TYPE_PIPE || fake.socket || !fake.peekable) {
        return fail_with(fake.socket ? ERROR_NOT_SUPPORTED : ERROR_INVALID_FUNCTION);
    }
    if (fake.script.empty()) {
        if (!fake.ends) {
            *available = 0;  // the writer is there, and has written nothing more
            return TRUE;
        }
        return fail_with(ERROR_BROKEN_PIPE);
    }
    const step& next = fake.script.front();
    const bool shown = next.what == step::kind::text || next.what == step::kind::stolen ||
                       next.what == step::kind::untakable;
    const std::size_t there = shown ? next.text.size() : 0;
    if (got != nullptr) {
        *got = static_cast<DWORD>(std::min<std::size_t>(size, there));
        next.text.copy(static_cast<char*>(into), *got);
    }
    *available = static_cast<DWORD>(there);
    // What another reader takes is gone once it has been looked at.
    if (got != nullptr && next.what == step::kind::stolen) {
        fake.script.pop_front();
    }
    return TRUE;
}

BOOL WINAPI fake_write_file(HANDLE /*file*/, LPCVOID bytes, DWORD size, LPDWORD written,
                            LPOVERLAPPED /*overlapped*/) {
    count(fake.write_calls);
    write_turn turn{size, 0};
    if (!fake.writes.empty()) {
        turn = fake.writes.front();
        fake.writes.pop_front();
    }
    *written = 0;
    if (turn.error == wsa_would_block_error && !fake.room) {
        // Full until a wait for room: the same again.
        fake.writes.push_front(turn);
    } else if (turn.error == wsa_would_block_error) {
        fake.room = false;
        turn = {size, 0};
        if (!fake.writes.empty()) {
            turn = fake.writes.front();
            fake.writes.pop_front();
        }
    }
    if (turn.error != 0) {
        return fail_with(turn.error);
    }
    *written = std::min(size, turn.takes);
    fake.written.append(static_cast<const char*>(bytes), *written);
    return TRUE;
}

DWORD WINAPI fake_get_file_type(HANDLE /*file*/) { return fake.file_type; }

BOOL WINAPI fake_get_console_mode(HANDLE /*console*/, LPDWORD mode) {
    if (!fake.console_mode) {
        return fail_with(ERROR_INVALID_HANDLE);
    }
    *mode = *fake.console_mode;
    return TRUE;
}

BOOL WINAPI fake_get_named_pipe_handle_state(HANDLE /*pipe*/, LPDWORD state, LPDWORD /*instances*/,
                                             LPDWORD /*collect_count*/, LPDWORD /*collect_timeout*/,
                                             LPSTR /*user_name*/, DWORD /*user_name_size*/) {
    if (fake.file_type != FILE_TYPE_PIPE) {
        return fail_with(ERROR_INVALID_FUNCTION);
    }
    *state = (fake.nowait ? PIPE_NOWAIT : PIPE_WAIT) |
             (fake.messages ? PIPE_READMODE_MESSAGE : PIPE_READMODE_BYTE);
    return TRUE;
}

// A seek back puts the last characters read in front of the rest again.
BOOL WINAPI fake_set_file_pointer_ex(HANDLE /*file*/, LARGE_INTEGER move, PLARGE_INTEGER /*at*/,
                                     DWORD method) {
    const auto back = static_cast<std::size_t>(-move.QuadPart);
    if (fake.file_type != FILE_TYPE_DISK || method != FILE_CURRENT || move.QuadPart > 0 ||
        back > fake.consumed.size()) {
        return fail_with(ERROR_INVALID_PARAMETER);
    }
    fake.script.push_front(text(fake.consumed.substr(fake.consumed.size() - back)));
    fake.consumed.resize(fake.consumed.size() - back);
    return TRUE;
}

void WINAPI fake_sleep(DWORD /*milliseconds*/) { ++fake.pauses; }

// Winsock is found where the program looks for it, in the system's folder,
// and only for a socket; it is this program.
HMODULE WINAPI fake_load_library_ex(LPCWSTR name, HANDLE /*file*/, DWORD flags) {
    if (!fake.socket || std::wstring_view(name) != L"ws2_32.dll" ||
        flags != LOAD_LIBRARY_SEARCH_SYSTEM32) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++fake.winsock_loaded;
    return GetModuleHandleW(nullptr);
}

BOOL WINAPI fake_free_library(HMODULE /*module*/) {
    --fake.winsock_loaded;
    return TRUE;
}

}  // namespace

// Winsock's functions, in their own types, SOCKET a pointer-sized integer.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
constexpr int wsa_would_block = 10035;
constexpr int wsa_message_size = 10040;
constexpr int msg_peek = 2;

__declspec(dllexport) int WINAPI WSAStartup(WORD /*version*/, void* /*data*/) { return 0; }
__declspec(dllexport) int WINAPI WSACleanup() { return 0; }
__declspec(dllexport) int WINAPI WSAGetLastError() { return static_cast<int>(GetLastError()); }
__declspec(dllexport) int WINAPI
    getsockname(std::uintptr_t /*socket*/, void* /*address*/, int* /*size*/) {
    return 0;
}

// What a socket holds: the characters of the next step.
__declspec(dllexport) int WINAPI
    ioctlsocket(std::uintptr_t /*socket*/, long /*command*/, unsigned long* available) {
    const bool there = !fake.script.empty() && fake.script.front().what == step::kind::text;
    *available = there ? static_cast<unsigned long>(fake.script.front().text.size()) : 0;
    return 0;
}

// The wait for input: it comes; and for room: it comes too. A socket is
// always ready for what is not waited for, so a wait for the wrong one
// returns at once and changes nothing.
__declspec(dllexport) int WINAPI select(int /*count*/, void* readable, void* writable,
                                        void* /*failed*/, const void* /*timeout*/) {
    ++fake.pauses;
    if (readable != nullptr && !fake.script.empty() &&
        fake.script.front().what == step::kind::nothing) {
        fake.script.pop_front();
    }
    if (writable != nullptr) {
        fake.room = true;
    }
    return 1;
}

__declspec(dllexport) int WINAPI recv(std::uintptr_t /*socket*/, char* into, int size, int flags) {
    count(fake.read_calls);
    // A blocking socket waits through what is not there yet.
    while (!fake.nowait && !fake.script.empty() &&
           fake.script.front().what == step::kind::nothing) {
        fake.script.pop_front();
    }
    if (fake.script.empty()) {
        if (!fake.ends) {
            waits_forever();
        }
        return 0;
    }
    step& next = fake.script.front();
    switch (next.what) {
    case step::kind::failure:
    case step::kind::untakable: SetLastError(next.error); return -1;
    case step::kind::nothing: SetLastError(wsa_would_block); return -1;
    case step::kind::text:
    case step::kind::stolen: break;
    }
    const auto got = std::min<std::size_t>(static_cast<std::size_t>(size), next.text.size());
    const bool cut = fake.messages && got < next.text.size();
    next.text.copy(into, got);
    if ((flags & msg_peek) == 0) {
        fake.consumed.append(next.text, 0, got);
        // A datagram goes whole, whatever was read of it.
        next.text.erase(0, cut ? next.text.size() : got);
    }
    if (next.text.empty() || next.what == step::kind::stolen) {
        fake.script.pop_front();
    }
    if (cut) {
        SetLastError(wsa_message_size);
        return -1;
    }
    return static_cast<int>(got);
}
}
// NOLINTEND(readability-identifier-naming)

namespace {}  // namespace

// The import pointers, by the names that the compiler calls through.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
decltype(&ReadFile) __imp_ReadFile = fake_read_file;
decltype(&PeekNamedPipe) __imp_PeekNamedPipe = fake_peek_named_pipe;
decltype(&WriteFile) __imp_WriteFile = fake_write_file;
decltype(&GetFileType) __imp_GetFileType = fake_get_file_type;
decltype(&GetConsoleMode) __imp_GetConsoleMode = fake_get_console_mode;
decltype(&GetNamedPipeHandleStateA) __imp_GetNamedPipeHandleStateA =
    fake_get_named_pipe_handle_state;
decltype(&SetFilePointerEx) __imp_SetFilePointerEx = fake_set_file_pointer_ex;
decltype(&Sleep) __imp_Sleep = fake_sleep;
decltype(&LoadLibraryExW) __imp_LoadLibraryExW = fake_load_library_ex;
decltype(&FreeLibrary) __imp_FreeLibrary = fake_free_library;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

// Each row: the stream, what it does, and what a person would see: the
// numbers read, the pauses taken while waiting (a Sleep, or a socket's
// select), and what stays for the next reader.
struct reading {
    const char* name;
    fake_stream stream;
    int count;  // numbers read
    int pauses;
    std::string rest;
};

fake_stream pipe(std::vector<step> script, bool nowait = false) {
    fake_stream stream;
    stream.nowait = nowait;
    stream.script.assign(script.begin(), script.end());
    return stream;
}

fake_stream socket(std::vector<step> script, bool nonblocking = false) {
    fake_stream stream = pipe(std::move(script), nonblocking);
    stream.socket = true;
    return stream;
}

fake_stream of_type(DWORD file_type, std::vector<step> script,
                    std::optional<DWORD> console_mode = std::nullopt) {
    fake_stream stream = pipe(std::move(script));
    stream.file_type = file_type;
    stream.console_mode = console_mode;
    // A console's input never ends by itself.
    stream.ends = !console_mode;
    return stream;
}

// A stream whose writer stays, and writes nothing more once the script has
// run out.
fake_stream left_open(fake_stream stream) {
    stream.ends = false;
    return stream;
}

fake_stream datagrams(std::vector<step> script) {
    fake_stream stream = socket(std::move(script));
    stream.messages = true;
    return stream;
}

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// A pipe that can be peeked into neither as a pipe nor as a socket, such
// as wine's wrapping of a Unix pipe.
fake_stream unpeekable_pipe(std::vector<step> script, bool messages = false) {
    fake_stream stream = pipe(std::move(script));
    stream.peekable = false;
    stream.messages = messages;
    return stream;
}

constexpr DWORD raw_mode = ENABLE_PROCESSED_INPUT;
constexpr DWORD line_mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;

const reading readings[] = {
    {"an empty PIPE_NOWAIT pipe is looked at again after a pause",
     pipe({nothing(), nothing(), nothing(), text("1, 2, 3\n")}, true), 3, 3, "\n"},
    {"a waiting pipe needs no pause", pipe({nothing(), text("1, 2, 3\n")}), 3, 0, "\n"},
    {"a failed wait for input is the end, and nothing before it counts twice",
     pipe({text("1, 2, "), failure(ERROR_ACCESS_DENIED)}), 2, 0, ""},
    {"the same on a PIPE_NOWAIT pipe",
     pipe({text("1, 2, "), nothing(), failure(ERROR_ACCESS_DENIED)}, true), 2, 1, ""},
    {"a failed read of a stream read as it comes is the end, and nothing before it counts twice",
     of_type(FILE_TYPE_CHAR, {text("1, 2, "), failure(ERROR_OPERATION_ABORTED)}), 2, 0, ""},
    {"a console without line input is not waited on for a line break",
     of_type(FILE_TYPE_CHAR, {text("1, 2, 3 ")}, raw_mode), 3, 0, ""},
    {"a console with line input has the rest of the line consumed",
     of_type(FILE_TYPE_CHAR, {text("1, 2, 3 rest"), text(" more\r\n"), text("next\r\n")},
             line_mode),
     3, 0, "next\r\n"},
    {"a socket is peeked into, and only what was used is consumed",
     socket({text("1, 2, "), text("3 rest")}), 3, 0, " rest"},
    {"a non-blocking socket is waited on, not spun",
     socket({nothing(), text("1, "), nothing(), text("2, 3\n")}, true), 3, 2, "\n"},
    {"what another reader took is not waited for, and the rest is read as it comes",
     socket({stolen("1, 2, "), nothing(), text("3 rest\n")}), 3, 0, ""},
    {"a failed receive is the end", socket({text("1, 2, "), failure(10054)}), 2, 0, ""},
    {"a non-blocking socket that ends is not waited on again",
     socket({nothing(), text("1, 2, 3")}, true), 3, 1, ""},
    {"a datagram longer than 4 KiB is peeked at whole, and consumed whole",
     datagrams({text(blanks(5000) + "1, 2, 3 rest"), text("next")}), 3, 0, "next"},
    {"what another reader took from a pipe is noticed at the take: what was taken in its place "
     "is lost, and the rest is read as it comes",
     pipe({stolen("1, 2, "), text("3 rest\n")}), 2, 0, ""},
    {"what another reader took is not waited for once the reading has ended",
     left_open(pipe({stolen("1, 2, 3 ")})), 3, 0, ""},
    {"a take that fails ends the reading", pipe({untakable("1, 2, "), text("3\n")}), 2, 0,
     "1, 2, 3\n"},
    {"a console's line longer than two buffers is consumed through its line break",
     of_type(FILE_TYPE_CHAR,
             {text("1, 2, 3" + blanks(input_buffer_size * 5 / 2) + "\r\n"), text("next\r\n")},
             line_mode),
     3, 0, "next\r\n"},
    {"a file longer than the buffer is seeked back from where the reading ended",
     of_type(FILE_TYPE_DISK, {text(blanks(input_buffer_size * 3 / 2) + "1, 2, 3 rest")}), 3, 0,
     " rest"},
};

// Reads the numbers from STREAM as the program does, its input given back
// (the rest left, Winsock released) before the caller looks; gives how many
// were read.
int numbers_read_from(const fake_stream& stream) {
    fake = stream;
    int first = 0;
    int second = 0;
    int third = 0;
    input_source input(handle);
    return read_numbers(input, first, second, third);
}

TEST(WindowsStreams, ReadsEachStreamAsItAllows) {
    for (const reading& row : readings) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(numbers_read_from(row.stream), row.count);
        EXPECT_EQ(fake.pauses, row.pauses);
        EXPECT_EQ(fake.rest(), row.rest);
        EXPECT_EQ(fake.winsock_loaded, 0) << "Winsock loaded and not given back";
    }
}

// Each row: a stream that is neither peeked into nor seeked back, what it
// holds, and what a person would see: the reads that it took, and what stays
// for the next reader.
struct reading_as_it_comes {
    const char* name;
    fake_stream stream;
    int reads;
    std::string rest;
};

const reading_as_it_comes readings_as_they_come[] = {
    {"a pipe that cannot be peeked into is read a byte a call: only the character that ended "
     "the reading is gone",
     unpeekable_pipe({text("1, 2, 3 rest\n")}), 8, "rest\n"},
    {"so up to the buffer's last character",
     unpeekable_pipe({text(blanks(input_buffer_size - 8) + "1, 2, 3 rest")}), input_buffer_size,
     "rest"},
    {"and then a block a call: what follows the last block is kept",
     unpeekable_pipe({text(blanks(input_buffer_size + 1) + "1, 2, 3 rest"), text("next")}),
     input_buffer_size + 1, "next"},
    {"a device that is not a console is read a byte a call",
     of_type(FILE_TYPE_CHAR, {text("1, 2, 3 rest")}), 8, "rest"},
    {"a console with line input hands over a line a call",
     of_type(FILE_TYPE_CHAR, {text("1, 2, 3 rest\r\n"), text("next\r\n")}, line_mode), 1,
     "next\r\n"},
    {"a console without line input hands over what was typed",
     of_type(FILE_TYPE_CHAR, {text("1, 2, 3 rest"), text("next")}, raw_mode), 1, "next"},
    {"a pipe in message mode that cannot be peeked into is read a message a call",
     unpeekable_pipe({text("1, 2, 3 rest"), text("next")}, true), 1, "next"},
};

TEST(WindowsStreams, ReadsAStreamAsItComesAByteACallAtFirst) {
    for (const reading_as_it_comes& row : readings_as_they_come) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(numbers_read_from(row.stream), 3);
        EXPECT_EQ(fake.reads, row.reads);
        EXPECT_EQ(fake.rest(), row.rest);
    }
}

// Each row: the output stream, what its writes do, and what a person would
// see: what was written, in how many calls, and the pauses taken.
struct writing {
    const char* name;
    bool nowait;
    bool socket;
    std::vector<write_turn> turns;
    std::string_view written;
    int calls;
    int pauses;
};

// Any text longer than the shortest writes below take.
constexpr std::string_view output = "a line of output\n";

const writing writings[] = {
    {"a PIPE_NOWAIT pipe whose reader has gone", true, false, {{0, ERROR_NO_DATA}}, "", 1, 0},
    {"a pipe whose reader has gone", false, false, {{0, ERROR_BROKEN_PIPE}}, "", 1, 0},
    {"a full PIPE_NOWAIT pipe is written again after a pause",
     true,
     false,
     {{0}, {0}, {0}},
     output,
     4,
     3},
    {"a pipe that takes nothing without waiting is given up", false, false, {{0}}, "", 1, 0},
    {"short writes", false, false, {{3}, {5}}, output, 3, 0},
    {"a full non-blocking socket is waited on for room, not spun",
     true,
     true,
     {{0, wsa_would_block_error}, {5}, {0, wsa_would_block_error}},
     output,
     4,
     2},
    {"a failed wait for room ends the writing where Winsock is not there",
     true,
     false,
     {{0, wsa_would_block_error}},
     "",
     1,
     0},
};

TEST(WindowsStreams, WritesAllOrGivesUp) {
    for (const writing& row : writings) {
        SCOPED_TRACE(row.name);
        fake = {};
        fake.nowait = row.nowait;
        fake.socket = row.socket;
        fake.writes.assign(row.turns.begin(), row.turns.end());
        write_all(handle, output);
        EXPECT_EQ(fake.written, row.written);
        EXPECT_EQ(fake.write_calls, row.calls);
        EXPECT_EQ(fake.pauses, row.pauses);
        EXPECT_EQ(fake.winsock_loaded, 0) << "Winsock loaded and not given back";
    }
}

}  // namespace
