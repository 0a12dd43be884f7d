// SPDX-License-Identifier: MIT
// The peek protocol, the same on every platform, over the platform's
// native_input.
#include "stream.hpp"

namespace {

// The one input buffer. 64 KiB is what a Linux pipe holds by default, and so
// the most that one look into it can show; a larger buffer would not be
// filled from a pipe, a smaller one would take more calls on long input.
// It is static, not on the stack, so that the program runs with a small
// stack limit, and aligned to the page so that a file opened for direct I/O
// can be read into it, in multiples of the page.
constexpr std::size_t page = 4096;
constexpr std::size_t input_buffer_size = std::size_t{64} * 1024;
static_assert(input_buffer_size % page == 0);

std::span<char> input_buffer() noexcept {
    alignas(page) static char buffer[input_buffer_size];
    return buffer;
}

}  // namespace

input_source::input_source(native_handle stream) noexcept
    : stream_(stream), buffer_(input_buffer()) {}

std::string_view input_source::next_span() noexcept {
    // What peek showed has all been used: consume it before peeking on, so
    // that the next peek shows what follows it.
    if (window_ > 0) {
        const bool taken = stream_.take(window_, buffer_);
        window_ = 0;
        if (!taken) {
            return last_span_ = {};
        }
    }
    std::size_t got = 0;
    if (stream_.peeks()) {
        got = stream_.peek(buffer_);
        // peek may have found that the stream cannot be peeked into after
        // all, and read it as it comes instead: then nothing is left to take.
        window_ = stream_.peeks() ? got : 0;
    } else {
        got = stream_.read(buffer_);
    }
    return last_span_ = {buffer_.data(), got};
}

void input_source::give_back(std::size_t unused) noexcept {
    // The last `unused` characters of the last span stay for the next
    // reader: of a peeked window only the rest before them is consumed, and
    // a stream with a position is seeked back over them.
    if (window_ > 0) {
        stream_.take(window_ - unused, buffer_);
        window_ = 0;
    } else {
        stream_.seek_back(unused);
    }
    stream_.finish(last_span_, buffer_);
}
