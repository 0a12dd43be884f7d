// SPDX-License-Identifier: MIT
// The peek protocol, the same on every platform, over the platform's
// native_input.
#include "stream.hpp"

#include <algorithm>

namespace {

// The one input buffer, and the scratch buffer that takes pass through. They
// are static, not on the stack, so that the program runs with a small stack
// limit; the input buffer is aligned to the page so that a file opened for
// direct I/O can be read into it, in multiples of the page.
constexpr std::size_t page = 4096;
static_assert(input_buffer_size % page == 0);

std::span<char> input_buffer() noexcept {
    alignas(page) static char buffer[input_buffer_size];
    return buffer;
}

std::span<char> scratch_buffer() noexcept {
    static char scratch[input_buffer_size];
    return scratch;
}

}  // namespace

input_source::input_source(native_handle stream) noexcept
    : stream_(stream), buffer_(input_buffer()), scratch_(scratch_buffer()) {}

// Consumes the first `count` characters of the buffer, which peek showed.
// What another reader takes in the meantime is not waited for: what is left
// of them is taken, and the stream read as it comes from then on. Nor is
// what follows them taken where it can be told: what the take consumes is
// what is at the front of the stream then, which is not what peek showed
// once another reader has taken some of that, and it is compared with it.
// False where the stream fails or ends first.
bool input_source::take(std::size_t count) noexcept {
    std::string_view shown{buffer_.data(), count};
    while (!shown.empty()) {
        const std::ptrdiff_t got =
            stream_.take(scratch_.first(std::min(shown.size(), scratch_.size())));
        if (got < 0) {
            return false;
        }
        const std::string_view taken{scratch_.data(), static_cast<std::size_t>(got)};
        if (taken.empty() || !shown.starts_with(taken)) {
            stream_.read_as_it_comes();
            return true;
        }
        shown.remove_prefix(taken.size());
    }
    return true;
}

std::string_view input_source::next_span() noexcept {
    // What peek showed has all been used: consume it before peeking on, so
    // that the next peek shows what follows it.
    if (window_ > 0) {
        const bool taken = take(window_);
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
        take(window_ - unused);
        window_ = 0;
    } else {
        stream_.seek_back(unused);
    }
    stream_.finish(last_span_, scratch_);
}
