// SPDX-License-Identifier: MIT
// Any bytes at all, through the reader and the runtime's own readings: no
// crash, no undefined behaviour, and every promise of oracle::check, with
// the input cut into spans as the fuzz input says; and the lengths of the
// runs in it, by each way of finding them.
//
// The fuzz input's first byte, modulo 8, is how many of the bytes after it
// are span sizes; each of those is a size from 1 to 256, taken in turn and
// from the first again after the last. The rest is the text. A first byte
// of 0 hands the text over in one span.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "character_runs_oracle.hpp"
#include "reading_oracle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::size_t> span_sizes;
    if (!input.empty()) {
        const std::size_t sizes = std::min<std::size_t>(data[0] % 8, input.size() - 1);
        for (std::size_t i = 1; i <= sizes; ++i) {
            span_sizes.push_back(std::size_t{data[i]} + 1);
        }
        input.remove_prefix(1 + sizes);
    }

    const std::string problems = oracle::check(input, span_sizes) + oracle::check_runs(input);
    if (!problems.empty()) {
        std::fputs(problems.c_str(), stderr);
        std::abort();
    }
    return 0;
}
