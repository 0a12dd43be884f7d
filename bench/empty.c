/* SPDX-License-Identifier: MIT */
/* A program that does nothing, linked as extremes and the reference are:
 * what starting any of them costs. */
int main(void) { return 0; }
