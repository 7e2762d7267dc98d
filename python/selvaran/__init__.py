"""Euro changeover conversion through the installed SELVARAN handle library.

A binding without compiled code: it loads libselvaran_handle.so.1 with
ctypes, opens a handle on a steering-data file and converts amounts on
exact decimals by default, or in doubles as TARVINEL does on request.

    >>> import selvaran
    >>> lib = selvaran.Library(data="/usr/share/selvaran/MIRVA.DAT")
    >>> lib.convert("EUR", Decimal("9500"), "DEM", "20011231")
    Decimal('18580.39')
    >>> lib.convert("EUR", 9500, "DEM", "20011231", engine="double")
    Decimal('18580.38')
    >>> lib.conversion("DEM", 100, "ITL", datetime.date(2000, 6, 15))
    Conversion(amount=Decimal('99000'), round_diff=Decimal('-0.4511700000'), phase=2)

A refused conversion raises SelvaranError with the result code and its
name:

    >>> lib.convert("USD", 100, "EUR", "20011231")
    Traceback (most recent call last):
    selvaran.SelvaranError: SELVARAN result 463 (SELVARAN_NO_MARKET_RATE): ...

Columns convert in one library call per block of rows, each row's failure
a code instead of an exception: Library.conversions(sources, amounts,
targets, dates, ...) for sequences and numpy arrays, and
Library.convert_frame(df, amount=..., from_=..., to=..., date=...) for a
pandas DataFrame, which returns a new frame with the columns converted,
round_diff, phase and code.

Installed by the build's install rules, the package finds the library and
the bundled steering data of its prefix. Library(data=...) names another
file; without it the file MIRVA_STEUDAT names is used, else MIRVA.DAT in the
current directory, else the bundled one. The module-level convert() and
conversion() use one Library made on first use with the defaults.
"""

import threading

from ._codes import RESULT_CODES, ResultCode, SelvaranError
from ._library import (ENGINES, LIBRARY_NAME, Conversion, Conversions, Library, default_data,
                       default_library)

__all__ = [
    "ENGINES",
    "LIBRARY_NAME",
    "RESULT_CODES",
    "Conversion",
    "Conversions",
    "Library",
    "ResultCode",
    "SelvaranError",
    "conversion",
    "conversions",
    "convert",
    "convert_frame",
    "default_data",
    "default_library",
]

try:
    # Written by the build's install rules from the project's one version.
    from ._location import VERSION as __version__
except ImportError:  # the source tree, not installed
    __version__ = "unknown"

_default = None
_default_lock = threading.Lock()


def _default_library() -> Library:
    global _default
    with _default_lock:
        if _default is None:
            _default = Library()
        return _default


def conversion(*args, **kwargs) -> Conversion:
    """Library.conversion on the default library."""
    return _default_library().conversion(*args, **kwargs)


def convert(*args, **kwargs):
    """Library.convert on the default library: the amount as a Decimal."""
    return _default_library().convert(*args, **kwargs)


def conversions(*args, **kwargs) -> Conversions:
    """Library.conversions on the default library."""
    return _default_library().conversions(*args, **kwargs)


def convert_frame(*args, **kwargs):
    """Library.convert_frame on the default library."""
    return _default_library().convert_frame(*args, **kwargs)
