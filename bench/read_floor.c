/* SPDX-License-Identifier: MIT */
/* Reads standard input to its end in blocks of 64 KiB and does nothing with
 * it: the least that any reading of the same input costs. */
#include <unistd.h>

int main(void) {
    static char block[64 * 1024];
    while (read(STDIN_FILENO, block, sizeof block) > 0) {
    }
    return 0;
}
