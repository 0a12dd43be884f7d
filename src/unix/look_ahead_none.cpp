// SPDX-License-Identifier: MIT
// Where the system has no tee: pipes are read as they come.
#include "unix/look_ahead.hpp"

namespace look_ahead {

bool open(int /*fd*/, int (&/*look_ahead*/)[2]) noexcept { return false; }

ssize_t peek(int /*fd*/, const int (&/*look_ahead*/)[2], std::span<char> /*into*/) noexcept {
    return -1;
}

taken take(int /*fd*/, const int (&/*look_ahead*/)[2], std::size_t /*count*/,
           std::span<char> /*scratch*/) noexcept {
    return taken::failed;
}

}  // namespace look_ahead
