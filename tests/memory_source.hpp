// SPDX-License-Identifier: MIT
#ifndef EXTREMES_TESTS_MEMORY_SOURCE_HPP
#define EXTREMES_TESTS_MEMORY_SOURCE_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "reader.hpp"

// A source over a string in memory that records how the reader used it:
// where it stopped, and whether it asked again after the end (which at a
// terminal would wait for input that the program must not read).
//
// It hands the text over in spans of the given sizes, each at least 1, taken
// in turn and from the first again after the last, so that a run of white
// space or digits can be cut anywhere; with no sizes, in one span. Each span
// is a copy of its own, just its size, freed when the next is asked for, so
// that a read past a span or of one that is gone is a read outside memory
// that the reader may touch, which the sanitizers and valgrind report.
class memory_source {
public:
    explicit memory_source(std::string_view text, std::vector<std::size_t> span_sizes = {})
        : text_(text), span_sizes_(std::move(span_sizes)) {}

    std::string_view next_span() noexcept {
        if (given_back_) {
            std::abort();  // the reading has ended
        }
        span_copy_.reset();
        if (handed_out_ == text_.size()) {
            ++reads_at_end_;
            last_span_ = 0;
            return {};
        }
        std::size_t size = SIZE_MAX;
        if (!span_sizes_.empty()) {
            size = span_sizes_[spans_ % span_sizes_.size()];
        }
        if (size == 0) {
            std::abort();  // an empty span would be the end of input
        }
        ++spans_;
        last_span_ = std::min(size, text_.size() - handed_out_);
        span_copy_ = std::make_unique_for_overwrite<char[]>(last_span_);
        std::copy_n(text_.data() + handed_out_, last_span_, span_copy_.get());
        handed_out_ += last_span_;
        return {span_copy_.get(), last_span_};
    }

    void give_back(std::size_t unused) noexcept {
        // Once, and only what the last span held.
        if (given_back_ || unused > last_span_) {
            std::abort();
        }
        given_back_ = true;
        handed_out_ -= unused;
    }

    // Characters consumed, once the reading has ended.
    std::size_t position() const noexcept { return handed_out_; }
    int reads_at_end() const noexcept { return reads_at_end_; }
    bool given_back() const noexcept { return given_back_; }

private:
    std::string_view text_;
    std::vector<std::size_t> span_sizes_;
    std::unique_ptr<char[]> span_copy_;
    std::size_t spans_ = 0;
    std::size_t handed_out_ = 0;
    std::size_t last_span_ = 0;
    int reads_at_end_ = 0;
    bool given_back_ = false;
};

#endif
