/* SPDX-License-Identifier: MIT */
/* The program a C programmer would write in extremes' place: the same
 * dialogue through printf and scanf. */
#include <stdio.h>

int main(void) {
    int first = 0;
    int second = 0;
    int third = 0;
    printf("Enter three numbers: ");
    fflush(stdout);
    /* As the plain program does: what scanf converts is not looked at. */
    scanf("%d, %d, %d", &first, &second, &third); /* NOLINT(cert-err34-c) */

    int greatest = first;
    if (second > greatest) {
        greatest = second;
    }
    if (third > greatest) {
        greatest = third;
    }
    int least = first;
    if (second < least) {
        least = second;
    }
    if (third < least) {
        least = third;
    }
    printf("%d, %d\n", least, greatest);
    return 0;
}
