"""Ledgers converted on a Dask cluster, partition by partition through the
handle library's array call.

    >>> from dask.distributed import Client
    >>> import selvaran.dask
    >>> client = Client("tcp://scheduler:8786")      # or a LocalCluster
    >>> result = selvaran.dask.convert_ledger(
    ...     "/shared/ledger-*.csv", "/shared/converted",
    ...     steering_file="/shared/MIRVA.DAT", client=client)
    >>> result.rows_read, result.pairs[("DEM", "EUR")].converted

Every column is read as text (no amount passes through a float), each
partition is converted by a worker on a handle of its own, opened on the
steering-data file given (a path every worker sees), and written as one CSV
file part-NNNNN.csv of the output folder: the partition's columns as they
were, then converted, round_diff (plain decimals), phase and code, as
`selvaran batch` writes them. The result holds the control totals over the
whole ledger, as `selvaran batch` reports them: rows read, converted, failed
by code, and per currency pair of the converted rows the exact sums of the
input amounts, of the converted amounts and of the cut-off parts, and over
its rows at fixed rates the sum of the input amounts converted at once by
the same rules (converted_at_once) and the sum of their lines less that
(rounding_difference), as `selvaran batch --summary` gives them.

Ledgers as spreadsheets export them are read with the options of
`selvaran batch`: delimiter, decimal and thousands, date_format, rounding.
The handle library reads plain decimals and dates YYYYMMDD only, so the
fields are brought to those first by the batch run's rules
(selvaran._ledger_forms); the converted columns are written with the
ledger's decimal character.
"""

import decimal
import decimal as decimal_module  # convert_ledger's argument decimal hides the module
import os
from typing import Dict, NamedTuple, Optional, Tuple

import dask
import dask.dataframe

from . import _columns
from . import _ledger_forms as forms
from ._library import Library, _engine_number

ADDED_COLUMNS = ["converted", "round_diff", "phase", "code"]

# The exact sums of a ledger's amounts: far more digits than any ledger's.
_SUM_CONTEXT = decimal.Context(prec=400, traps=[decimal.Inexact, decimal.InvalidOperation])


class PairTotals(NamedTuple):
    rows: int
    amount: decimal.Decimal
    converted: decimal.Decimal
    round_diff: decimal.Decimal
    # None for a pair without rows at fixed rates, or a sum beyond the
    # exact engine's 28 digits.
    converted_at_once: Optional[decimal.Decimal] = None
    rounding_difference: Optional[decimal.Decimal] = None


class LedgerResult(NamedTuple):
    rows_read: int
    rows_converted: int
    failures: Dict[int, int]  # rows by code
    pairs: Dict[Tuple[str, str], PairTotals]
    files: list  # the CSV files written, in ledger order


# Each worker process keeps one Library per steering-data file.
_libraries: Dict[Tuple[str, Optional[str]], Library] = {}


def _library(steering_file: str, project: Optional[str]) -> Library:
    key = (steering_file, project)
    if key not in _libraries:
        _libraries[key] = Library(data=steering_file, project=project)
    return _libraries[key]


def _plain(digits: bytes, scale: int) -> str:
    """A digit text and its scale as the plain decimal the batch run writes:
    5113 and 2 as 51.13, -0 and 2 as -0.00, 0 and 10 as 0.0000000000."""
    text = digits.decode("ascii")
    if scale == 0 or not text:
        return text
    negative = text[0] == "-"
    magnitude = text[1:] if negative else text
    if len(magnitude) <= scale:
        magnitude = "0" * (scale + 1 - len(magnitude)) + magnitude
    plain = magnitude[:-scale] + "." + magnitude[-scale:]
    return "-" + plain if negative else plain


def _value(sums: Dict[int, int]) -> decimal.Decimal:
    """The exact value of integer sums by scale."""
    with decimal.localcontext(_SUM_CONTEXT):
        return sum((decimal.Decimal(f"{n}E-{scale}") for scale, n in sums.items()),
                   decimal.Decimal(0))


def _normalised(values, rows: int, normalise):
    """A column (or one value for every row) through normalise, as a list."""
    if values is None:
        return None
    if isinstance(values, str):
        return [normalise(values)] * rows
    return [normalise(v) for v in values]


