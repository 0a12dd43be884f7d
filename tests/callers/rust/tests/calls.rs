// SPDX-License-Identifier: MIT
use std::os::raw::c_int;

// first, second, third: least, greatest
const CALLS: [([c_int; 3], (c_int, c_int)); 5] = [
    ([4, -7, 12], (-7, 12)),
    ([3, 2, 1], (1, 3)),
    ([9, 9, 4], (4, 9)),
    ([-1, -5, -3], (-5, -1)),
    ([c_int::MIN, c_int::MAX, 0], (c_int::MIN, c_int::MAX)),
];

#[test]
fn least_and_greatest() {
    for ([first, second, third], expected) in CALLS {
        // Safe for any arguments: the functions only compare them.
        let answer = unsafe {
            (
                extremes_sys::minimum(first, second, third),
                extremes_sys::maximum(first, second, third),
            )
        };
        assert_eq!(answer, expected, "{}, {}, {}", first, second, third);
    }
}
