# SPDX-License-Identifier: MIT
"""The end-to-end suite: the harness that runs the program, and its tests,
one module a topic. tests/end_to_end.py reads the command line, gives the
harness its options, then loads the topics."""
