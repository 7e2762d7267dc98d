"""Columns of rows converted in one library call per block: sequences and
numpy arrays, each row's failure a code."""

import datetime
import unittest
from decimal import Decimal
from unittest import mock

import numpy

import harness
import selvaran
from selvaran import _library


class VectorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = selvaran.Library(data=harness.steering_data())

    def test_rows_as_single_conversions_give_them(self):
        sources = ["DEM", "EUR", "DEM", "USD", "EUR"]
        amounts = [Decimal("100"), Decimal("9500"), 0.5, 10, Decimal("-0.125")]
        targets = ["EUR", "DEM", "ITL", "EUR", "EUR"]
        dates = ["20011231", datetime.date(2001, 12, 31), numpy.datetime64("2000-06-15"),
                 "20000615", "20000615"]
        rates = [None, None, None, Decimal("0.9"), None]
        for engine in ("exact", "double"):
            with self.subTest(engine=engine):
                result = self.lib.conversions(sources, amounts, targets, dates, source_rate=rates,
                                              engine=engine)
                self.assertEqual(result.code, [0] * 5)
                for i in range(5):
                    one = self.lib.conversion(sources[i], amounts[i], targets[i], dates[i],
                                              source_rate=rates[i], engine=engine)
                    self.assertEqual((result.amount[i], result.round_diff[i], result.phase[i]),
                                     tuple(one))
                    # Same exponent too: the minor unit of the target.
                    self.assertEqual(str(result.amount[i]), str(one.amount))

    def test_failing_rows_get_their_codes(self):
        cases = [
            # source, amount, target, date, source rate, code
            ("DEM", 100, "EUR", "2001-12-31", None, 706),
            ("DEM", 100, "EUR", None, None, 706),
            ("DEM", 100, "EUR", numpy.datetime64("NaT"), None, 706),
            ("DEM", 100, "EUR", 3.5, None, 706),
            ("DEMX", 100, "EUR", "20011231", None, 707),
            ("DÉM", 100, "EUR", "20011231", None, 707),
            (None, 100, "EUR", "20011231", None, 707),
            ("DEM", None, "EUR", "20011231", None, 701),
            ("DEM", "12,50", "EUR", "20011231", None, 701),
            ("USD", 100, "EUR", "20011231", -2.0, 708),
            ("USD", 100, "EUR", "20011231", None, 463),
            ("DEM", 100, "EUR", "20011231", None, 0),
        ]
        sources, amounts, targets, dates, rates, _ = (list(column) for column in zip(*cases))
        result = self.lib.conversions(sources, amounts, targets, dates, source_rate=rates)
        self.assertEqual(result.code, [case[-1] for case in cases])
        self.assertEqual(result.amount[-1], Decimal("51.13"))
        self.assertTrue(all(a is None for a in result.amount[:-1]))
        self.assertEqual(result.round_diff[-2], Decimal("0"))  # refused by the conversion

    def test_numpy_columns(self):
        rows = 1000
        amounts = numpy.arange(rows, dtype=numpy.float64) / 8
        dates = numpy.array(["2001-12-31", "2000-06-15"] * (rows // 2), dtype="datetime64[D]")
        sources = numpy.array([b"DEM", b"EUR"] * (rows // 2))
        result = self.lib.conversions(sources, amounts, "EUR", dates)
        self.assertEqual(set(result.code), {0})
        for i in (0, 1, 17, 998, 999):
            want = self.lib.convert(sources[i].decode(), float(amounts[i]), "EUR",
                                    dates[i])
            self.assertEqual(result.amount[i], want)
        # Integer dates YYYYMMDD and integer amounts too.
        ints = self.lib.conversions("DEM", numpy.array([100, 200]), "EUR",
                                    numpy.array([20011231, 20010230]))
        self.assertEqual(ints.code, [0, 706])
        self.assertEqual(ints.amount[0], Decimal("51.13"))

    def test_one_library_call_per_block(self):
        rows = 2500
        calls = []
        real = selvaran.Library._call

        def counting(lib, engine, n, columns):
            calls.append(n)
            return real(lib, engine, n, columns)

        with mock.patch.object(_library, "BLOCK_ROWS", 1000), \
                mock.patch.object(selvaran.Library, "_call", counting):
            result = self.lib.conversions("DEM", [Decimal(i) for i in range(rows)], "EUR",
                                          "20011231")
        self.assertEqual(calls, [1000, 1000, 500])
        self.assertEqual(len(result.code), rows)
        self.assertEqual(result.amount[100], Decimal("51.13"))
        self.assertEqual(result.amount[2499], self.lib.convert("DEM", 2499, "EUR", "20011231"))

    def test_columns_of_different_lengths(self):
        with self.assertRaises(ValueError):
            self.lib.conversions(["DEM", "DEM"], [1, 2, 3], "EUR", "20011231")
        with self.assertRaises(ValueError):
            self.lib.conversions("DEM", [1], "EUR", "20011231", engine="float")


if __name__ == "__main__":
    unittest.main()
