"""Refused conversions and refused arguments."""

import os
import pickle
import tempfile
import unittest
from decimal import Decimal

import harness
import selvaran


class RefusedConversionTest(unittest.TestCase):
    def test_codes_and_names(self):
        # source, amount, target, date, market rates, code, name, phase
        cases = [
            ("USD", 100, "EUR", "20000616", {}, 463, "SELVARAN_NO_MARKET_RATE", 2),
            ("DEM", 100, "EUR", "19981231", {}, 463, "SELVARAN_NO_MARKET_RATE", 1),
            ("USD", 1, "CHF", "20000617", {"source_rate": 1.0}, 463, "SELVARAN_NO_MARKET_RATE",
             2),
            # The rows are checked before they are converted (TARVINEL gives
            # 464 for a value that is not finite, only where it is used).
            ("EUR", float("nan"), "EUR", "20000618", {}, 710, "SELVARAN_AMOUNT_NOT_FINITE", None),
            ("EUR", 1, "USD", "20000620", {"target_rate": float("inf")}, 708,
             "SELVARAN_RATE_NOT_USABLE", None),
            ("EUR", 1, "USD", "20000620", {"target_rate": -1}, 708, "SELVARAN_RATE_NOT_USABLE",
             None),
            ("DEM", 1, "EUR", "20000620", {"source_rate": Decimal("-1")}, 708,
             "SELVARAN_RATE_NOT_USABLE", None),
            ("DEMX", 1, "EUR", "20000620", {}, 707, "SELVARAN_CODE_NOT_LETTERS", None),
            ("de m", 1, "EUR", "20000620", {}, 707, "SELVARAN_CODE_NOT_LETTERS", None),
            ("EUR", Decimal("NaN"), "EUR", "20000620", {}, 701, "SELVARAN_AMOUNT_NOT_NUMBER",
             None),
            # The limits of each engine.
            ("EUR", 1e300, "EUR", "20000619", {}, 704, "SELVARAN_AMOUNT_TOO_MANY_DIGITS", None),
            ("EUR", 1e300, "EUR", "20000619", {"engine": "double"}, 464,
             "SELVARAN_NOT_REPRESENTABLE", 2),
            ("USD", 1, "EUR", "20000619", {"source_rate": Decimal("1." + "1" * 19)}, 705,
             "SELVARAN_RATE_TOO_MANY_DIGITS", None),
        ]
        lib = selvaran.Library(data=harness.steering_data())
        for source, amount, target, date, rates, code, name, phase in cases:
            with self.subTest(source=source, amount=amount, target=target, date=date):
                with self.assertRaises(selvaran.SelvaranError) as caught:
                    lib.convert(source, amount, target, date, **rates)
                self.assertEqual(caught.exception.code, code)
                self.assertEqual(caught.exception.name, name)
                self.assertEqual(caught.exception.phase, phase)
                self.assertIn(name, str(caught.exception))

    def test_missing_steering_data(self):
        with tempfile.TemporaryDirectory() as directory:
            lib = selvaran.Library(data=os.path.join(directory, "MIRVA.DAT"))
            with self.assertRaises(selvaran.SelvaranError) as caught:
                lib.convert("DEM", 100, "EUR", "20000621")
        self.assertEqual((caught.exception.code, caught.exception.name),
                         (489, "SELVARAN_FILE_ERROR"))
        self.assertIsNone(caught.exception.phase)
        # The failed load is not kept: with the file back the date converts.
        lib = selvaran.Library(data=harness.steering_data())
        self.assertEqual(str(lib.convert("DEM", 100, "EUR", "20000621")), "51.13")

    def test_error_survives_pickling(self):
        error = pickle.loads(pickle.dumps(selvaran.SelvaranError(463, 2)))
        self.assertEqual((error.code, error.name, error.phase),
                         (463, "SELVARAN_NO_MARKET_RATE", 2))

    def test_unknown_code(self):
        error = selvaran.SelvaranError(999)
        self.assertEqual((error.code, error.name), (999, "unknown"))


class RefusedArgumentTest(unittest.TestCase):
    def test_arguments(self):
        lib = selvaran.Library(data=harness.steering_data())
        # arguments, keyword arguments, exception
        cases = [
            (("DEM", "100", "EUR"), {}, TypeError),
            (("DEM", True, "EUR"), {}, TypeError),
            ((b"DEM", 100, "EUR"), {}, TypeError),
            (("DEM", 100, None), {}, TypeError),
            (("DEM", 100, "EUR", 20011231), {}, TypeError),
            (("DEM", 100, "EUR"), {"source_rate": "1"}, TypeError),
            (("DÉM", 100, "EUR"), {}, ValueError),
            (("DEM", 100, "EU\0R"), {}, ValueError),
            (("DEM", 100, "EUR"), {"engine": "decimal"}, ValueError),
        ]
        for args, kwargs, exception in cases:
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(exception):
                    lib.convert(*args, **kwargs)

    def test_library_that_cannot_be_loaded(self):
        with self.assertRaises(OSError):
            selvaran.Library(path="/nonexistent/libselvaran_handle.so.1")


if __name__ == "__main__":
    unittest.main()
