# SPDX-License-Identifier: MIT
"""The greatest and the least of three C ints, from the extremes library
that this package carries.

>>> import extremes
>>> extremes.minimum(4, -7, 12), extremes.maximum(4, -7, 12)
(-7, 12)
"""

import ctypes
import operator
from pathlib import Path
from typing import SupportsIndex

from ._library import LIBRARY, VERSION

__all__ = ["maximum", "minimum"]
__version__ = VERSION

_library = ctypes.CDLL(str(Path(__file__).resolve().parent / LIBRARY))
_INT_BITS = 8 * ctypes.sizeof(ctypes.c_int)
_INT_MIN, _INT_MAX = -(1 << (_INT_BITS - 1)), (1 << (_INT_BITS - 1)) - 1
for _function in (_library.maximum, _library.minimum):
    _function.argtypes = (ctypes.c_int,) * 3
    _function.restype = ctypes.c_int


def _c_int(value: SupportsIndex) -> int:
    # ctypes would wrap a value outside the range silently; refuse it, as
    # Python's own functions that take a C int do.
    number = operator.index(value)
    if number > _INT_MAX:
        raise OverflowError("signed integer is greater than maximum")
    if number < _INT_MIN:
        raise OverflowError("signed integer is less than minimum")
    return number


def maximum(first: SupportsIndex, second: SupportsIndex, third: SupportsIndex) -> int:
    """The greatest of the three; of equal ones, the first."""
    return int(_library.maximum(_c_int(first), _c_int(second), _c_int(third)))


def minimum(first: SupportsIndex, second: SupportsIndex, third: SupportsIndex) -> int:
    """The least of the three; of equal ones, the first."""
    return int(_library.minimum(_c_int(first), _c_int(second), _c_int(third)))
