"""Conversions through the installed library."""

import datetime
import os
import tempfile
import unittest
from decimal import Decimal

import harness
import selvaran


class ConversionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = selvaran.Library(data=harness.steering_data())

    def test_results(self):
        # source, amount, target, date, market rates, amount, round_diff, phase
        cases = [
            ("DEM", 100, "EUR", "20011231", {}, "51.13", "-0.0008118804", 2),
            ("DEM", 100, "ITL", "20000615", {}, "99000", "-0.4511700000", 2),
            ("EUR", -0.125, "EUR", "20000615", {}, "-0.13", "0.0050000000", 2),
            ("EUR", Decimal("2.331"), "EUR", "20000615", {}, "2.33", "0.0010000000", 2),
            ("USD", 10, "EUR", "20000615", {"source_rate": Decimal("0.9")}, "11.11",
             "0.0011111111", 2),
            ("EUR", 10, "USD", "20000615", {"target_rate": 1.1}, "11.00", "0E-10", 2),
            ("EUR", 1, "DEM", "20020101", {"target_rate": 2}, "2.00", "0E-10", 3),
            ("DEM", 100, "EUR", datetime.date(2001, 12, 31), {}, "51.13", "-0.0008118804", 2),
            # The exact engine is the default; the double engine on request.
            ("EUR", Decimal("9500"), "DEM", "20011231", {}, "18580.39", "-0.0050000000", 2),
            ("EUR", 9500, "DEM", "20011231", {"engine": "double"}, "18580.38", "0.0050000000",
             2),
            ("EUR", 1.005, "EUR", "20011231", {}, "1.01", "-0.0050000000", 2),
            ("EUR", 1.005, "EUR", "20011231", {"engine": "double"}, "1.00", "0.0050000000", 2),
            # 28 digits, more than a 64-bit integer holds.
            ("EUR", Decimal("2345678901234567890123456.781"), "EUR", "20011231", {},
             "2345678901234567890123456.78", "0.0010000000", 2),
            ("EUR", Decimal("99999999999999999999999999.99"), "EUR", "20011231", {},
             "99999999999999999999999999.99", "0E-10", 2),
        ]
        for source, amount, target, date, rates, want_amount, want_diff, want_phase in cases:
            with self.subTest(source=source, amount=amount, target=target, date=date, **rates):
                result = self.lib.conversion(source, amount, target, date, **rates)
                # Compared as texts, so that the minor unit (exponent) counts too.
                self.assertEqual(str(result.amount), want_amount)
                self.assertEqual(str(result.round_diff), want_diff)
                self.assertEqual(result.phase, want_phase)
                self.assertEqual(result.amount + result.round_diff,
                                 Decimal(want_amount) + Decimal(want_diff))

    def test_convert_returns_the_amount(self):
        amount = self.lib.convert("DEM", 100, "EUR", "20011231")
        self.assertIsInstance(amount, Decimal)
        self.assertEqual(str(amount), "51.13")

    def test_module_functions_use_the_library_found_by_soname(self):
        os.environ["MIRVA_STEUDAT"] = harness.steering_data()
        self.assertEqual(selvaran.convert("DEM", 100, "EUR", "20011231"), Decimal("51.13"))
        self.assertEqual(selvaran.conversion("DEM", 100, "EUR", "20011231").phase, 2)

    def test_the_library_loaded_is_the_installed_one(self):
        try:
            with open("/proc/self/maps") as maps:
                mapped = {line.split()[-1] for line in maps if "libselvaran" in line}
        except OSError:
            self.skipTest("no /proc/self/maps")
        installed = os.path.realpath(harness.libdir())
        self.assertTrue(mapped)
        for path in mapped:
            self.assertEqual(os.path.dirname(os.path.realpath(path)), installed)

    def test_inputs_are_not_changed(self):
        # A code of four letters is refused now, not cut to three.
        source = "DEMX"
        with self.assertRaises(selvaran.SelvaranError) as caught:
            self.lib.convert(source, 100, "EUR", "20011231")
        self.assertEqual(caught.exception.code, 707)
        self.assertEqual(source, "DEMX")

    def test_dates_of_every_form(self):
        import numpy
        import pandas

        dates = [
            "20011231",
            datetime.date(2001, 12, 31),
            datetime.datetime(2001, 12, 31, 23, 59),
            numpy.datetime64("2001-12-31"),
            numpy.datetime64("2001-12-31T12:00:00", "ns"),
            pandas.Timestamp("2001-12-31 08:00"),
        ]
        for date in dates:
            with self.subTest(date=date):
                self.assertEqual(self.lib.convert("DEM", 100, "EUR", date), Decimal("51.13"))

    def test_dates_that_are_refused(self):
        import numpy
        import pandas

        cases = [
            ("2026-01-01", ValueError),
            ("31.12.2025", ValueError),
            ("20010230", ValueError),
            ("2001123", ValueError),
            ("", ValueError),
            (numpy.datetime64("NaT"), ValueError),
            (pandas.NaT, ValueError),
            (20011231, TypeError),
            (1.5, TypeError),
        ]
        for date, exception in cases:
            with self.subTest(date=date):
                with self.assertRaises(exception):
                    self.lib.convert("DEM", 100, "EUR", date)

    def test_rounding_rules(self):
        # The bundled data: BGN has its fixed rate from 2026-01-01.
        lib = selvaran.Library(data=os.path.join(harness.prefix(), "share", "selvaran",
                                                 "MIRVA.DAT"))
        # amount, rounding, result
        cases = [
            ("2000", "bg-payments", "1022.59"),
            ("2000", "half-away", "1022.58"),
            ("1000.29", "bg-payments", "511.44"),
            ("-2000", "bg-payments", "-1022.59"),
            ("-1000.29", "bg-payments", "-511.44"),
        ]
        for amount, rounding, want in cases:
            with self.subTest(amount=amount, rounding=rounding):
                self.assertEqual(lib.convert("BGN", Decimal(amount), "EUR", "20260105",
                                             rounding=rounding), Decimal(want))
        got = lib.conversions(["BGN", "EUR", "DEM"], [Decimal("2000")] * 3, "EUR", "20260105",
                              rounding="bg-payments")
        self.assertEqual(got.amount[0], Decimal("1022.59"))
        self.assertEqual(got.code, [0, 709, 709])
        with self.assertRaises(selvaran.SelvaranError) as refused:
            lib.convert("EUR", 1, "BGN", "20260105", rounding="bg-payments")
        self.assertEqual(refused.exception.name, "SELVARAN_ROUNDING_NOT_FOR_PAIR")
        for engine, rounding in [("double", "bg-payments"), ("exact", "half-even")]:
            with self.subTest(engine=engine, rounding=rounding):
                with self.assertRaises(ValueError):
                    lib.convert("BGN", 2000, "EUR", "20260105", engine=engine,
                                rounding=rounding)

    def test_installed_package_finds_its_library_and_data(self):
        # No argument, no MIRVA_STEUDAT, no MIRVA.DAT in the current
        # directory: the prefix's bundled euro data.
        saved = os.environ.pop("MIRVA_STEUDAT", None)
        cwd = os.getcwd()
        try:
            with tempfile.TemporaryDirectory() as directory:
                os.chdir(directory)
                lib = selvaran.Library()
                self.assertEqual(os.path.realpath(lib.data), os.path.realpath(os.path.join(
                    harness.prefix(), "share", "selvaran", "MIRVA.DAT")))
                self.assertEqual(lib.convert("EUR", Decimal("9500"), "DEM", "20011231"),
                                 Decimal("18580.39"))
        finally:
            os.chdir(cwd)
            if saved is not None:
                os.environ["MIRVA_STEUDAT"] = saved


if __name__ == "__main__":
    unittest.main()
