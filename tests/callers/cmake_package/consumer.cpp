// SPDX-License-Identifier: MIT
#include <cstdio>

#include <extremes.hpp>

// The package gives its callers its public headers and nothing else.
#if __has_include("reader.hpp") || __has_include("stream.hpp")
#error "the program's private headers are on the package's include path"
#endif

int main() {
    const int greatest = maximum(4, -7, 12);
    const int least = minimum(4, -7, 12);
    std::printf("%d, %d\n", least, greatest);
    return least == -7 && greatest == 12 ? 0 : 1;
}
