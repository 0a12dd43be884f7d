// SPDX-License-Identifier: MIT
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "reading_oracle.hpp"

namespace {

using namespace std::string_view_literals;

// Inputs near the pattern: valid lists, then a few mutations of each. The
// engine's output is fixed by the language for a given seed, and nothing
// else here draws on the platform, so every build tests the same inputs.
class input_generator {
public:
    std::string next() {
        std::string input = whitespace() + number() + "," + whitespace() + number() + "," +
                            whitespace() + number() + tail();
        for (std::uint32_t mutations = pick(4); mutations > 0; --mutations) {
            mutate(input);
        }
        return input;
    }

private:
    std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }

    std::string whitespace() {
        static constexpr std::string_view kinds = " \t\n\r\v\f";
        std::string out;
        for (std::uint32_t n = pick(3) == 0 ? pick(5) : 0; n > 0; --n) {
            out += kinds[pick(kinds.size())];
        }
        return out;
    }

    std::string number() {
        static constexpr std::string_view signs[] = {"", "", "", "-", "+"};
        std::string digits;
        switch (pick(8)) {
        case 0: digits = std::to_string(pick(10)); break;
        case 1: digits = std::to_string(engine_()); break;              // up to 4294967295
        case 2: digits = std::to_string(2147483640 + pick(16)); break;  // around the limits
        case 3: digits = std::string(1 + pick(30), '0') + std::to_string(pick(1000)); break;
        case 4: digits = std::string(1 + pick(40), static_cast<char>('0' + pick(10))); break;
        default: digits = std::to_string(pick(100000)); break;
        }
        return std::string(signs[pick(5)]) + digits;
    }

    std::string tail() {
        static constexpr std::string_view tails[] = {"", "\n", "\r\n", " rest", ",", "9", "x"};
        return std::string(tails[pick(7)]);
    }

    void mutate(std::string& input) {
        // Characters that the pattern gives a meaning to, and some it does not.
        static constexpr std::string_view palette = "+-,, \t\n\r\v\f079ax.;\0\x7f\x80\xa0\xff"sv;
        const std::size_t at = pick(static_cast<std::uint32_t>(input.size() + 1));
        const char c = palette[pick(palette.size())];
        switch (pick(4)) {
        case 0: input.insert(at, 1, c); break;
        case 1:
            if (at < input.size()) {
                input.erase(at, 1);
            }
            break;
        case 2:
            if (at < input.size()) {
                const char same = input[at];  // a doubled comma, sign, blank...
                input.insert(at, 1, same);
            }
            break;
        default:
            if (at < input.size()) {
                input[at] = c;
            }
            break;
        }
    }

    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp): fixed on purpose
    std::mt19937 engine_{20261222};
};

TEST(Conformance, ReaderAgreesWithTheRuntimeOnGeneratedInputs) {
    constexpr int inputs = 200000;
    input_generator generator;
    int failures = 0;
    int in_range = 0;
    int by_count[4] = {0, 0, 0, 0};
    for (int i = 0; i < inputs; ++i) {
        const std::string input = generator.next();
        const std::string problems = oracle::check(input);
        if (!problems.empty() && ++failures <= 20) {
            ADD_FAILURE() << problems;
        }
        in_range += oracle::all_numbers_fit(input) ? 1 : 0;
        ++by_count[oracle::read_with_reader(input).count];
    }
    EXPECT_EQ(failures, 0);

    // The inputs reach every outcome, with most of them where sscanf is the
    // oracle.
    EXPECT_GT(in_range, inputs / 2);
    for (const int count : by_count) {
        EXPECT_GT(count, inputs / 50);
    }
}

}  // namespace
