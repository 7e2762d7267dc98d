"""The ledger forms brought to the handle's plain texts by the batch run's
rules, each case beside what `selvaran batch` reads from it."""

import unittest

from selvaran import _ledger_forms as forms

NOT = forms.NOT_A_NUMBER


class NumberTextTest(unittest.TestCase):
    def test_cases(self):
        # text, decimal, thousands, plain text
        cases = [
            ("1234.56", ".", "", "1234.56"),
            ("  -12.5\t", ".", "", "-12.5"),
            ("", ".", "", ""),
            ("   ", ".", "", ""),
            ("1.234,56", ",", ".", "1234.56"),
            ("1.234.567", ",", ".", "1234567"),
            ("1234,56", ",", ".", "1234.56"),  # grouping is not required
            ("1.234,56-", ",", ".", "-1234.56"),
            ("(12,50)", ",", "", "-12.50"),
            ("( 12,50 )", ",", "", "-12.50"),
            ("1 234,5", ",", " ", "1234.5"),
            ("1'234.5", ".", "'", "1234.5"),
            (",5", ",", "", "0.5"),
            ("1e3", ".", "", "1e3"),
            ("+7", ".", "", "7"),
            # Refused: a separator the form does not declare, a group not
            # of three, two signs, no digit, a text longer than 64.
            ("1.234", ",", "", NOT),
            ("1,5", ".", "", NOT),
            ("12.34,5", ",", ".", NOT),
            ("1234.567,5", ",", ".", NOT),
            ("-(5)", ".", "", NOT),
            ("-5-", ".", "", NOT),
            (".", ".", "", NOT),
            ("x", ".", "", NOT),
            ("1" * 65, ".", "", NOT),
        ]
        for text, decimal, thousands, want in cases:
            with self.subTest(text=text, decimal=decimal, thousands=thousands):
                self.assertEqual(forms.number_text(text, decimal, thousands), want)


class DateTextTest(unittest.TestCase):
    def test_cases(self):
        # text, format, YYYYMMDD ("" today)
        cases = [
            ("20011231", "%Y%m%d", "20011231"),
            ("", "%d.%m.%Y", ""),
            ("00000000", "%Y%m%d", "00000000"),
            ("31.12.2025", "%d.%m.%Y", "20251231"),
            ("1.2.2025", "%d.%m.%Y", "20250201"),
            ("31.12.2025 00:00:00", "%d.%m.%Y", "20251231"),
            ("2025-12-31T10:15", "%Y-%m-%d", "20251231"),
            ("31/12/2025", "%d/%m/%Y", "20251231"),
            ("2025%12%31", "%Y%%%m%%%d", "20251231"),
            # Refused: another form, a time that is none, the keys of today
            # under another format; the calendar is the handle's to check.
            ("2025-12-31", "%d.%m.%Y", forms.NOT_A_DATE),
            ("31.12.2025 noon", "%d.%m.%Y", forms.NOT_A_DATE),
            ("2001123", "%Y%m%d", forms.NOT_A_DATE),
            ("00.00.0000", "%d.%m.%Y", forms.NOT_A_DATE),
            ("31.02.2025", "%d.%m.%Y", "20250231"),
        ]
        for text, date_format, want in cases:
            with self.subTest(text=text, date_format=date_format):
                self.assertEqual(forms.date_text(text, date_format), want)

    def test_formats_and_forms_that_are_refused(self):
        for date_format in ["%Y%m", "%Y%m%d%d", "%Y%m%d%H", "%Y%m%d%"]:
            with self.subTest(date_format=date_format):
                with self.assertRaises(ValueError):
                    forms.check_date_format(date_format)
        forms.check_date_format("%d.%m.%Y")
        for delimiter, decimal, thousands in [(",", ",", ""), (";", ",", ","), (";", ".", ";"),
                                              (";", ":", "")]:
            with self.subTest(delimiter=delimiter, decimal=decimal, thousands=thousands):
                with self.assertRaises(ValueError):
                    forms.check_forms(delimiter, decimal, thousands)
        forms.check_forms(";", ",", ".")


if __name__ == "__main__":
    unittest.main()
