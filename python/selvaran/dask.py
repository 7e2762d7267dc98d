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
input amounts, of the converted amounts and of the cut-off parts.
"""

import decimal
import os
from typing import Dict, NamedTuple, Optional, Tuple

import dask
import dask.dataframe

from ._library import Library

ADDED_COLUMNS = ["converted", "round_diff", "phase", "code"]

# The exact sums of a ledger's amounts: far more digits than any ledger's.
_SUM_CONTEXT = decimal.Context(prec=400, traps=[decimal.Inexact, decimal.InvalidOperation])


class PairTotals(NamedTuple):
    rows: int
    amount: decimal.Decimal
    converted: decimal.Decimal
    round_diff: decimal.Decimal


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


def _convert_partition(frame, number: int, output: str, steering_file: str,
                       project: Optional[str], engine: str, columns: dict):
    """Converts one partition, writes its file, returns its totals."""
    lib = _library(steering_file, project)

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

    amounts = column("amount", False)
    sources = column("from_", True)
    targets = column("to", True)
    dates = column("date", True, optional=columns["date"] == "date")
    if dates is None:
        dates = ""  # no date column: today, as the batch run does
    converted, cut, phase, code = [], [], [], []
    for block in lib._blocks(lib._raw_call, sources, amounts, targets, dates,
                             column("rate_from", False, optional=True),
                             column("rate_to", False, optional=True), engine):
        converted.extend(map(_plain, block.amount_digits, block.amount_scale))
        cut.extend(map(_plain, block.cut_digits, block.cut_scale))
        phase.extend(chr(p) if p else "" for p in block.phase)
        code.extend(block.code)
    out = frame.copy()
    out["converted"] = converted
    out["round_diff"] = cut
    out["phase"] = phase
    out["code"] = code
    path = os.path.join(output, f"part-{number:05d}.csv")
    out.to_csv(path, index=False)

    # Totals of the converted rows: the amounts as Decimals, the results as
    # integer sums of their digits by scale.
    failures: Dict[int, int] = {}
    pairs: Dict[Tuple[str, str], list] = {}
    source_list = _as_list(sources, len(frame))
    target_list = _as_list(targets, len(frame))
    amount_list = list(amounts)
    with decimal.localcontext(_SUM_CONTEXT):
        for i, row_code in enumerate(code):
            if row_code != 0:
                failures[row_code] = failures.get(row_code, 0) + 1
                continue
            totals = pairs.get((source_list[i], target_list[i]))
            if totals is None:
                totals = pairs[(source_list[i], target_list[i])] = [0, decimal.Decimal(0), {}, {}]
            totals[0] += 1
            totals[1] += decimal.Decimal(amount_list[i])
            for sums, text in ((totals[2], converted[i]), (totals[3], cut[i])):
                whole, _, fraction = text.partition(".")
                sums[len(fraction)] = sums.get(len(fraction), 0) + int(whole + fraction)
    return len(frame), failures, {
        pair: [t[0], t[1], _value(t[2]), _value(t[3])] for pair, t in pairs.items()}, path


def _as_list(values, rows: int) -> list:
    if isinstance(values, str):
        return [values] * rows
    return list(values)


def convert_ledger(ledger, output: str, *, steering_file: str, client=None,
                   engine: str = "exact", project: Optional[str] = None,
                   amount: str = "amount", from_: str = "from", to: str = "to",
                   date: str = "date", rate_from: str = "rate_from", rate_to: str = "rate_to",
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
    (as `selvaran batch --double`). steering_file: a path every worker can read;
    each worker opens its own handle on it. client: the Dask client to run
    on (None: the current one, or dask's default scheduler). timeout:
    seconds to wait for the result.
    """
    if isinstance(ledger, dask.dataframe.DataFrame):
        frame = ledger
    else:
        frame = dask.dataframe.read_csv(ledger, dtype=str, keep_default_na=False,
                                        na_filter=False, blocksize=blocksize)
    os.makedirs(output, exist_ok=True)
    columns = {"amount": amount, "from_": from_, "to": to, "date": date,
               "rate_from": rate_from, "rate_to": rate_to}
    steering_file = os.path.abspath(os.fsdecode(steering_file))
    tasks = [dask.delayed(_convert_partition)(part, number, os.path.abspath(output),
                                              steering_file, project, engine, columns)
             for number, part in enumerate(frame.to_delayed())]
    if client is not None:
        parts = client.gather(client.compute(tasks), errors="raise") if timeout is None else \
            [f.result(timeout=timeout) for f in client.compute(tasks)]
    else:
        parts = dask.compute(*tasks)

    rows_read = 0
    failures: Dict[int, int] = {}
    sums: Dict[Tuple[str, str], list] = {}
    files = []
    with decimal.localcontext(_SUM_CONTEXT):
        for rows, part_failures, part_pairs, path in parts:
            rows_read += rows
            files.append(path)
            for code, n in part_failures.items():
                failures[code] = failures.get(code, 0) + n
            for pair, totals in part_pairs.items():
                mine = sums.setdefault(pair, [0, decimal.Decimal(0), decimal.Decimal(0),
                                              decimal.Decimal(0)])
                for k in range(4):
                    mine[k] += totals[k]
    pairs = {pair: PairTotals(*totals) for pair, totals in sorted(sums.items())}
    return LedgerResult(rows_read, rows_read - sum(failures.values()), dict(sorted(
        failures.items())), pairs, files)
