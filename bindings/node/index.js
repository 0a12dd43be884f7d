// SPDX-License-Identifier: MIT
"use strict";
// The addon that installing the package built against the extremes library
// that pkg-config finds.
module.exports = require("./build/Release/extremes.node");
