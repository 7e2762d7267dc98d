"""Refused conversions and refused arguments. Each test names its own
booking date, so the library's cache of the last date does not carry a
result from one test into another."""

import os
import pickle
import tempfile
import unittest

import harness
import selvaran


class RefusedConversionTest(unittest.TestCase):
    def test_codes_and_names(self):
        # source, amount, target, date, market rates, code, name, phase
        cases = [
            ("USD", 100, "EUR", "20000616", {}, 463, "Rc02_MarktKursNull", 2),
            ("DEM", 100, "EUR", "19981231", {}, 463, "Rc02_MarktKursNull", 1),
            ("USD", 1, "CHF", "20000617", {"source_rate": 1.0}, 463, "Rc02_MarktKursNull", 2),
            ("EUR", float("nan"), "EUR", "20000618", {}, 464, "Rc02_NichtDarstellbar", 2),
            ("EUR", 1e300, "EUR", "20000619", {}, 464, "Rc02_NichtDarstellbar", 2),
            ("EUR", 1, "USD", "20000620", {"target_rate": float("inf")}, 464,
             "Rc02_NichtDarstellbar", 2),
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
        self.assertEqual((caught.exception.code, caught.exception.name), (489, "Rc03_DateiFehler"))
        self.assertIsNone(caught.exception.phase)
        # The failed load is not kept: with the file back the date converts.
        lib = selvaran.Library(data=harness.steering_data())
        self.assertEqual(str(lib.convert("DEM", 100, "EUR", "20000621")), "51.13")

    def test_error_survives_pickling(self):
        error = pickle.loads(pickle.dumps(selvaran.SelvaranError(463, 2)))
        self.assertEqual((error.code, error.name, error.phase), (463, "Rc02_MarktKursNull", 2))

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
        ]
        for args, kwargs, exception in cases:
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(exception):
                    lib.convert(*args, **kwargs)

    def test_library_that_cannot_be_loaded(self):
        with self.assertRaises(OSError):
            selvaran.Library(path="/nonexistent/libselvaran.so.1")


if __name__ == "__main__":
    unittest.main()
