// SPDX-License-Identifier: MIT
// Links the extremes library that pkg-config finds: the shared one, or the
// static one where EXTREMES_STATIC or PKG_CONFIG_ALL_STATIC is set.
fn main() {
    if let Err(error) = pkg_config::probe_library("extremes") {
        eprintln!("{}", error);
        std::process::exit(1);
    }
}
