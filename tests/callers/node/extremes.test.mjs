// SPDX-License-Identifier: MIT
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { test } from "node:test";

const extremes = createRequire(import.meta.url)("./build/Release/extremes.node");
const INT_MIN = -(2 ** 31), INT_MAX = 2 ** 31 - 1;

test("the least and the greatest", () => {
  // first, second, third: least, greatest
  const calls = [
    [[4, -7, 12], [-7, 12]],
    [[3, 2, 1], [1, 3]],
    [[9, 9, 4], [4, 9]],
    [[-0, 5, 1], [0, 5]],
    [[INT_MIN, INT_MAX, 0], [INT_MIN, INT_MAX]],
  ];
  for (const [numbers, expected] of calls) {
    assert.deepEqual([extremes.minimum(...numbers), extremes.maximum(...numbers)],
                     expected, numbers.join(", "));
  }
});

test("arguments that are not C ints", () => {
  // arguments: the error that both functions throw
  const calls = [
    [[INT_MAX + 1, 0, 0], RangeError],
    [[0, INT_MIN - 1, 0], RangeError],
    [[0, 0, 1.5], RangeError],
    [[NaN, 0, 0], RangeError],
    [[Infinity, 0, 0], RangeError],
    [["1", 2, 3], TypeError],
    [[1n, 2, 3], TypeError],
    [[1, 2], TypeError],
  ];
  for (const [numbers, error] of calls) {
    for (const operation of [extremes.minimum, extremes.maximum]) {
      assert.throws(() => operation(...numbers), error, String(numbers));
    }
  }
});
