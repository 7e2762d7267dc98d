"""The forms a ledger exported by a spreadsheet or an ERP system writes its
numbers and dates in, brought to the texts the handle library reads (plain
decimals, dates YYYYMMDD) by the rules of `selvaran batch`: the handle
takes only those, so a host that reads such a ledger normalises first."""

import re
from typing import Optional

# A text the handle refuses as a number (701, 702) or a date (706).
NOT_A_NUMBER = "?"
NOT_A_DATE = "?"

DEFAULT_DATE_FORMAT = "%Y%m%d"
MAX_NUMBER_TEXT = 64  # longer number texts are refused, as the batch run does
_BLANKS = " \t"


def check_forms(delimiter: str, decimal: str, thousands: str) -> None:
    """Raises ValueError where the delimiter, the decimal character and the
    thousands separator do not differ, as `selvaran batch` refuses them."""
    if decimal not in (".", ","):
        raise ValueError(f"decimal must be '.' or ',', not {decimal!r}")
    if len(delimiter) != 1:
        raise ValueError(f"delimiter must be one character, not {delimiter!r}")
    if delimiter == decimal or (thousands and (thousands == decimal or thousands == delimiter)):
        raise ValueError("the delimiter, the decimal character and the thousands separator "
                         "must differ")


def check_date_format(date_format: str) -> None:
    """Raises ValueError for a format without each of %Y, %m and %d exactly
    once, or with another % directive than those and %%."""
    directives = re.findall(r"%(.)", date_format.replace("%%", ""))
    if date_format.replace("%%", "").endswith("%") or any(d not in "Ymd" for d in directives) \
            or sorted(directives) != ["Y", "d", "m"]:
        raise ValueError(f"date_format {date_format!r} needs each of %Y, %m and %d exactly once "
                         "and no other directive than %%")


def number_text(text: str, decimal: str = ".", thousands: str = "") -> str:
    """A ledger's amount or rate as a plain decimal ("-1234.56" for
    "(1.234,56)" with decimal "," and thousands "."), "" for an empty field,
    NOT_A_NUMBER for one that is not a number in that form: blanks around
    it, a negative in parentheses or with a trailing minus, groups of three
    behind the separator, and a '.' or ',' other than those two refused."""
    if len(text) > MAX_NUMBER_TEXT:
        return NOT_A_NUMBER
    body = text.strip(_BLANKS)
    if not body:
        return ""
    negative = False
    if len(body) > 1 and body[0] == "(" and body[-1] == ")":
        body, negative = body[1:-1].strip(_BLANKS), True
    elif len(body) > 1 and body[-1] == "-":
        body, negative = body[:-1].strip(_BLANKS), True
    if body[:1] in ("+", "-"):
        if negative:  # one sign only
            return NOT_A_NUMBER
        negative, body = body[0] == "-", body[1:]
    integer = r"\d*"
    if thousands:
        integer = rf"(?:\d{{1,3}}(?:{re.escape(thousands)}\d{{3}})+|\d*)"
    match = re.fullmatch(rf"({integer})(?:{re.escape(decimal)}(\d*))?([eE][+-]?\d+)?", body)
    if match is None or not (match.group(1) or match.group(2)):
        return NOT_A_NUMBER
    whole = match.group(1).replace(thousands, "") if thousands else match.group(1)
    fraction = match.group(2)
    plain = (whole or "0") + ("." + fraction if fraction else "") + (match.group(3) or "")
    return ("-" if negative else "") + plain


def _date_pattern(date_format: str) -> "re.Pattern":
    parts = []
    i = 0
    while i < len(date_format):
        c = date_format[i]
        if c == "%" and i + 1 < len(date_format) and date_format[i + 1] != "%":
            what = date_format[i + 1]
            # Day and month take one or two digits where a literal character
            # ends them, else two.
            ended = i + 2 < len(date_format) and date_format[i + 2] != "%"
            digits = r"\d{4}" if what == "Y" else (r"\d{1,2}" if ended else r"\d{2}")
            parts.append(f"(?P<{what}>{digits})")
            i += 2
            continue
        if c == "%":
            i += 1  # %% stands for '%'
        parts.append(re.escape(date_format[i]))
        i += 1
    # A time of day behind the date, as exports write it, is ignored.
    return re.compile("".join(parts) + r"(?:[ T][ \t]*\d[\d:.]*:[\d:.]*)?")


def date_text(text: str, date_format: str = DEFAULT_DATE_FORMAT) -> str:
    """A ledger's date as YYYYMMDD ("" for today, as an empty field is),
    NOT_A_DATE where it does not match the format. The calendar check is
    the handle's (706)."""
    body = text.strip(_BLANKS)
    if not body:
        return ""
    if date_format == DEFAULT_DATE_FORMAT and body in ("00000000", "99999999"):
        return body
    match = _date_pattern(date_format).fullmatch(body)
    if match is None:
        return NOT_A_DATE
    key = f"{match['Y']}{int(match['m']):02d}{int(match['d']):02d}"
    # A key that stands for today under the default format is no date here.
    return NOT_A_DATE if key in ("00000000", "99999999") else key


def currency_code(text: str) -> Optional[str]:
    """A code as the pair totals name it: blanks around it dropped, upper
    case (the handle reads it so)."""
    return text.strip(_BLANKS).upper()
