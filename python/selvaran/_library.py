"""The handle library through ctypes: a handle on a steering-data file and
conversions of one amount or of whole columns."""

import ctypes
import datetime
import decimal
import numbers
import os
import threading
from typing import Any, List, NamedTuple, Optional, Union

from . import _columns
from ._codes import SelvaranError

LIBRARY_NAME = "libselvaran_handle.so.1"

DIGITS_SIZE = 32  # SELVARAN_DIGITS_SIZE
ENGINES = {"double": 0, "exact": 1}
# The rounding rules of the exact engine, as bits of its engine number
# (selvaran_handle.h).
ROUNDINGS = {"half-away": 0, "bg-payments": 0x100}
# Rows handed to the library in one call.
BLOCK_ROWS = 65536

Amount = Union[numbers.Real, decimal.Decimal]
Date = Union[None, str, datetime.date, Any]


class Conversion(NamedTuple):
    """One converted amount.

    amount is rounded to the target's minor unit (Decimal("51.13"),
    Decimal("99000")); amount + round_diff is the unrounded result; phase is
    the changeover phase of the booking date, 1, 2 or 3.
    """

    amount: decimal.Decimal
    round_diff: decimal.Decimal
    phase: int


class Conversions(NamedTuple):
    """Converted columns, one element per row: amount and round_diff as
    Decimal (None where the row failed; round_diff is Decimal("0") where the
    conversion itself refused the row), phase 1, 2, 3 or None, code 0 or the
    row's result code."""

    amount: List[Optional[decimal.Decimal]]
    round_diff: List[Optional[decimal.Decimal]]
    phase: List[Optional[int]]
    code: List[int]


def _installed_dir(name: str) -> Optional[str]:
    # Written by the install rules; absent in a source tree.
    try:
        from . import _location
    except ImportError:
        return None
    return os.path.normpath(os.path.join(os.path.dirname(__file__), getattr(_location, name)))


def default_library() -> str:
    """The installed library beside this package, else the one the dynamic
    loader finds by its SONAME."""
    libdir = _installed_dir("LIBDIR")
    if libdir is not None and os.path.exists(os.path.join(libdir, LIBRARY_NAME)):
        return os.path.join(libdir, LIBRARY_NAME)
    return LIBRARY_NAME


def default_data() -> str:
    """The steering-data file MIRVA_STEUDAT names (when not empty), else
    MIRVA.DAT in the current directory when it is there, else the bundled
    file of the installed prefix."""
    named = os.environ.get("MIRVA_STEUDAT")
    if named:
        return named
    if os.path.exists("MIRVA.DAT"):
        return os.path.abspath("MIRVA.DAT")
    datadir = _installed_dir("DATADIR")
    if datadir is not None:
        return os.path.join(datadir, "MIRVA.DAT")
    return os.path.abspath("MIRVA.DAT")


def _engine_number(engine: str, rounding: str = "half-away") -> int:
    try:
        number = ENGINES[engine]
    except (KeyError, TypeError):
        raise ValueError(f"engine must be 'exact' or 'double', not {engine!r}") from None
    try:
        rule = ROUNDINGS[rounding]
    except (KeyError, TypeError):
        raise ValueError(
            f"rounding must be 'half-away' or 'bg-payments', not {rounding!r}") from None
    if rule and engine != "exact":
        raise ValueError(f"rounding {rounding!r} is a rule of the exact engine only")
    return number | rule


def _code_text(value, what: str) -> bytes:
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a str, not {type(value).__name__}")
    if "\0" in value:
        raise ValueError(f"{what} contains a NUL character")
    try:
        return value.encode("ascii")
    except UnicodeEncodeError:
        raise ValueError(f"{what} must be ASCII: {value!r}") from None


