// SPDX-License-Identifier: MIT
//! A user's crate: it calls the library through the safe crate alone.
#![forbid(unsafe_code)]
