// SPDX-License-Identifier: MIT
// Each argument must be a number that is an integer within the C int range
// (-2147483648 to 2147483647): another number is a RangeError, and any other
// value, a bigint or a string among them, a TypeError.

/** The greatest of the three; of equal ones, the first. */
export function maximum(first: number, second: number, third: number): number;

/** The least of the three; of equal ones, the first. */
export function minimum(first: number, second: number, third: number): number;