def _number(value, what: str, rate: bool) -> "_columns.Built":
    if rate and (value is None or (not isinstance(value, bool) and value == 0)):
        return _columns.absent()
    if isinstance(value, bool) or not isinstance(value, (numbers.Real, decimal.Decimal)):
        raise TypeError(f"{what} must be a number, not {type(value).__name__}")
    if isinstance(value, float):
        return _columns.doubles([value])
    return _columns.texts([_columns.number_text(value)])


def _digit_texts(digits, rows: int) -> List[bytes]:
    """The rows of a digits output, each cut at its NUL."""
    raw = digits.raw
    if _columns.numpy is not None:
        # One pass in numpy cuts the rows at their NULs.
        return _columns.numpy.frombuffer(raw, dtype=f"S{DIGITS_SIZE}", count=rows).tolist()
    return [raw[at:at + DIGITS_SIZE].split(b"\0", 1)[0]
            for at in range(0, rows * DIGITS_SIZE, DIGITS_SIZE)]


class RawBlock(NamedTuple):
    """One call's outputs as the library writes them: the digit texts and
    their scales (value = digits x 10^-scale), phases as bytes, codes."""

    amount_digits: List[bytes]
    amount_scale: List[int]
    cut_digits: List[bytes]
    cut_scale: List[int]
    phase: bytes
    code: List[int]


def _decimals(texts: List[bytes], scales) -> List[Optional[decimal.Decimal]]:
    """Digit texts and their scales as Decimals, None for the empty text."""
    suffix = {}
    out = []
    for text, scale in zip(texts, scales):
        if not text:
            out.append(None)
            continue
        tail = suffix.get(scale)
        if tail is None:
            tail = suffix[scale] = f"E-{scale}"
        # The constructor is exact: no context precision cuts 28 digits.
        out.append(decimal.Decimal(text.decode("ascii") + tail))
    return out


