// SPDX-License-Identifier: MIT
//! The greatest and the least of three `i32` values, from the extremes C
//! library that `extremes-sys` links:
//!
//! ```
//! assert_eq!(extremes::minimum(4, -7, 12), -7);
//! assert_eq!(extremes::maximum(4, -7, 12), 12);
//! assert_eq!(extremes::maximum(i32::MIN, i32::MAX, 0), i32::MAX);
//! ```
//!
//! A C `int` is an `i32` on every platform that this crate builds for; where
//! it is not, the calls below do not compile.
#![deny(missing_docs)]

/// The greatest of the three; of equal ones, the first.
pub fn maximum(first: i32, second: i32, third: i32) -> i32 {
    // Sound for any arguments: the function only compares them.
    unsafe { extremes_sys::maximum(first, second, third) }
}

/// The least of the three; of equal ones, the first.
pub fn minimum(first: i32, second: i32, third: i32) -> i32 {
    // Sound for any arguments: the function only compares them.
    unsafe { extremes_sys::minimum(first, second, third) }
}
