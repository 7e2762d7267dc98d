"""pandas frames converted into new frames. These tests need pandas: they
fail, not skip, where it is missing (the install script brings it)."""

import unittest
from decimal import Decimal

import numpy
import pandas

import harness
import selvaran


class FrameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = selvaran.Library(data=harness.steering_data())

    def frame(self):
        return pandas.DataFrame({
            "amount": [Decimal("9500"), Decimal("100"), Decimal("1"), Decimal("10"),
                       Decimal("5")],
            "currency": ["EUR", "DEM", "DEM", "USD", "DEM"],
            "booked": pandas.to_datetime(["2001-12-31", "2000-06-15", None, "2001-12-31",
                                          "1998-12-31"]),
            "rate": [None, None, None, 0.9, numpy.nan],
        })

    def test_new_frame_with_the_result_columns(self):
        frame = self.frame()
        before = frame.copy()
        out = self.lib.convert_frame(frame, amount="amount", from_="currency", to="ITL",
                                     date="booked", rate_from="rate")
        pandas.testing.assert_frame_equal(frame, before)  # the input is not changed
        self.assertEqual(list(out.columns),
                         list(frame.columns) + ["converted", "round_diff", "phase", "code"])
        # NaT gets a row code; the row before the dual period has no rates.
        self.assertEqual(list(out["code"]), [0, 0, 706, 0, 463])
        self.assertEqual(out["converted"][0], self.lib.convert("EUR", Decimal("9500"), "ITL",
                                                               "20011231"))
        self.assertEqual(str(out["converted"][1]), "99000")
        self.assertEqual(out["converted"][3], self.lib.convert(
            "USD", Decimal("10"), "ITL", "20011231", source_rate=0.9))
        self.assertIsNone(out["converted"][2])
        self.assertEqual(list(out["phase"].astype(object).where(out["phase"].notna(), None)),
                         [2, 2, None, 2, 1])

    def test_fixed_codes_and_dates_and_the_double_engine(self):
        frame = pandas.DataFrame({"eur": [9500.0, 1.005], "day": ["20011231", "20011231"]})
        exact = self.lib.convert_frame(frame, amount="eur", from_="EUR", to="DEM", date="day")
        double = self.lib.convert_frame(frame, amount="eur", from_="EUR", to="DEM", date="day",
                                        engine="double", prefix="double_")
        self.assertEqual(list(exact["converted"]), [Decimal("18580.39"), Decimal("1.97")])
        self.assertEqual(double["double_converted"][0], Decimal("18580.38"))
        self.assertIn("double_code", double.columns)
        with self.assertRaises(KeyError):
            self.lib.convert_frame(frame, amount="missing", from_="EUR", to="DEM", date="day")

    def test_time_zone_aware_dates_convert_on_their_wall_dates(self):
        frame = pandas.DataFrame({
            "amount": [Decimal("100")],
            "booked": pandas.to_datetime(["2001-12-31 23:30"]).tz_localize("Europe/Berlin"),
        })
        out = self.lib.convert_frame(frame, amount="amount", from_="DEM", to="EUR",
                                     date="booked")
        self.assertEqual(list(out["code"]), [0])
        self.assertEqual(out["converted"][0], Decimal("51.13"))


if __name__ == "__main__":
    unittest.main()
