"""Input columns of the handle library built from Python values: sequences,
numpy arrays and pandas series, and scalars repeated over the rows."""

import array
import ctypes
import datetime
import decimal
import numbers
from typing import Any, List, Optional

try:  # numpy is optional: without it sequences of Python values still work
    import numpy
except ImportError:  # pragma: no cover - Debian's test group brings it
    numpy = None

ABSENT, DOUBLE, INT32, TEXT = 0, 1, 2, 3

# A date number the library refuses (706): what a row gets whose date is
# missing (None, NaT) or not a date at all.
NOT_A_DATE = -1


class Column(ctypes.Structure):
    """selvaran_column: the first row, the kind, the bytes per text."""

    _fields_ = [("data", ctypes.c_void_p), ("kind", ctypes.c_int32), ("width", ctypes.c_int32)]


class Built:
    """A column and the buffer it points into, kept alive together."""

    def __init__(self, kind: int, buffer: Any = None, width: int = 0, address: int = 0):
        self.buffer = buffer
        self.column = Column(address, kind, width)


def _address(buffer) -> int:
    if numpy is not None and isinstance(buffer, numpy.ndarray):
        return buffer.ctypes.data
    if isinstance(buffer, array.array):
        return buffer.buffer_info()[0]
    return ctypes.addressof(buffer)


def absent() -> Built:
    return Built(ABSENT)


def texts(values: List[bytes]) -> Built:
    width = max([len(v) for v in values] + [1])
    buffer = ctypes.create_string_buffer(b"".join(v.ljust(width, b"\0") for v in values),
                                         width * len(values) or 1)
    return Built(TEXT, buffer, width, _address(buffer))


def _numpy_texts(values) -> Built:
    values = numpy.ascontiguousarray(values)
    return Built(TEXT, values, values.dtype.itemsize, _address(values))


def _numbers(values, kind, dtype, typecode) -> Built:
    """A contiguous column of machine numbers; an empty one still has an address."""
    buffer = (numpy.ascontiguousarray(values, dtype=dtype) if numpy is not None
              else array.array(typecode, values))
    if len(buffer) == 0:
        buffer = array.array(typecode, [0])
    return Built(kind, buffer, 0, _address(buffer))


def doubles(values) -> Built:
    return _numbers(values, DOUBLE, numpy.float64 if numpy is not None else None, "d")


def int32s(values) -> Built:
    return _numbers(values, INT32, numpy.int32 if numpy is not None else None, "i")


def is_numpy(values) -> bool:
    return numpy is not None and isinstance(values, numpy.ndarray)


def as_array(values):
    """numpy arrays and pandas series as numpy arrays, else the values."""
    if hasattr(values, "to_numpy") and not isinstance(values, (str, bytes)):
        return values.to_numpy()
    return values


def repeated(value, rows: int) -> list:
    return [value] * rows


# Codes -------------------------------------------------------------------

def _code_bytes(value) -> bytes:
    if isinstance(value, str):
        # A character outside ASCII or a NUL can never be a letter A-Z.
        return value.encode("ascii", "replace").replace(b"\0", b"?")
    return b""


def _all_texts(values):
    """A numpy array of bytes when every value is a str of ASCII (one pass
    in numpy), else None."""
    if numpy is None:
        return None
    array_ = values if is_numpy(values) else numpy.asarray(values, dtype=object)
    if array_.dtype.kind == "S":
        return array_
    if array_.dtype.kind not in "UO" or len(array_) == 0:
        return None
    try:
        if array_.dtype.kind == "O" and not all(type(v) is str for v in array_):
            return None
        encoded = array_.astype("S")
    except (UnicodeEncodeError, ValueError, TypeError):
        return None
    return encoded if encoded.dtype.itemsize > 0 else None


def codes(values) -> Built:
    values = as_array(values)
    encoded = _all_texts(values)
    if encoded is not None and not (encoded == b"").all():
        return _numpy_texts(encoded)
    return texts([_code_bytes(v) for v in values])


# Amounts and rates -------------------------------------------------------

def _is_float(value) -> bool:
    return isinstance(value, float) or (numpy is not None and isinstance(value, numpy.floating))


def number_text(value) -> bytes:
    """The decimal text of a number, b"" for anything else. A float is its
    shortest repr, the text that reads back as the same double."""
    if isinstance(value, bool) or value is None:
        return b""
    if isinstance(value, decimal.Decimal):
        return str(value).encode("ascii")
    if isinstance(value, numbers.Integral):
        return str(int(value)).encode("ascii")
    if _is_float(value):
        return repr(float(value)).encode("ascii")
    if isinstance(value, numbers.Real):
        return repr(float(value)).encode("ascii")
    if isinstance(value, str):
        return value.encode("ascii", "replace")
    return b""


