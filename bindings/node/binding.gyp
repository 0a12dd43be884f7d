# SPDX-License-Identifier: MIT
# The addon, with the compiler's and the linker's flags for the extremes
# library that pkg-config finds.
{
  "targets": [
    {
      "target_name": "extremes",
      "sources": ["src/extremes.c"],
      "cflags": ["-Wall", "-Wextra", "<!@(pkg-config --cflags extremes)"],
      "libraries": ["<!@(pkg-config --libs extremes)"]
    }
  ]
}