def _convert_partition(frame, number: int, output: str, steering_file: str,
                       project: Optional[str], engine: str, columns: dict, form: dict):
    """Converts one partition, writes its file, returns its totals."""
    lib = _library(steering_file, project)
    rows = len(frame)

    def column(name: str, fixed_allowed: bool, optional: bool = False):
        value = columns[name]
        if value is None:
            return None
        if value in frame.columns:
            return frame[value].to_numpy()
        if optional:
            return None
        if not fixed_allowed:
            raise KeyError(f"the ledger has no column {value!r}")
        return value

    def plain_number(value):
        return forms.number_text(value, form["decimal"], form["thousands"])

    amounts = _normalised(column("amount", False), rows, plain_number)
    sources = _normalised(column("from_", True), rows, forms.currency_code)
    targets = _normalised(column("to", True), rows, forms.currency_code)
    dates = _normalised(column("date", True, optional=columns["date"] == "date"), rows,
                        lambda v: forms.date_text(v, form["date_format"]))
    if dates is None:
        dates = [""] * rows  # no date column: today, as the batch run does
    rates = [_normalised(column(name, False, optional=True), rows, plain_number)
             for name in ("rate_from", "rate_to")]
    converted, cut, phase, code = [], [], [], []
    for block in lib._blocks(lib._raw_call, sources, amounts, targets, dates, rates[0],
                             rates[1], engine, form["rounding"]):
        converted.extend(map(_plain, block.amount_digits, block.amount_scale))
        cut.extend(map(_plain, block.cut_digits, block.cut_scale))
        phase.extend(chr(p) if p else "" for p in block.phase)
        code.extend(block.code)
    fixed = _fixed_rate_rows(lib, sources, targets, dates, code)

    out = frame.copy()
    out["converted"] = [_written(t, form["decimal"]) for t in converted]
    out["round_diff"] = [_written(t, form["decimal"]) for t in cut]
    out["phase"] = phase
    out["code"] = code
    path = os.path.join(output, f"part-{number:05d}.csv")
    out.to_csv(path, index=False, sep=form["delimiter"])

    # Totals of the converted rows: the amounts as Decimals, the results as
    # integer sums of their digits by scale; beside them the same of the
    # rows at fixed rates, with the date of the first of them.
    failures: Dict[int, int] = {}
    pairs: Dict[Tuple[str, str], list] = {}
    with decimal.localcontext(_SUM_CONTEXT):
        for i, row_code in enumerate(code):
            if row_code != 0:
                failures[row_code] = failures.get(row_code, 0) + 1
                continue
            totals = pairs.get((sources[i], targets[i]))
            if totals is None:
                totals = pairs[(sources[i], targets[i])] = [
                    0, decimal.Decimal(0), {}, {}, 0, decimal.Decimal(0), {}, None]
            totals[0] += 1
            amount = decimal.Decimal(amounts[i])
            totals[1] += amount
            _add(totals[2], converted[i])
            _add(totals[3], cut[i])
            if fixed[i]:
                totals[4] += 1
                totals[5] += amount
                _add(totals[6], converted[i])
                if totals[7] is None:
                    totals[7] = dates[i]
    return rows, failures, {
        pair: [t[0], t[1], _value(t[2]), _value(t[3]), t[4], t[5], _value(t[6]), t[7]]
        for pair, t in pairs.items()}, path


def _add(sums: Dict[int, int], text: str) -> None:
    whole, _, fraction = text.partition(".")
    sums[len(fraction)] = sums.get(len(fraction), 0) + int(whole + fraction)


def _written(plain: str, decimal_character: str) -> str:
    return plain.replace(".", decimal_character) if decimal_character != "." else plain


def _fixed_rate_rows(lib: Library, sources, targets, dates, code) -> list:
    """Whether each converted row went by fixed rates only: its pair and date
    convert without any market rate (one probe per distinct pair and date)."""
    triples = sorted({(sources[i], targets[i], dates[i]) for i, c in enumerate(code) if c == 0})
    probes = {}
    if triples:
        source, target, date = (list(t) for t in zip(*triples))
        found = lib._blocks(lib._raw_call, source, ["1"] * len(triples), target, date, None, None,
                            "exact")
        probe_codes = [c for block in found for c in block.code]
        probes = {t: c == 0 for t, c in zip(triples, probe_codes)}
    return [c == 0 and probes[(sources[i], targets[i], dates[i])] for i, c in enumerate(code)]


def _settle(pairs: dict, steering_file: str, project: Optional[str], rounding: str) -> dict:
    """converted_at_once and rounding_difference of each pair with rows at
    fixed rates: their summed input amount converted once on the exact
    engine by the run's rounding rule, at the date of the first of them."""
    lib = _library(steering_file, project)
    settled = {}
    number = _engine_number("exact", rounding)
    with decimal.localcontext(_SUM_CONTEXT):
        for pair, t in pairs.items():
            rows, amount, converted, date = t[4], t[5], t[6], t[7]
            if rows == 0:
                continue
            block = lib._raw_call(number, 1, [
                _columns.texts([pair[0].encode("ascii")]),
                _columns.texts([pair[1].encode("ascii")]),
                _columns.texts([format(amount, "f").encode("ascii")]),
                _columns.texts([date.encode("ascii")]), _columns.absent(), _columns.absent()])
            if block.code[0] != 0:
                continue  # beyond the exact range: no figure, as the batch run
            at_once = decimal.Decimal(_plain(block.amount_digits[0], block.amount_scale[0]))
            settled[pair] = (at_once, converted - at_once)
    return settled


