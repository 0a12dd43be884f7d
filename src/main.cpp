// SPDX-License-Identifier: MIT
#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

#include "extremes.h"
#include "reader.hpp"
#include "stream.hpp"

namespace {

// At most a sign and ten digits, as printf's "%d" writes an int.
constexpr std::size_t int_digits = 11;
// Room for CR LF, the longest line break.
constexpr std::size_t line_break_room = 2;

// "least, greatest" and the line break, written at once.
void write_result(native_handle out, int least, int greatest) noexcept {
    std::array<char, 2 * int_digits + 2 + line_break_room> line{};
    char* next = std::to_chars(line.data(), line.data() + int_digits, least).ptr;
    *next++ = ',';
    *next++ = ' ';
    next = std::to_chars(next, next + int_digits, greatest).ptr;
    // Character by character: too short to be worth a call of the C library.
    for (const char c : line_break().substr(0, line_break_room)) {
        *next++ = c;
    }
    write_all(out, {line.data(), static_cast<std::size_t>(next - line.data())});
}

}  // namespace

int main() {
    // The exit status stays 0 and nothing is reported, whatever becomes of
    // the output.
    survive_failed_writes();
    const native_handle out = standard_output();

    // Out whole before the first read, so that it is on the screen while the
    // program waits.
    write_all(out, "Enter three numbers: ");

    int first = 0;
    int second = 0;
    int third = 0;
    input_source input(standard_input());
    read_numbers(input, first, second, third);

    const int greatest = maximum(first, second, third);
    const int least = minimum(first, second, third);

    write_result(out, least, greatest);
    return 0;
}
