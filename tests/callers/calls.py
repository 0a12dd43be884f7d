# SPDX-License-Identifier: MIT
"""The calls that each caller of the library makes and checks (calls.txt):
the three arguments, then the least and the greatest of them."""

from pathlib import Path

TABLE = Path(__file__).resolve().parent / "calls.txt"


def read(table=TABLE):
    """Each call as ((first, second, third), (least, greatest))."""
    calls = []
    for line in table.read_text().splitlines():
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        numbers = tuple(map(int, fields))
        if len(numbers) != 5:
            raise ValueError(f"{table.name}: {line!r} is not five numbers")
        calls.append((numbers[:3], numbers[3:]))
    return calls