class Library:
    """A handle on a steering-data file through the handle library.

    path: the library file; by default the one installed beside this
    package, else libselvaran_handle.so.1 as the dynamic loader finds it.
    data: the steering-data file; by default as default_data() finds it
    when the Library is made. project: the application name of the file's
    project entry (None: eight blanks).

    The file is opened at the first conversion; one that does not open
    raises SelvaranError there and is tried again at the next. Every call
    sees the file as it is then (the library checks its identity once per
    call). A Library may be used from several threads. Raises OSError when
    the library cannot be loaded.
    """

    def __init__(self, path: Optional[Union[str, os.PathLike]] = None,
                 data: Optional[Union[str, os.PathLike]] = None,
                 project: Optional[str] = None):
        name = os.fsdecode(path) if path is not None else default_library()
        self._dll = ctypes.CDLL(name)
        self.data = os.fsdecode(data) if data is not None else default_data()
        self.project = project
        column = ctypes.POINTER(_columns.Column)
        char_p, int8_p = ctypes.c_char_p, ctypes.POINTER(ctypes.c_int8)
        dll = self._dll
        dll.selvaran_open.argtypes = [char_p, char_p, ctypes.POINTER(ctypes.c_void_p)]
        dll.selvaran_open.restype = ctypes.c_int32
        dll.selvaran_close.argtypes = [ctypes.c_void_p]
        dll.selvaran_close.restype = None
        dll.selvaran_check.argtypes = [ctypes.c_void_p]
        dll.selvaran_check.restype = ctypes.c_int32
        dll.selvaran_convert_rows.argtypes = [
            ctypes.c_void_p, ctypes.c_int32, ctypes.c_size_t, column, column, column, column,
            column, column, ctypes.c_void_p, int8_p, ctypes.c_void_p, int8_p, ctypes.c_void_p,
            ctypes.POINTER(ctypes.c_int32)]
        dll.selvaran_convert_rows.restype = ctypes.c_int32
        self._handle = None
        self._lock = threading.Lock()

    # The handle --------------------------------------------------------

    def _opened(self) -> int:
        with self._lock:
            if self._handle is None:
                handle = ctypes.c_void_p()
                project = None if self.project is None else _code_text(self.project, "project")
                code = self._dll.selvaran_open(os.fsencode(self.data), project,
                                               ctypes.byref(handle))
                if code != 0:
                    raise SelvaranError(code)
                self._handle = handle.value
            return self._handle

    def check(self) -> None:
        """Checks the steering-data file now; raises SelvaranError when it
        does not load."""
        code = self._dll.selvaran_check(self._opened())
        if code != 0:
            raise SelvaranError(code)

    def close(self) -> None:
        """Closes the handle; a later conversion opens it again. Not while
        another thread of the process converts on this Library."""
        with self._lock:
            if self._handle is not None:
                self._dll.selvaran_close(self._handle)
                self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_handle", None) is not None:
            self._dll.selvaran_close(self._handle)

    # Calls -------------------------------------------------------------

    def _raw_call(self, engine: int, rows: int, columns) -> RawBlock:
        digits = ctypes.create_string_buffer(rows * DIGITS_SIZE or 1)
        cut = ctypes.create_string_buffer(rows * DIGITS_SIZE or 1)
        scale = (ctypes.c_int8 * max(rows, 1))()
        cut_scale = (ctypes.c_int8 * max(rows, 1))()
        phase = ctypes.create_string_buffer(max(rows, 1))
        code = (ctypes.c_int32 * max(rows, 1))()
        refs = [ctypes.byref(c.column) for c in columns]
        call = self._dll.selvaran_convert_rows(self._opened(), engine, rows, *refs, digits, scale,
                                               cut, cut_scale, phase, code)
        if call != 0:
            raise SelvaranError(call)
        return RawBlock(_digit_texts(digits, rows), list(scale[:rows]), _digit_texts(cut, rows),
                        list(cut_scale[:rows]), phase.raw[:rows], list(code[:rows]))

    def _call(self, engine: int, rows: int, columns) -> Conversions:
        raw = self._raw_call(engine, rows, columns)
        return Conversions(_decimals(raw.amount_digits, raw.amount_scale),
                           _decimals(raw.cut_digits, raw.cut_scale),
                           [p - 48 if p else None for p in raw.phase], raw.code)

    def conversion(self, source: str, amount: Amount, target: str, date: Date = None, *,
                   source_rate: Optional[Amount] = None, target_rate: Optional[Amount] = None,
                   engine: str = "exact", rounding: str = "half-away") -> Conversion:
        """Converts amount from source to target as booked on date.

        source, target: currency codes, three letters A-Z; "EUR" is the
        euro. amount: a Decimal, int or float; the exact engine (the
        default) takes a Decimal as it is and a float as its shortest repr
        (0.1 as 0.1), engine="double" computes in doubles as TARVINEL does.
        date: a datetime.date (datetime and pandas Timestamp included), a
        numpy.datetime64, a calendar date "YYYYMMDD", or None for today;
        anything else raises ValueError (a text or NaT) or TypeError.
        source_rate, target_rate: market rates in units per euro, used
        only for a currency without a fixed rate at the date (None or 0:
        none). rounding: "half-away" (halves away from zero, the general
        rule) or, on the exact engine, "bg-payments" (Bulgaria's rule for
        payments from BGN to EUR; another pair is refused with 709).
        Raises SelvaranError when the conversion is refused.
        """
        number = _engine_number(engine, rounding)
        columns = [
            _columns.texts([_code_text(source, "source")]),
            _columns.texts([_code_text(target, "target")]),
            _number(amount, "amount", rate=False),
            _columns.int32s([0 if date is None else _columns.date_number(date, strict=True)]),
            _number(source_rate, "source_rate", rate=True),
            _number(target_rate, "target_rate", rate=True),
        ]
        result = self._call(number, 1, columns)
        if result.code[0] != 0:
            raise SelvaranError(result.code[0], result.phase[0])
        return Conversion(result.amount[0], result.round_diff[0], result.phase[0])

    def convert(self, source: str, amount: Amount, target: str, date: Date = None, *,
                source_rate: Optional[Amount] = None, target_rate: Optional[Amount] = None,
                engine: str = "exact", rounding: str = "half-away") -> decimal.Decimal:
        """The amount of conversion(...): Decimal("51.13") for 100 DEM in euro."""
        return self.conversion(source, amount, target, date, source_rate=source_rate,
                               target_rate=target_rate, engine=engine, rounding=rounding).amount

    def conversions(self, source, amount, target, date, *, source_rate=None, target_rate=None,
                    engine: str = "exact", rounding: str = "half-away") -> Conversions:
        """Converts columns of rows, one call of the library per block of
        rows, and reports each row's failure as its code instead of raising.

        Each argument is a sequence, a numpy array or a pandas series of
        the same length, or one value for every row. Dates as for
        conversion(), and numpy integers YYYYMMDD; a missing or wrong date
        (None, NaT, "2001-12-31") gets the code 706. Market rates: None or
        NaN is no rate. engine and rounding as for conversion().
        """
        result = Conversions([], [], [], [])
        for block in self._blocks(self._call, source, amount, target, date, source_rate,
                                  target_rate, engine, rounding):
            for mine, theirs in zip(result, block):
                mine.extend(theirs)
        return result

    def _blocks(self, call, source, amount, target, date, source_rate, target_rate, engine,
                rounding="half-away"):
        """The blocks of rows of conversions(), each through call."""
        number = _engine_number(engine, rounding)
        values = [source, target, amount, date, source_rate, target_rate]
        lengths = {n for n in map(_columns.length, values) if n is not None}
        if len(lengths) > 1:
            raise ValueError(f"columns of different lengths: {sorted(lengths)}")
        rows = lengths.pop() if lengths else 1
        values = [_columns.as_array(v) for v in values]
        values = [v if _columns.length(v) is not None or (i >= 4 and v is None)
                  else _columns.repeated(v, rows) for i, v in enumerate(values)]
        builders = [_columns.codes, _columns.codes, _columns.amounts, _columns.dates,
                    _columns.rates, _columns.rates]
        for first in range(0, rows, BLOCK_ROWS):
            last = min(first + BLOCK_ROWS, rows)
            columns = [build(None if v is None else v[first:last])
                       for build, v in zip(builders, values)]
            yield call(number, last - first, columns)

    def convert_frame(self, frame, *, amount: str, from_: str, to: str, date: str,
                      rate_from: Optional[str] = None, rate_to: Optional[str] = None,
                      engine: str = "exact", rounding: str = "half-away", prefix: str = ""):
        """A new pandas DataFrame: frame with the result columns converted,
        round_diff, phase and code (names behind prefix); frame itself is
        not changed. amount, from_, to, date, rate_from, rate_to name
        columns of frame; from_, to and date may instead be one value for
        every row (a code, a date). engine and rounding as for
        conversion(). Rows fail by their code as in conversions()."""
        def column(value, fixed_allowed):
            if isinstance(value, str) and value in frame.columns:
                return frame[value]
            if not fixed_allowed:
                raise KeyError(f"no column {value!r} in the frame")
            return value

        result = self.conversions(column(from_, True), column(amount, False), column(to, True),
                                  column(date, True),
                                  source_rate=None if rate_from is None else column(rate_from,
                                                                                    False),
                                  target_rate=None if rate_to is None else column(rate_to, False),
                                  engine=engine, rounding=rounding)
        import pandas  # a frame came in, so pandas is there

        out = frame.copy()
        out[prefix + "converted"] = pandas.Series(result.amount, index=frame.index, dtype=object)
        out[prefix + "round_diff"] = pandas.Series(result.round_diff, index=frame.index,
                                                   dtype=object)
        out[prefix + "phase"] = pandas.array(result.phase, dtype="Int8")
        out[prefix + "code"] = pandas.array(result.code, dtype="int32")
        return out
