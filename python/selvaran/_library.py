"""Loading libselvaran through ctypes and calling TARVINEL."""

import ctypes
import datetime
import decimal
import numbers
import os
from typing import NamedTuple, Optional, Union

from ._codes import SelvaranError

LIBRARY_NAME = "libselvaran.so.1"

# Buffer sizes of TARVINEL's texts, terminator included.
CODE_SIZE = 4
DATE_SIZE = 9
PHASE_SIZE = 2
TEXT_SIZE = 32  # TARVINEL_TEXT_SIZE: amount_out and round_diff

Amount = Union[numbers.Real, decimal.Decimal]
Date = Union[None, str, datetime.date]


class Conversion(NamedTuple):
    """One converted amount.

    amount is rounded to the target's minor unit (Decimal("51.13"),
    Decimal("99000")); amount + round_diff is the unrounded result; phase is
    the changeover phase of the booking date, 1, 2 or 3.
    """

    amount: decimal.Decimal
    round_diff: decimal.Decimal
    phase: int


def _text_buffer(value: str, size: int, what: str) -> ctypes.Array:
    # TARVINEL writes into its input texts too, so each gets a buffer of
    # its own of at least the size the header asks for.
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a str, not {type(value).__name__}")
    if "\0" in value:
        raise ValueError(f"{what} contains a NUL character")
    try:
        encoded = value.encode("ascii")
    except UnicodeEncodeError:
        raise ValueError(f"{what} must be ASCII: {value!r}") from None
    return ctypes.create_string_buffer(encoded, max(size, len(encoded) + 1))


def _date_text(date: Date) -> str:
    if date is None:
        return ""  # the current local date
    if isinstance(date, datetime.date):
        return f"{date.year:04d}{date.month:02d}{date.day:02d}"
    return date


def _number(value: Amount, what: str) -> float:
    # The library computes in doubles: a Decimal passes as its nearest one.
    if isinstance(value, bool) or not isinstance(value, (numbers.Real, decimal.Decimal)):
        raise TypeError(f"{what} must be a number, not {type(value).__name__}")
    return float(value)


class Library:
    """The loaded shared library.

    path: the library file; by default libselvaran.so.1 is found by the
    dynamic loader (the system's library directories, LD_LIBRARY_PATH).
    data: a steering-data file. When given, MIRVA_STEUDAT is set to it for
    the whole process before any call; without it the library reads the
    file MIRVA_STEUDAT names, or MIRVA.DAT in the current directory.

    The library keeps the steering data of the last booking date for the
    process and reads the file again only when a call's date differs from
    it, so give data before the first conversion and before other threads
    call. Raises OSError when the library cannot be loaded.
    """

    def __init__(self, path: Optional[Union[str, os.PathLike]] = None,
                 data: Optional[Union[str, os.PathLike]] = None):
        if data is not None:
            os.environ["MIRVA_STEUDAT"] = os.fsdecode(data)
        name = os.fsdecode(path) if path is not None else LIBRARY_NAME
        self._dll = ctypes.CDLL(name)
        tarvinel = self._dll.TARVINEL
        text = ctypes.c_char_p
        double = ctypes.c_double
        tarvinel.argtypes = [text, double, text, text, double, double, text, text, text]
        tarvinel.restype = ctypes.c_int16
        self._tarvinel = tarvinel

    def conversion(self, source: str, amount: Amount, target: str, date: Date = None, *,
                   source_rate: Amount = 0.0, target_rate: Amount = 0.0) -> Conversion:
        """Converts amount from source to target as booked on date.

        source, target: currency codes; only the first three characters
        count, "EUR" is the euro. date: "YYYYMMDD", a datetime.date, or
        None for today. source_rate, target_rate: market rates in units per
        euro, used only for a currency without a fixed rate at the date.
        Raises SelvaranError when TARVINEL refuses the conversion.
        """
        iso_in = _text_buffer(source, CODE_SIZE, "source")
        iso_out = _text_buffer(target, CODE_SIZE, "target")
        date_text = _text_buffer(_date_text(date), DATE_SIZE, "date")
        dAmount = _number(amount, "amount")
        drate1 = _number(source_rate, "source_rate")
        drate2 = _number(target_rate, "target_rate")
        amount_out = ctypes.create_string_buffer(TEXT_SIZE)
        round_diff = ctypes.create_string_buffer(TEXT_SIZE)
        phase = ctypes.create_string_buffer(PHASE_SIZE)
        code = self._tarvinel(iso_in, dAmount, iso_out, amount_out, drate1, drate2, date_text,
                              phase, round_diff)
        phase_text = phase.value.decode("ascii")
        if code != 0:
            raise SelvaranError(code, int(phase_text) if phase_text else None)
        # Both texts are decimal numbers with an exponent ("5113e-2"), read
        # exactly by Decimal.
        return Conversion(decimal.Decimal(amount_out.value.decode("ascii")),
                          decimal.Decimal(round_diff.value.decode("ascii")), int(phase_text))

    def convert(self, source: str, amount: Amount, target: str, date: Date = None, *,
                source_rate: Amount = 0.0, target_rate: Amount = 0.0) -> decimal.Decimal:
        """The amount of conversion(...): Decimal("51.13") for 100 DEM in euro."""
        return self.conversion(source, amount, target, date, source_rate=source_rate,
                               target_rate=target_rate).amount