def amounts(values) -> Built:
    values = as_array(values)
    if is_numpy(values):
        if values.dtype.kind == "f":
            return doubles(values)
        if values.dtype.kind in "iu":
            return _numpy_texts(values.astype("S"))
    encoded = _all_texts(values)
    if encoded is not None:
        return _numpy_texts(encoded)
    values = list(values)
    if values and all(_is_float(v) for v in values):
        return doubles(values)
    return texts([number_text(v) for v in values])


def _is_missing(value) -> bool:
    return value is None or (_is_float(value) and value != value)


def rates(values) -> Built:
    """Market rates; None and NaN are no rate."""
    if values is None:
        return absent()
    values = as_array(values)
    if is_numpy(values) and values.dtype.kind == "f":
        return doubles(numpy.where(numpy.isnan(values), 0.0, values))
    values = list(values)
    if all(_is_float(v) or v is None for v in values):
        return doubles([0.0 if _is_missing(v) else float(v) for v in values])
    return texts([b"" if _is_missing(v) else number_text(v) for v in values])


# Dates -------------------------------------------------------------------

def _from_day(day: datetime.date) -> int:
    return day.year * 10000 + day.month * 100 + day.day


def date_number(value, strict: bool) -> int:
    """YYYYMMDD of a datetime.date (a datetime and a pandas Timestamp are
    ones), a numpy.datetime64 or a YYYYMMDD text. Strictly (one conversion)
    anything else raises; otherwise it is NOT_A_DATE."""
    if isinstance(value, str):
        if len(value) == 8 and value.isascii() and value.isdigit():
            number = int(value)
            try:
                datetime.date(number // 10000, number // 100 % 100, number % 100)
                return number
            except ValueError:
                pass
        if strict:
            raise ValueError(f"date must be a calendar date YYYYMMDD, not {value!r}")
        return NOT_A_DATE
    if numpy is not None and isinstance(value, numpy.datetime64):
        day = None if numpy.isnat(value) else value.astype("datetime64[D]").astype(object)
        if isinstance(day, datetime.date):
            return _from_day(day)
        if strict:
            raise ValueError(f"date {value!r} is not a day of the years 1 to 9999")
        return NOT_A_DATE
    if isinstance(value, datetime.date) and value == value:  # NaT is unequal to itself
        return _from_day(value)
    if strict:
        if value is not None and value != value:
            raise ValueError("date is missing (NaT)")
        raise TypeError(f"date must be a datetime.date, numpy.datetime64, pandas Timestamp or "
                        f"YYYYMMDD text, not {type(value).__name__}")
    return NOT_A_DATE


def _numpy_dates(values) -> "numpy.ndarray":
    days = values.astype("datetime64[D]")
    years = days.astype("datetime64[Y]").astype(numpy.int64) + 1970
    months = days.astype("datetime64[M]").astype(numpy.int64) % 12 + 1
    mdays = (days - days.astype("datetime64[M]")).astype(numpy.int64) + 1
    numbers_ = years * 10000 + months * 100 + mdays
    bad = numpy.isnat(values) | (years < 1) | (years > 9999)
    return numpy.where(bad, NOT_A_DATE, numbers_).astype(numpy.int32)


def dates(values) -> Built:
    # A time-zone aware series converts on its local wall dates.
    if getattr(getattr(values, "dt", None), "tz", None) is not None:
        values = values.dt.tz_localize(None)
    values = as_array(values)
    if is_numpy(values):
        if values.dtype.kind == "M":
            return int32s(_numpy_dates(values))
        if values.dtype.kind in "iu":
            inside = (values >= 0) & (values <= 99999999)
            return int32s(numpy.where(inside, values, NOT_A_DATE))
    # Texts go to the library as they are: it checks them, and takes "" as
    # today.
    encoded = _all_texts(values)
    if encoded is not None:
        return _numpy_texts(encoded)
    return int32s([date_number(v, strict=False) for v in values])


def length(values) -> Optional[int]:
    """The number of rows of a column value, or None for a scalar."""
    if isinstance(values, (str, bytes)) or values is None:
        return None
    if is_numpy(values) and values.ndim == 0:
        return None
    try:
        return len(values)
    except TypeError:
        return None
