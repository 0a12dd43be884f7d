// SPDX-License-Identifier: MIT
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "character_runs_oracle.hpp"
#include "character_runs_rule.hpp"

namespace {

using character_runs::belongs;
using character_runs::run_of;
using namespace std::string_view_literals;

TEST(CharacterRuns, EachRunHoldsExactlyItsCharacters) {
    struct kind {
        const char* name;
        bool (*belongs)(int);
        std::string_view members;
    };
    const kind kinds[] = {
        {"white space", belongs<run_of::white_space>, " \t\n\v\f\r"},
        {"digits", belongs<run_of::digits>, "0123456789"},
        {"zeros", belongs<run_of::zeros>, "0"},
    };
    for (const kind& k : kinds) {
        for (int c = 0; c < 256; ++c) {
            EXPECT_EQ(k.belongs(c), k.members.find(static_cast<char>(c)) != std::string_view::npos)
                << k.name << ", character " << c;
        }
        EXPECT_FALSE(k.belongs(-1)) << k.name << " at the end of input";
    }
}

// Every byte, in every place of a word and of a block, after a run of each
// kind and before more of it: the run ends there exactly when the byte is
// not one of its characters.
TEST(CharacterRuns, EveryByteInEveryPlaceEndsARunOrNot) {
    constexpr std::size_t size = 48;  // three blocks
    const std::string_view members[] = {" \t\n\v\f\r", "0123456789", "0"};
    for (const std::string_view kind : members) {
        for (std::size_t place = 0; place < size; ++place) {
            std::string text(size, ' ');
            for (std::size_t i = 0; i < size; ++i) {
                text[i] = kind[i % kind.size()];
            }
            for (int byte = 0; byte < 256; ++byte) {
                text[place] = static_cast<char>(byte);
                const std::string problems = oracle::check_runs(text);
                ASSERT_TRUE(problems.empty())
                    << "byte " << byte << " at " << place << " among \"" << kind << "\"\n"
                    << problems;
            }
        }
    }
}

// Random buffers that mostly hold long runs, at every alignment and every
// length up to five blocks, each alone in memory that ends where it ends, so
// that the sanitizers see any read past it.
TEST(CharacterRuns, RandomBuffersAtEveryAlignmentAndLength) {
    // The six white-space characters, digits, signs, and bytes next to
    // them, above 0x80 or one bit away from a member.
    static constexpr std::string_view alphabet =
        " \t\n\v\f\r0123456789+-,;a\0\x08\x0e\x1f!/:\x7f\x80\x89\xa0\xb0\xb9\xff"sv;
    static constexpr std::string_view runs[] = {" \t\n\v\f\r", "0123456789", "0"};
    constexpr std::size_t longest = 80;
    constexpr std::size_t alignments = 16;
    constexpr int buffers = 12;

    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp): fixed on purpose
    std::mt19937 engine(20261222);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(engine() % n); };

    for (std::size_t length = 0; length <= longest; ++length) {
        for (std::size_t offset = 0; offset < alignments; ++offset) {
            for (int b = 0; b < buffers; ++b) {
                const auto memory = std::make_unique<char[]>(offset + length);
                char* const text = memory.get() + offset;
                // A run of one kind of any length, then anything at all.
                const std::string_view run = runs[pick(std::size(runs))];
                const std::size_t run_length = pick(length + 1);
                for (std::size_t i = 0; i < length; ++i) {
                    text[i] =
                        i < run_length ? run[pick(run.size())] : alphabet[pick(alphabet.size())];
                }
                const std::string problems = oracle::check_runs({text, length});
                ASSERT_TRUE(problems.empty())
                    << length << " characters at offset " << offset << ":\n"
                    << problems;
            }
        }
    }
}

}  // namespace
