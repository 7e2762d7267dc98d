"""Result codes of the handle library and the exception that carries them."""

from typing import NamedTuple, Optional


class ResultCode(NamedTuple):
    name: str
    meaning: str


# The codes the handle library gives, with the names of its header
# selvaran_handle.h and the texts of selvaran_code_text (both tested).
RESULT_CODES = {
    0: ResultCode("SELVARAN_OK", "converted"),
    403: ResultCode("SELVARAN_NULL_ARGUMENT", "a required pointer is NULL"),
    442: ResultCode("SELVARAN_NO_RECORD", "the steering-data file holds no record"),
    443: ResultCode("SELVARAN_NO_PROJECT",
                    "the steering-data file has no project entry of the project"),
    444: ResultCode("SELVARAN_INTERNAL", "internal failure (out of memory)"),
    462: ResultCode("SELVARAN_UNDEFINED_SELECTION", "undefined currency selection"),
    463: ResultCode("SELVARAN_NO_MARKET_RATE",
                    "a market rate the conversion needs is zero or absent"),
    464: ResultCode("SELVARAN_NOT_REPRESENTABLE",
                    "a value leaves the engine's range or a result text does not fit"),
    489: ResultCode("SELVARAN_FILE_ERROR", "the steering-data file cannot be opened"),
    490: ResultCode("SELVARAN_TIME_ERROR", "today's local date cannot be had"),
    701: ResultCode("SELVARAN_AMOUNT_NOT_NUMBER",
                    "the amount is empty or not a decimal number of at most 64 characters"),
    702: ResultCode("SELVARAN_RATE_NOT_NUMBER",
                    "a market rate is not empty and not a decimal number of at most 64 "
                    "characters"),
    704: ResultCode("SELVARAN_AMOUNT_TOO_MANY_DIGITS",
                    "exact path: the amount has more than 28 digits (integer digits from the "
                    "first non-zero one, decimals to the last non-zero one)"),
    705: ResultCode("SELVARAN_RATE_TOO_MANY_DIGITS",
                    "exact path: a market rate has more than 19 digits (integer digits from the "
                    "first non-zero one, decimals to the last non-zero one)"),
    706: ResultCode("SELVARAN_DATE_NOT_CALENDAR",
                    "the date does not match the date format or is no calendar date"),
    707: ResultCode("SELVARAN_CODE_NOT_LETTERS",
                    "a currency code is not three letters (blanks around it and the case do "
                    "not count)"),
    708: ResultCode("SELVARAN_RATE_NOT_USABLE",
                    "a market rate the row's conversion uses is negative or not finite (0 means "
                    "no rate)"),
    709: ResultCode("SELVARAN_ROUNDING_NOT_FOR_PAIR",
                    "the chosen rounding rule does not cover the row's currency pair"),
    710: ResultCode("SELVARAN_AMOUNT_NOT_FINITE",
                    "an amount given as a double is infinite or NaN"),
    711: ResultCode("SELVARAN_BAD_ARGUMENT",
                    "an engine, rounding rule, column kind or width, or project the call does "
                    "not take"),
}

UNKNOWN = ResultCode("unknown", "a code this binding does not know")


class SelvaranError(Exception):
    """A conversion the library refused.

    code is its result code, name the code's name ("SELVARAN_NO_MARKET_RATE"),
    meaning a short explanation. phase is the phase of the booking date
    (1, 2 or 3) when the steering data were loaded, else None.
    """

    def __init__(self, code: int, phase: Optional[int] = None):
        self.code = code
        self.name, self.meaning = RESULT_CODES.get(code, UNKNOWN)
        self.phase = phase
        super().__init__(f"SELVARAN result {code} ({self.name}): {self.meaning}")

    def __reduce__(self):
        # Rebuilt from the code and phase, so that it survives pickling
        # (multiprocessing) with its attributes.
        return (type(self), (self.code, self.phase))
