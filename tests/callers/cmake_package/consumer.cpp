// SPDX-License-Identifier: MIT
#include <cstdio>

#include <extremes.hpp>

int main() {
    const int greatest = maximum(4, -7, 12);
    const int least = minimum(4, -7, 12);
    std::printf("%d, %d\n", least, greatest);
    return least == -7 && greatest == 12 ? 0 : 1;
}
