// SPDX-License-Identifier: MIT
// The memcmp that the program linked with musl takes in place of musl's
// (src/musl/memcmp.c), built here under another name: its sign against the
// C library's, for every length across its blocks of 64, 8 and 1 bytes,
// every place of the first difference, either order, and bytes above 0x7F,
// which compare as unsigned.
#include <array>
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

extern "C" int musl_program_memcmp(const void* left, const void* right, std::size_t count);

namespace {

int sign(int value) {
    if (value == 0) {
        return 0;
    }
    return value < 0 ? -1 : 1;
}

// Past two of the widest blocks and a word, from any offset.
constexpr std::size_t longest = 2 * 64 + 8 + 7;

TEST(MuslProgramMemcmp, AgreesWithTheCLibrary) {
    std::array<unsigned char, longest + 1> left{};
    std::array<unsigned char, longest + 1> right{};
    for (std::size_t offset = 0; offset < 2; ++offset) {
        for (std::size_t count = 0; offset + count <= longest; ++count) {
            for (std::size_t i = 0; i < left.size(); ++i) {
                left[i] = right[i] = static_cast<unsigned char>(i * 7);
            }
            const unsigned char* l = left.data() + offset;
            const unsigned char* r = right.data() + offset;
            EXPECT_EQ(musl_program_memcmp(l, r, count), 0) << count << " equal bytes";
            for (std::size_t at = 0; at < count; ++at) {
                for (const auto& [ours, theirs] : {std::pair{0x01, 0x80}, std::pair{0x80, 0x01}}) {
                    left[offset + at] = static_cast<unsigned char>(ours);
                    right[offset + at] = static_cast<unsigned char>(theirs);
                    EXPECT_EQ(sign(musl_program_memcmp(l, r, count)),
                              sign(std::memcmp(l, r, count)))
                        << count << " bytes, the first difference at " << at;
                }
                left[offset + at] = right[offset + at];
            }
        }
    }
}

}  // namespace
