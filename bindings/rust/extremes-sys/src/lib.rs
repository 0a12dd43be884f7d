// SPDX-License-Identifier: MIT
//! The functions of the extremes C library, as it declares them in
//! `extremes.h`. Every `c_int` is a valid argument, and neither function
//! touches anything but its arguments: the crate `extremes` calls them
//! safely.
// std::os::raw, not core::ffi, for the Rust of Debian 12 (1.63).
use std::os::raw::c_int;

extern "C" {
    /// The greatest of the three; of equal ones, the first.
    pub fn maximum(first: c_int, second: c_int, third: c_int) -> c_int;
    /// The least of the three; of equal ones, the first.
    pub fn minimum(first: c_int, second: c_int, third: c_int) -> c_int;
}
