#ifndef EXTREMES_TESTS_MEMORY_SOURCE_HPP
#define EXTREMES_TESTS_MEMORY_SOURCE_HPP

#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "reader.hpp"

// A character source over a string in memory that records how the reader
// used it: where it stopped, and whether it asked again after the end (which
// at a terminal would wait for input that the program must not read).
class memory_source {
public:
    explicit memory_source(std::string_view text) noexcept : text_(text) {}

    int get() noexcept {
        if (position_ == text_.size()) {
            ++reads_at_end_;
            return end_of_input;
        }
        return static_cast<unsigned char>(text_[position_++]);
    }

    void unget(int character) noexcept {
        if (character == end_of_input) {
            return;
        }
        // Only the character just read may go back, as with ungetc.
        if (position_ == 0 || character != static_cast<unsigned char>(text_[position_ - 1])) {
            std::abort();
        }
        --position_;
    }

    std::size_t position() const noexcept { return position_; }
    int reads_at_end() const noexcept { return reads_at_end_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    int reads_at_end_ = 0;
};

#endif
