// SPDX-License-Identifier: MIT
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import extremes from "extremes";

const INT_MIN = -(2 ** 31), INT_MAX = 2 ** 31 - 1;

// first, second, third, least, greatest: one call a line.
const calls = readFileSync(new URL("calls.txt", import.meta.url), "utf8")
  .split("\n")
  .map((line) => line.trim().split(/\s+/))
  .filter((fields) => fields[0] !== "" && !fields[0].startsWith("#"))
  .map((fields) => fields.map(Number));

test("the least and the greatest", () => {
  assert.notEqual(calls.length, 0, "calls.txt: no calls");
  for (const [first, second, third, ...expected] of calls) {
    const numbers = [first, second, third];
    assert.deepEqual([extremes.minimum(...numbers), extremes.maximum(...numbers)],
                     expected, numbers.join(", "));
  }
  // Negative zero is the integer zero.
  assert.deepEqual([extremes.minimum(-0, 5, 1), extremes.maximum(-0, 5, 1)], [0, 5]);
});

test("arguments that are not C ints", () => {
  // arguments: the error that both functions throw
  const refusals = [
    [[INT_MAX + 1, 0, 0], RangeError],
    [[0, INT_MIN - 1, 0], RangeError],
    [[0, 0, 1.5], RangeError],
    [[NaN, 0, 0], RangeError],
    [[Infinity, 0, 0], RangeError],
    [["1", 2, 3], TypeError],
    [[1n, 2, 3], TypeError],
    [[1, 2], TypeError],
  ];
  for (const [numbers, error] of refusals) {
    for (const operation of [extremes.minimum, extremes.maximum]) {
      assert.throws(() => operation(...numbers), error, String(numbers));
    }
  }
});
