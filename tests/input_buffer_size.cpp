// SPDX-License-Identifier: MIT
// The input buffer's size as the program is built with it, for the tests
// that are not in C++: compiled as the text "input_buffer_size=<digits>",
// which the end-to-end harness finds in the library made of it, as CMake's
// CheckTypeSize finds a size in what a cross compiler made. The library is
// never linked or run, so it tells the same for every platform and emulator.
#include <array>
#include <cstddef>
#include <string_view>

#include "stream.hpp"

namespace {

constexpr std::string_view label = "input_buffer_size=";

constexpr std::size_t digits_of(std::size_t value) noexcept {
    std::size_t digits = 1;
    for (; value >= 10; value /= 10) {
        ++digits;
    }
    return digits;
}

using report_text = std::array<char, label.size() + digits_of(input_buffer_size) + 1>;

constexpr report_text report() noexcept {
    report_text text{};
    label.copy(text.data(), label.size());
    std::size_t value = input_buffer_size;
    for (std::size_t at = text.size() - 1; at-- > label.size(); value /= 10) {
        text[at] = static_cast<char>('0' + value % 10);
    }
    return text;
}

}  // namespace

// Defined with external linkage, so that the compiler keeps it.
extern const report_text extremes_input_buffer_size;
const report_text extremes_input_buffer_size = report();
