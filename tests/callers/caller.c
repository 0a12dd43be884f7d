/* SPDX-License-Identifier: MIT */
/*
 * A caller of the library in plain C, which uses nothing else, not even the
 * C library, so that it also links with no C runtime at all. Its exit status
 * is the number of wrong answers.
 */
#include <extremes.h>

/* The library gives its callers its public header and nothing else. */
#if defined(__has_include)
#if __has_include("reader.hpp") || __has_include("stream.hpp")
#error "the program's private headers are on the library's include path"
#endif
#endif

struct call {
    int first;
    int second;
    int third;
    int least;
    int greatest;
};

/* The calls that every caller checks, written by the build from its table. */
static const struct call calls[] = {
#include "calls.h"
};

int main(void) {
    int wrong = 0;
    for (unsigned i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
        const struct call* call = &calls[i];
        wrong += maximum(call->first, call->second, call->third) != call->greatest;
        wrong += minimum(call->first, call->second, call->third) != call->least;
    }
    return wrong;
}
