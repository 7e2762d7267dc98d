"""Result codes of TARVINEL and the exception that carries them."""

from typing import NamedTuple, Optional


class ResultCode(NamedTuple):
    name: str
    meaning: str


# The codes TARVINEL returns, as its header lists them.
RESULT_CODES = {
    0: ResultCode("Rc0000", "converted"),
    403: ResultCode("Rc00_AdresseFehlt", "a text argument is a null pointer"),
    442: ResultCode("Rc01_EBVersFalsch", "the steering-data file holds no record"),
    443: ResultCode(
        "Rc01_ProjNichtGef",
        "the steering-data file has no project entry whose application name is eight blanks",
    ),
    444: ResultCode("Rc01_SpeicherFehler", "internal failure"),
    462: ResultCode("Rc02_KursFehlt", "undefined currency selection"),
    463: ResultCode("Rc02_MarktKursNull", "a market rate the conversion needs is 0"),
    464: ResultCode(
        "Rc02_NichtDarstellbar",
        "the amount or a rate used is not a finite number, or a result text does not fit",
    ),
    489: ResultCode("Rc03_DateiFehler", "the steering-data file cannot be opened"),
    490: ResultCode("Rc03_ZeitFehler", "the current local date cannot be had"),
}

UNKNOWN = ResultCode("unknown", "a code this binding does not know")


class SelvaranError(Exception):
    """A conversion TARVINEL refused.

    code is its result code, name the code's name ("Rc02_MarktKursNull"),
    meaning a short explanation. phase is the phase of the booking date
    (1, 2 or 3) when the steering data were loaded, else None.
    """

    def __init__(self, code: int, phase: Optional[int] = None):
        self.code = code
        self.name, self.meaning = RESULT_CODES.get(code, UNKNOWN)
        self.phase = phase
        super().__init__(f"TARVINEL result {code} ({self.name}): {self.meaning}")

    def __reduce__(self):
        # Rebuilt from the code and phase, so that it survives pickling
        # (multiprocessing) with its attributes.
        return (type(self), (self.code, self.phase))
