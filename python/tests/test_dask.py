"""Ledgers converted on a local Dask cluster of single-threaded worker
processes, against `selvaran batch` on the same seeded ledger. These tests
need Dask: they fail, not skip, where it is missing (the install script
brings it)."""

import decimal
import json
import os
import random
import subprocess
import tempfile
import unittest

import pandas
from dask.distributed import Client, LocalCluster

import harness
import selvaran.dask

CODES = ["ATS", "BEF", "DEM", "ESP", "FIM", "FRF", "IEP", "ITL", "LUF", "NLG", "PTE", "GRD",
         "EUR"]
TIMEOUT = 120  # seconds for any one wait on the cluster


def seeded_ledger(path: str, rows: int, seed: int) -> None:
    """A ledger of the euro currencies with an id and a memo passed through,
    dates of 1998 to 2003 (some before and after the dual period of the
    bundled data's currencies), a few market-rate rows and failing rows."""
    rand = random.Random(seed)
    with open(path, "w", encoding="ascii", newline="") as out:
        out.write("id,memo,amount,from,to,date,rate_from\n")
        for i in range(rows):
            source, target = rand.choice(CODES), rand.choice(CODES)
            rate = ""
            if i % 17 == 0:
                source, rate = "USD", f"{rand.randint(80, 130) / 100}"
            amount = f"{rand.randint(-10**6, 10**9) / 100}"
            if i % 53 == 0:
                amount = "\"12,50\""
            date = f"{rand.randint(1998, 2003)}{rand.randint(1, 12):02d}{rand.randint(1, 28):02d}"
            out.write(f'{i},"memo {i}, with a comma",{amount},{source},{target},{date},{rate}\n')


def bulgarian_ledger(path: str, rows: int, seed: int) -> None:
    """A ledger as a Bulgarian spreadsheet exports it: ';', decimal commas
    with '.' grouping and accounting negatives, dates 31.12.2026 (some with
    a time of day), codes in either case with blanks; a few rows of another
    pair, which the payments rule does not cover, and malformed ones."""
    rand = random.Random(seed)
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("id;amount;from;to;date\n")
        for i in range(rows):
            cents = rand.randint(-10**7, 10**9)
            whole, fraction = divmod(abs(cents), 100)
            amount = f"{whole:,}".replace(",", ".") + f",{fraction:02d}"
            if cents < 0:
                amount = f"({amount})" if i % 2 else amount + "-"
            source, target = rand.choice([("BGN", "EUR")] * 9 + [("EUR", "BGN")])
            if i % 3 == 0:
                source = f" {source.lower()} "
            date = f"{rand.randint(1, 28)}.{rand.randint(1, 12):02d}.2026"
            if i % 5 == 0:
                date += " 00:00:00"
            if i % 41 == 0:
                amount = "1.23,4"  # a group not of three
            if i % 43 == 0:
                date = "31.02.2026"
            out.write(f"{i};{amount};{source};{target};{date}\n")


def batch(prefix: str, ledger: str, output: str, data: str, exact: bool, *options) -> dict:
    summary = output + ".json"
    args = [os.path.join(prefix, "bin", "selvaran"), "batch", ledger, output, "--data", data,
            "--summary", summary, "--jobs", "2", *options]
    # The tool converts on the exact engine unless told --double.
    args.append("--exact" if exact else "--double")
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          timeout=TIMEOUT, check=False)
    if done.returncode not in (0, 1):  # 1: some rows failed, as they should
        raise AssertionError(done.stderr.decode())
    with open(summary, encoding="utf-8") as f:
        return json.load(f)


def decimals(column, decimal_character="."):
    return [None if v == "" else decimal.Decimal(v.replace(decimal_character, "."))
            for v in column]


def optional_decimal(text):
    return None if text is None else decimal.Decimal(text)


def batch_pairs(summary: dict) -> dict:
    return {(p["from"], p["to"]): (p["rows"], decimal.Decimal(p["amount"]),
                                   decimal.Decimal(p["converted"]),
                                   decimal.Decimal(p["round_diff"]),
                                   optional_decimal(p["converted_at_once"]),
                                   optional_decimal(p["rounding_difference"]))
            for p in summary["pairs"]}


class DaskLedgerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory()
        cls.cluster = LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                   host="127.0.0.1", dashboard_address=None,
                                   local_directory=cls.directory.name, timeout=TIMEOUT)
        cls.client = Client(cls.cluster, timeout=TIMEOUT)
        cls.data = os.path.join(harness.prefix(), "share", "selvaran", "MIRVA.DAT")
        cls.ledger = os.path.join(cls.directory.name, "ledger.csv")
        seeded_ledger(cls.ledger, 6000, seed=20011231)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        cls.directory.cleanup()

    def check_against_batch(self, engine: str):
        out = os.path.join(self.directory.name, f"dask-{engine}")
        result = selvaran.dask.convert_ledger(self.ledger, out, steering_file=self.data,
                                              client=self.client, engine=engine,
                                              blocksize=64 * 1024, timeout=TIMEOUT)
        self.assertGreater(len(result.files), 3)  # several partitions, several workers
        batch_out = os.path.join(self.directory.name, f"batch-{engine}.csv")
        summary = batch(harness.prefix(), self.ledger, batch_out, self.data, engine == "exact")

        ours = pandas.concat([pandas.read_csv(f, dtype=str, keep_default_na=False)
                              for f in result.files], ignore_index=True)
        theirs = pandas.read_csv(batch_out, dtype=str, keep_default_na=False)
        self.assertEqual(list(ours.columns), list(theirs.columns))
        for name in ["id", "memo", "amount", "from", "to", "date", "rate_from", "phase",
                     "code"]:
            self.assertEqual(list(ours[name]), list(theirs[name]), name)
        for name in ["converted", "round_diff"]:
            self.assertEqual(decimals(ours[name]), decimals(theirs[name]), name)

        self.assertEqual(result.rows_read, summary["rows_read"])
        self.assertEqual(result.rows_converted, summary["rows_converted"])
        self.assertEqual(result.failures, {f["code"]: f["rows"] for f in summary["failures"]})
        self.assertEqual(len(result.failures), 2)  # the market-rate and the amount failures
        want = batch_pairs(summary)
        # Pairs at fixed rates have the figures of their sum converted at once.
        self.assertIsNotNone(want[("DEM", "EUR")][4])
        self.assertEqual({pair: tuple(t) for pair, t in result.pairs.items()}, want)

    def test_exact_engine_equals_batch_exact(self):
        self.check_against_batch("exact")

    def test_double_engine_equals_batch(self):
        self.check_against_batch("double")

    def test_spreadsheet_forms_and_the_payments_rule_equal_batch(self):
        ledger = os.path.join(self.directory.name, "bulgarian.csv")
        bulgarian_ledger(ledger, 3000, seed=20260101)
        options = {"delimiter": ";", "decimal": ",", "thousands": ".",
                   "date_format": "%d.%m.%Y", "rounding": "bg-payments"}
        out = os.path.join(self.directory.name, "dask-bulgarian")
        result = selvaran.dask.convert_ledger(ledger, out, steering_file=self.data,
                                              client=self.client, blocksize=32 * 1024,
                                              timeout=TIMEOUT, **options)
        self.assertGreater(len(result.files), 2)
        batch_out = os.path.join(self.directory.name, "batch-bulgarian.csv")
        summary = batch(harness.prefix(), ledger, batch_out, self.data, True, "--delimiter", ";",
                        "--decimal", ",", "--thousands", ".", "--date-format", "%d.%m.%Y",
                        "--rounding", "bg-payments")
        ours = pandas.concat([pandas.read_csv(f, dtype=str, keep_default_na=False, sep=";")
                              for f in result.files], ignore_index=True)
        theirs = pandas.read_csv(batch_out, dtype=str, keep_default_na=False, sep=";")
        self.assertEqual(list(ours.columns), list(theirs.columns))
        for name in ["id", "amount", "from", "to", "date", "phase", "code"]:
            self.assertEqual(list(ours[name]), list(theirs[name]), name)
        for name in ["converted", "round_diff"]:
            self.assertEqual(decimals(ours[name], ","), decimals(theirs[name], ","), name)
        self.assertEqual(result.failures, {f["code"]: f["rows"] for f in summary["failures"]})
        self.assertEqual(set(result.failures), {701, 706, 709})
        self.assertEqual({pair: tuple(t) for pair, t in result.pairs.items()},
                         batch_pairs(summary))
        self.assertIsNotNone(result.pairs[("BGN", "EUR")].rounding_difference)

    def test_fixed_codes_and_a_dask_frame(self):
        import dask.dataframe

        frame = pandas.DataFrame({"eur": ["9500", "1.005", "x"], "day": ["20011231"] * 3})
        out = os.path.join(self.directory.name, "fixed")
        result = selvaran.dask.convert_ledger(
            dask.dataframe.from_pandas(frame, npartitions=2), out, steering_file=self.data,
            client=self.client, amount="eur", from_="EUR", to="DEM", date="day",
            timeout=TIMEOUT)
        converted = pandas.concat([pandas.read_csv(f, dtype=str, keep_default_na=False)
                                   for f in result.files], ignore_index=True)
        self.assertEqual(list(converted["converted"]), ["18580.39", "1.97", ""])
        self.assertEqual(list(converted["code"]), ["0", "0", "701"])
        self.assertEqual(result.pairs[("EUR", "DEM")].converted, decimal.Decimal("18582.36"))


if __name__ == "__main__":
    unittest.main()
