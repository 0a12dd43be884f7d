#include <array>
#include <charconv>
#include <csignal>
#include <cstdio>

#include "extremes.hpp"
#include "file_source.hpp"
#include "reader.hpp"

namespace {

// At most a sign and ten digits, as printf's "%d" writes an int.
constexpr std::size_t int_digits = 11;

// "least, greatest\n", written at once.
void write_result(std::FILE* out, int least, int greatest) noexcept {
    std::array<char, 2 * int_digits + 3> line{};
    char* next = std::to_chars(line.data(), line.data() + int_digits, least).ptr;
    *next++ = ',';
    *next++ = ' ';
    next = std::to_chars(next, next + int_digits, greatest).ptr;
    *next++ = '\n';
    std::fwrite(line.data(), 1, static_cast<std::size_t>(next - line.data()), out);
}

}  // namespace

int main() {
#if defined(SIGPIPE)
    // A reader that has gone must not kill the program: the failed write is
    // ignored like every other one, and the exit status stays 0.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    // Flushed at once: whatever stdout is, the prompt is out before the wait.
    std::fputs("Enter three numbers: ", stdout);
    std::fflush(stdout);

    int first = 0;
    int second = 0;
    int third = 0;
    {
        file_source input(stdin);
        read_numbers(input, first, second, third);
    }

    const int greatest = maximum(first, second, third);
    const int least = minimum(first, second, third);

    write_result(stdout, least, greatest);
    return 0;
}
