# SPDX-License-Identifier: MIT
"""The prompt that the program writes before it reads (src/main.cpp), for
every test that expects it."""

PROMPT = b"Enter three numbers: "
