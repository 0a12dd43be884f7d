/* SPDX-License-Identifier: MIT */
/* Exits with 0 if the parent's spread is right, from the greatest and the
 * least of the library. */
int spread(int first, int second, int third);

int main(void) { return spread(4, -7, 12) == 19 ? 0 : 1; }
