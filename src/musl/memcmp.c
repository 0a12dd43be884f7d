/* SPDX-License-Identifier: MIT */
/* memcmp for the program linked with musl, in place of musl's own, which
 * compares a byte at a time: the program compares each 64 KiB that it
 * takes from a pipe with what it peeked there (src/stream.cpp), and at a
 * byte a time that comparison costs more than all the rest of its reading.
 * This one compares 64 bytes at a time with SSE2 where the compiler
 * targets it, then 64-bit words, then the bytes of the first word that
 * differs, so that the result is memcmp's. */
#include <stddef.h>
#include <stdint.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

int memcmp(const void* left, const void* right, size_t count) {
    const unsigned char* l = left;
    const unsigned char* r = right;
#ifdef __SSE2__
    for (; count >= 64; count -= 64, l += 64, r += 64) {
        __m128i same = _mm_set1_epi8(-1);
        for (size_t at = 0; at < 64; at += 16) {
            const __m128i a = _mm_loadu_si128((const __m128i*)(l + at));
            const __m128i b = _mm_loadu_si128((const __m128i*)(r + at));
            same = _mm_and_si128(same, _mm_cmpeq_epi8(a, b));
        }
        if (_mm_movemask_epi8(same) != 0xFFFF) {
            break;
        }
    }
#endif
    for (; count >= 8; count -= 8, l += 8, r += 8) {
        uint64_t a = 0;
        uint64_t b = 0;
        __builtin_memcpy(&a, l, 8);
        __builtin_memcpy(&b, r, 8);
        if (a != b) {
            break;
        }
    }
    for (; count > 0; --count, ++l, ++r) {
        if (*l != *r) {
            return *l - *r;
        }
    }
    return 0;
}
