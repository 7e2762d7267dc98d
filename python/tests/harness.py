"""What the test run gives the tests: the steering data to convert on, the
installed prefix, its library directory and the handle library's header."""

import os


def required(name: str) -> str:
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set; the test suite sets it (tests/packaging)")
    return value


def steering_data() -> str:
    """A file with DEM (1.95583 per euro) and ITL (1936.27, no minor unit),
    dual period from 1999-01-01 to 2001-12-31."""
    return required("SELVARAN_TEST_DATA")


def prefix() -> str:
    return required("SELVARAN_TEST_PREFIX")


def libdir() -> str:
    return required("SELVARAN_TEST_LIBDIR")


def header() -> str:
    return required("SELVARAN_TEST_HEADER")
