// SPDX-License-Identifier: MIT
#ifndef EXTREMES_HPP
#define EXTREMES_HPP

// The library's first header, kept for the C++ code that includes it.
#include "extremes.h"

#endif
