#include <array>
#include <charconv>
#include <csignal>
#include <cstdio>

#include "extremes.hpp"
#include "file_source.hpp"
#include "reader.hpp"

namespace {

// Plain decimal, as printf's "%d" writes it: at most a sign and ten digits.
void write_number(std::FILE* out, int value) noexcept {
    std::array<char, 11> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    std::fwrite(text.data(), 1, static_cast<std::size_t>(result.ptr - text.data()), out);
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

    write_number(stdout, least);
    std::fputs(", ", stdout);
    write_number(stdout, greatest);
    std::fputc('\n', stdout);
    return 0;
}
