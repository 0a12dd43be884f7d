// SPDX-License-Identifier: MIT
// A caller's types, as tsc checks them against the package's declarations:
// each line marked @ts-expect-error must be refused.
import { maximum, minimum } from "extremes";

const least: number = minimum(4, -7, 12);
const greatest: number = maximum(4, -7, 12);
export const answer: [number, number] = [least, greatest];

// @ts-expect-error: a string is no number
maximum("4", -7, 12);
// @ts-expect-error: a string is no number
minimum("4", -7, 12);
// @ts-expect-error: nor is a bigint
maximum(4, -7, 12n);
// @ts-expect-error: nor is a bigint
minimum(4n, -7, 12);
// @ts-expect-error: three arguments are needed
maximum(4, -7);
// @ts-expect-error: three arguments are needed
minimum(4, -7, 12, 0);
// @ts-expect-error: the answer is a number
export const text: string = minimum(4, -7, 12);
