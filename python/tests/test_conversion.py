"""Conversions through the installed library."""

import datetime
import os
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
            ("DEMX", 100, "EUR", datetime.date(2001, 12, 31), {}, "51.13", "-0.0008118804", 2),
        ]
        for source, amount, target, date, rates, want_amount, want_diff, want_phase in cases:
            with self.subTest(source=source, amount=amount, target=target, date=date):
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
        # TARVINEL cuts its input texts in place; the binding passes copies.
        source = "DEMX"
        self.lib.convert(source, 100, "EUR", "2001123199")
        self.assertEqual(source, "DEMX")


if __name__ == "__main__":
    unittest.main()
