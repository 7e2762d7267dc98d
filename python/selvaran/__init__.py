"""Euro changeover conversion through the installed SELVARAN library.

A binding without compiled code: it loads libselvaran.so.1 with ctypes and
calls its function TARVINEL.

    >>> import selvaran
    >>> lib = selvaran.Library(data="/usr/share/selvaran/MIRVA.DAT")
    >>> lib.convert("DEM", 100, "EUR", "20011231")
    Decimal('51.13')
    >>> lib.conversion("DEM", 100, "ITL", "20000615")
    Conversion(amount=Decimal('99000'), round_diff=Decimal('-0.4511700000'), phase=2)

A refused conversion raises SelvaranError with the result code and its
name:

    >>> lib.convert("USD", 100, "EUR", "20011231")
    Traceback (most recent call last):
    selvaran.SelvaranError: TARVINEL result 463 (Rc02_MarktKursNull): ...

Steering data: Library(data=...) sets MIRVA_STEUDAT for the process; without
it the library reads the file MIRVA_STEUDAT names, or MIRVA.DAT in the
current directory. The library reads the file again only when the booking
date changes, so name the file before the first conversion.

The module-level convert() and conversion() use one Library loaded on first
use with the defaults.
"""

import threading

from ._codes import RESULT_CODES, ResultCode, SelvaranError
from ._library import LIBRARY_NAME, Conversion, Library

__all__ = [
    "LIBRARY_NAME",
    "RESULT_CODES",
    "Conversion",
    "Library",
    "ResultCode",
    "SelvaranError",
    "conversion",
    "convert",
]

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
