// SPDX-License-Identifier: MIT
// Where the system has no tee: pipes are read as they come.
#include "unix/look_ahead.hpp"

namespace look_ahead {

bool open(descriptors& /*own*/) noexcept { return false; }

void close(descriptors& /*own*/) noexcept {}

ssize_t peek(int /*fd*/, descriptors& /*own*/, std::span<char> /*into*/) noexcept { return -1; }

ssize_t take(int /*fd*/, descriptors& /*own*/, std::span<char> /*into*/) noexcept { return -1; }

}  // namespace look_ahead
