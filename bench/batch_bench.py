#!/usr/bin/env python3
"""Throughput of `selvaran batch` on a seeded ledger, beside its yardsticks.

Generates (once per seed and size) a ledger of ROWS rows: amounts from 0.01
to 10^7, the 21 national currencies and the euro in all directions, booking
dates from 1999 to 2026, each on or after the accession of both currencies,
so that every row converts on the fixed rates. Then converts it with

  - the tool at each --jobs count,
  - the minimal converter (bench/batch_minimal_converter.cpp),
  - Python's decimal module (the same rules, exact, in this script),

and prints rows per second and the ratios. The ledger and the outputs stay
in WORKDIR, outside the repository.

Run (after building the bench preset, which also builds the tool and its
bundled MIRVA.DAT):
  cmake --preset bench && cmake --build --preset bench
  bench/batch_bench.py --build build-bench
"""

import argparse
import csv
import datetime
import decimal
import os
import random
import subprocess
import sys
import time
import tomllib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def load_rates():
    """Code -> (rate, decimals, accession date) from the bundled TOML source."""
    with open(os.path.join(SOURCE, "data", "euro.toml"), "rb") as f:
        record = tomllib.load(f)["record"][0]
    return {r["Iso_Code"]: (r["Kurs"], r["Anzahl_NKS"], r["Beitritts_Datum"])
            for r in record["rate"]}


def generate(path, rows, seed, rates):
    random.seed(seed)
    codes = ["EUR"] + sorted(rates)
    first = datetime.date(1999, 1, 1)
    last = datetime.date(2026, 12, 31)
    with open(path, "w", newline="") as f:
        f.write("id,amount,from,to,date\n")
        for i in range(rows):
            src = random.choice(codes)
            dst = random.choice(codes)
            start = max([first] + [rates[c][2] for c in (src, dst) if c != "EUR"])
            day = start + datetime.timedelta(days=random.randrange((last - start).days + 1))
            # Log-uniform from 0.01 to 10^7, in cents.
            cents = max(1, round(10 ** random.uniform(0, 9)))
            f.write(f"{i},{cents // 100}.{cents % 100:02d},{src},{dst},{day:%Y%m%d}\n")


def timed(command, stdin_path=None, stdout_path=None, env=None):
    stdin = open(stdin_path, "rb") if stdin_path else None
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    start = time.perf_counter()
    result = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, env=env)
    seconds = time.perf_counter() - start
    if stdin:
        stdin.close()
    if stdout is not subprocess.DEVNULL:
        stdout.close()
    if result.returncode not in (0, 1):
        sys.exit(f"{command[0]} failed ({result.returncode}): {result.stderr.decode()[-2000:]}")
    return seconds, result.stderr.decode()