def _run(tasks, client, timeout):
    if client is None:
        return dask.compute(*tasks)
    futures = client.compute(tasks)
    if timeout is None:
        return client.gather(futures, errors="raise")
    return [f.result(timeout=timeout) for f in futures]


def convert_ledger(ledger, output: str, *, steering_file: str, client=None,
                   engine: str = "exact", project: Optional[str] = None,
                   amount: str = "amount", from_: str = "from", to: str = "to",
                   date: str = "date", rate_from: str = "rate_from", rate_to: str = "rate_to",
                   rounding: str = "half-away", delimiter: str = ",", decimal: str = ".",
                   thousands: str = "", date_format: str = forms.DEFAULT_DATE_FORMAT,
                   blocksize="64MB", timeout: Optional[float] = None) -> LedgerResult:
    """Converts a CSV ledger (a path or glob, or a Dask DataFrame of text
    columns) into CSV partitions in the folder output, and returns the
    control totals over the whole ledger.

    amount, from_, to, date, rate_from, rate_to name the columns as
    `selvaran batch` takes them (--amount-column and the like); from_, to and
    date may instead be one value for every row (--from, --to, --date) when
    the ledger has no column of that name. Without a date column the rows
    are booked today; without rate columns there are no market rates.
    engine: "exact" (the default, as `selvaran batch`) or "double"
    (as `selvaran batch --double`). rounding: "half-away" or, on the exact
    engine, "bg-payments" (rows of another pair than BGN to EUR get 709).
    delimiter (one character; not detected here), decimal ("." or ","),
    thousands (a separator in groups of three, "" for none) and
    date_format (%Y, %m, %d and literal characters, for the date column
    and a fixed date) as --delimiter, --decimal, --thousands and
    --date-format. steering_file: a path every worker can read;
    each worker opens its own handle on it. client: the Dask client to run
    on (None: the current one, or dask's default scheduler). timeout:
    seconds to wait for the result.
    """
    decimal_character = decimal
    forms.check_forms(delimiter, decimal_character, thousands)
    forms.check_date_format(date_format)
    _engine_number(engine, rounding)  # refuses a rule the engine has not
    if isinstance(ledger, dask.dataframe.DataFrame):
        frame = ledger
    else:
        frame = dask.dataframe.read_csv(ledger, dtype=str, keep_default_na=False,
                                        na_filter=False, blocksize=blocksize, sep=delimiter)
    form = {"rounding": rounding, "delimiter": delimiter, "decimal": decimal_character,
            "thousands": thousands, "date_format": date_format}
    os.makedirs(output, exist_ok=True)
    columns = {"amount": amount, "from_": from_, "to": to, "date": date,
               "rate_from": rate_from, "rate_to": rate_to}
    steering_file = os.path.abspath(os.fsdecode(steering_file))
    tasks = [dask.delayed(_convert_partition)(part, number, os.path.abspath(output),
                                              steering_file, project, engine, columns, form)
             for number, part in enumerate(frame.to_delayed())]
    parts = _run(tasks, client, timeout)

    rows_read = 0
    failures: Dict[int, int] = {}
    sums: Dict[Tuple[str, str], list] = {}
    files = []
    with decimal_module.localcontext(_SUM_CONTEXT):
        for rows, part_failures, part_pairs, path in parts:
            rows_read += rows
            files.append(path)
            for code, n in part_failures.items():
                failures[code] = failures.get(code, 0) + n
            for pair, totals in part_pairs.items():
                mine = sums.get(pair)
                if mine is None:
                    sums[pair] = list(totals)
                    continue
                for k in range(7):
                    mine[k] += totals[k]
                if mine[7] is None:  # the first fixed-rate row in ledger order
                    mine[7] = totals[7]
    settled = _run([dask.delayed(_settle)(sums, steering_file, project, rounding)], client,
                   timeout)[0]
    pairs = {pair: PairTotals(*totals[:4], *settled.get(pair, (None, None)))
             for pair, totals in sorted(sums.items())}
    return LedgerResult(rows_read, rows_read - sum(failures.values()), dict(sorted(
        failures.items())), pairs, files)