def python_decimal(ledger, output, rates):
    """The conversion rules in decimal arithmetic: through the euro, the
    euro amount rounded to three decimals between two national currencies,
    the result to the target's minor unit, halves away from zero."""
    D = decimal.Decimal
    decimal.getcontext().prec = 40
    half_up = decimal.ROUND_HALF_UP
    table = {c: (D(r), D(1).scaleb(-n)) for c, (r, n, _) in rates.items()}
    cent = D("0.01")
    milli = D("0.001")
    rows = 0
    start = time.perf_counter()
    with open(ledger, newline="") as f, open(output, "w", newline="") as out:
        reader = csv.reader(f)
        writer = csv.writer(out, lineterminator="\n")
        header = next(reader)
        writer.writerow(header + ["converted"])
        a, s, t = header.index("amount"), header.index("from"), header.index("to")
        for row in reader:
            amount = D(row[a])
            src, dst = row[s], row[t]
            if src != "EUR":
                amount = amount / table[src][0]
                if dst != "EUR":
                    amount = amount.quantize(milli, half_up)
            unit = cent
            if dst != "EUR":
                amount = amount * table[dst][0]
                unit = table[dst][1]
            writer.writerow(row + [str(amount.quantize(unit, half_up))])
            rows += 1
    return time.perf_counter() - start, rows


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(SOURCE, "build-bench"),
                        help="binary directory with selvaran, MIRVA.DAT and bench/")
    parser.add_argument("--rows", type=int, default=5_000_000)
    parser.add_argument("--seed", type=int, default=2002)
    parser.add_argument("--jobs", default="1,2,4,8", help="comma-separated --jobs counts")
    parser.add_argument("--workdir", help="where the ledger and outputs go (default BUILD/bench)")
    parser.add_argument("--repeat", type=int, default=3,
                        help="runs of each program; the fastest counts (the machine is shared)")
    parser.add_argument("--skip-python", action="store_true")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    tool = os.path.join(build, "selvaran")
    minimal = os.path.join(build, "bench", "batch_minimal_converter")
    data = os.path.join(build, "MIRVA.DAT")
    workdir = args.workdir or os.path.join(build, "bench")
    os.makedirs(workdir, exist_ok=True)
    for path in (tool, minimal, data):
        if not os.path.exists(path):
            sys.exit(f"missing {path}: build the bench preset first")

    rates = load_rates()
    ledger = os.path.join(workdir, f"ledger-{args.rows}-{args.seed}.csv")
    if not os.path.exists(ledger):
        print(f"generating {ledger} ...", flush=True)
        generate(ledger + ".tmp", args.rows, args.seed, rates)
        os.replace(ledger + ".tmp", ledger)
    size = os.path.getsize(ledger)
    print(f"ledger: {args.rows} rows, {size / 1e6:.0f} MB, seed {args.seed}; "
          f"machine: {os.cpu_count()} CPUs reported, "
          f"{len(os.sched_getaffinity(0))} usable by this process")

    def rate(seconds):
        return args.rows / seconds

    results = {}
    out = os.path.join(workdir, "out.csv")
    jobs_counts = [int(j) for j in args.jobs.split(",")]
    # To standard output like the others: a named output file is also
    # synced to disk before it takes its name, which costs more than the
    # conversion measured here. Rounds alternate the programs, so that a
    # busy moment of the machine does not fall on one of them only.
    best = {}
    first_line = {}
    for _ in range(args.repeat):
        seconds, _ = timed([minimal], stdin_path=ledger, stdout_path=out)
        best["minimal"] = min(best.get("minimal", seconds), seconds)
        for jobs in jobs_counts:
            seconds, stderr = timed([tool, "batch", "--data", data, "--jobs", str(jobs), ledger],
                                    stdout_path=out)
            best[jobs] = min(best.get(jobs, seconds), seconds)
            first_line[jobs] = stderr.splitlines()[0] if stderr else ""
    results["minimal"] = rate(best["minimal"])
    print(f"minimal converter      {results['minimal']:12,.0f} rows/s  ({best['minimal']:.2f} s)")
    for jobs in jobs_counts:
        results[jobs] = rate(best[jobs])
        print(f"selvaran batch -j {jobs:<3}  {results[jobs]:12,.0f} rows/s  ({best[jobs]:.2f} s)  "
              f"{first_line[jobs]}", flush=True)
    # The same rows in date order: with each date loaded once, the order
    # should not matter.
    ordered = ledger.replace(".csv", "-by-date.csv")
    if not os.path.exists(ordered):
        subprocess.run(f"(head -n 1 '{ledger}'; tail -n +2 '{ledger}' | LC_ALL=C sort -s -t, -k5,5)"
                       f" > '{ordered}.tmp'", shell=True, check=True)
        os.replace(ordered + ".tmp", ordered)
    seconds = min(timed([tool, "batch", "--data", data, "--jobs", "1", ordered],
                        stdout_path=out)[0] for _ in range(args.repeat))
    results["ordered"] = rate(seconds)
    print(f"  same rows by date -j 1 {results['ordered']:12,.0f} rows/s  ({seconds:.2f} s)")
    if not args.skip_python:
        seconds, rows = python_decimal(ledger, out, rates)
        results["python"] = rate(seconds)
        print(f"python decimal         {rate(seconds):12,.0f} rows/s  ({seconds:.2f} s)", flush=True)

    jobs = [k for k in results if isinstance(k, int)]
    print("\nratios:")
    if 1 in results:
        print(f"  tool 1 job / minimal converter  {results[1] / results['minimal']:.2f}")
        print(f"  date order / random order       {results['ordered'] / results[1]:.2f}")
        for j in jobs:
            if j != 1:
                print(f"  speed-up at {j} jobs              {results[j] / results[1]:.2f}")
        if "python" in results:
            print(f"  tool 1 job / python decimal     {results[1] / results['python']:.1f}")
            print(f"  minimal / python decimal        {results['minimal'] / results['python']:.1f}")


if __name__ == "__main__":
    main()
