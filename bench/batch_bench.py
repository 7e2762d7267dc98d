#!/usr/bin/env python3
"""Throughput of `selvaran batch` beside the yardstick converter.

Generates (once per seed and size) a ledger of ROWS rows with the columns
amount,from,to,date: amounts from 0.01 to 10^7, the 21 national currencies
and the euro in all directions, booking dates from 1999 to 2026, each on or
after the accession of both currencies, so that every row converts on the
fixed rates. Then converts it, in rounds that alternate the programs so
that a busy moment of the shared machine does not fall on one of them only,

  - with the yardstick (limit_converter, built by bench/CMakeLists.txt from
    the shared yardstick folder when it is there), doubles and exact,
  - with the tool at each --jobs count, on each of its two engines,

every output written to a file. The fastest round of each counts. It
prints (and writes to the report file) rows per second, the CPU time and
peak memory of each best run, how many cores the rest of the machine kept
busy meanwhile, and the ratios: the tool on one job against the yardstick,
and the speed-up over one job at each --jobs count. A last step gives the
peak memory at 1 and at the most jobs on a larger ledger (--rss-rows).
The outputs of one engine must be the same bytes at every --jobs count;
their digests are printed, so that two builds can be compared.

Run (after building the bench preset, which also builds the tool and its
bundled MIRVA.DAT):
  cmake --preset bench && cmake --build --preset bench
  bench/batch_bench.py --build build-bench
"""

import argparse
import csv
import datetime
import decimal
import hashlib
import os
import random
import subprocess
import sys
import time
import tomllib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
TICKS = os.sysconf("SC_CLK_TCK")
TIME = "/usr/bin/time"  # GNU time, from scripts/install-deps.sh


def load_rates():
    """Code -> (rate, decimals, accession date) from the bundled TOML source."""
    with open(os.path.join(SOURCE, "data", "euro.toml"), "rb") as f:
        record = tomllib.load(f)["record"][0]
    return {r["Iso_Code"]: (r["Kurs"], r["Anzahl_NKS"], r["Beitritts_Datum"])
            for r in record["rate"]}


def generate(path, rows, seed, rates):
    rng = random.Random(seed)
    codes = ["EUR"] + sorted(rates)
    first = datetime.date(1999, 1, 1)
    last = datetime.date(2026, 12, 31)
    # The first day and the number of days each pair can be booked on.
    span = {}
    for src in codes:
        for dst in codes:
            start = max([first] + [rates[c][2] for c in (src, dst) if c != "EUR"])
            span[src, dst] = (start.toordinal(), (last - start).days + 1)
    lines = ["amount,from,to,date\n"]
    with open(path, "w", newline="") as f:
        for _ in range(rows):
            src = rng.choice(codes)
            dst = rng.choice(codes)
            start, days = span[src, dst]
            day = datetime.date.fromordinal(start + rng.randrange(days))
            # Log-uniform from 0.01 to 10^7, in cents.
            cents = max(1, round(10 ** rng.uniform(0, 9)))
            lines.append(f"{cents // 100}.{cents % 100:02d},{src},{dst},{day:%Y%m%d}\n")
            if len(lines) >= 100_000:
                f.writelines(lines)
                lines.clear()
        f.writelines(lines)


def ledger_of(workdir, rows, seed, rates):
    path = os.path.join(workdir, f"ledger-{rows}-{seed}.csv")
    if not os.path.exists(path):
        print(f"generating {path} ...", flush=True)
        generate(path + ".tmp", rows, seed, rates)
        os.replace(path + ".tmp", path)
    return path


def busy_ticks():
    """Ticks all CPUs spent on anything but idling and waiting, so far."""
    with open("/proc/stat") as f:
        fields = f.readline().split()[1:]
    values = [int(v) for v in fields[:8]]
    return sum(values) - values[3] - values[4]


class Run:
    """One program run: wall and CPU seconds, peak memory, the machine's load."""

    def __init__(self, command, stdin_path=None, stdout_path=None):
        stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
        stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
        # GNU time reports the peak memory: a child of this interpreter
        # would count the interpreter's pages it was forked with.
        memory = os.path.join(os.path.dirname(stdout_path or os.devnull), ".peak-rss")
        ticks = busy_ticks()
        start = time.perf_counter()
        child = subprocess.Popen([TIME, "-f", "%M", "-o", memory, *command],
                                 stdin=stdin, stdout=stdout, stderr=subprocess.PIPE)
        stderr = child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        self.seconds = time.perf_counter() - start
        ticks = busy_ticks() - ticks
        for stream in (stdin, stdout):
            if stream is not subprocess.DEVNULL:
                stream.close()
        child.stderr.close()
        if child.returncode not in (0, 1):
            sys.exit(f"{' '.join(command)} failed ({child.returncode}): "
                     f"{stderr.decode(errors='replace')[-2000:]}")
        self.cpu = usage.ru_utime + usage.ru_stime
        with open(memory) as f:
            self.rss_mb = int(f.read().split()[-1]) / 1024
        os.remove(memory)
        # Cores the machine kept busy during the run besides this program.
        self.others = max(0.0, (ticks / TICKS - self.cpu) / self.seconds)
        self.stderr = stderr.decode(errors="replace")


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while block := f.read(1 << 22):
            h.update(block)
    return h.hexdigest()[:16]


def engine_flags(tool):
    """The flags of the two engines: exact is the default once --double exists."""
    help_text = subprocess.run([tool, "batch", "--help"], capture_output=True, text=True).stdout
    if "--double" in help_text:
        return {"exact": [], "double": ["--double"]}
    return {"exact": ["--exact"], "double": []}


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


class Report:
    def __init__(self, path):
        self.file = open(path, "w")

    def __call__(self, line=""):
        print(line, flush=True)
        self.file.write(line + "\n")
        self.file.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(SOURCE, "build-bench"),
                        help="binary directory with selvaran, MIRVA.DAT and bench/")
    parser.add_argument("--rows", type=int, default=5_000_000)
    parser.add_argument("--seed", type=int, default=2002)
    parser.add_argument("--jobs", default="1,2,4,8", help="comma-separated --jobs counts")
    parser.add_argument("--engines", default="exact,double", help="engines of the tool to run")
    parser.add_argument("--workdir", help="where the ledgers and outputs go (default BUILD/bench)")
    parser.add_argument("--repeat", type=int, default=5,
                        help="rounds of runs; the fastest of each program counts")
    parser.add_argument("--rss-rows", type=int, default=20_000_000,
                        help="rows of the ledger for peak memory (0: leave it out)")
    parser.add_argument("--report", help="file the report goes to (default WORKDIR/report.txt)")
    parser.add_argument("--by-date", action="store_true",
                        help="also the ledger sorted by date, one job")
    parser.add_argument("--python", action="store_true",
                        help="also the rules in Python's decimal module")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    tool = os.path.join(build, "selvaran")
    data = os.path.join(build, "MIRVA.DAT")
    yardstick = os.path.join(build, "bench", "yardstick", "limit_converter")
    yardstick_rates = os.path.join(build, "bench", "yardstick", "rates.csv")
    workdir = os.path.abspath(args.workdir or os.path.join(build, "bench", "work"))
    os.makedirs(workdir, exist_ok=True)
    for path in (tool, data):
        if not os.path.exists(path):
            sys.exit(f"missing {path}: build the bench preset first")
    report = Report(args.report or os.path.join(workdir, "report.txt"))
    has_yardstick = os.path.exists(yardstick) and os.path.exists(yardstick_rates)
    if not has_yardstick:
        report(f"no yardstick at {yardstick} (the shared yardstick folder was not there "
               "when the bench preset was configured): the tool runs alone, without the "
               "ratios to the yardstick")

    rates = load_rates()
    ledger = ledger_of(workdir, args.rows, args.seed, rates)
    flags = engine_flags(tool)
    engines = [e for e in args.engines.split(",") if e]
    jobs_counts = [int(j) for j in args.jobs.split(",")]
    size = os.path.getsize(ledger)
    load = " ".join(f"{x:.1f}" for x in os.getloadavg())
    report(f"ledger: {args.rows:,} rows (amount,from,to,date), {size / 1e6:.0f} MB, "
           f"seed {args.seed}")
    report(f"machine: {os.cpu_count()} CPUs, {len(os.sched_getaffinity(0))} usable; "
           f"load average {load} at the start; {time.strftime('%Y-%m-%d %H:%M:%S %Z')}")
    report("engines: " + ", ".join(f"{e} = batch {' '.join(flags[e]) or '(default)'}"
                                   for e in engines))
    report(f"best of {args.repeat} alternating rounds; every output to a file in {workdir}")

    # Each program: its command and stdin; the output file is shared.
    programs = {}
    if has_yardstick:
        programs["yardstick double"] = ([yardstick, yardstick_rates], ledger)
        programs["yardstick exact"] = ([yardstick, "--exact", yardstick_rates], ledger)
    for engine in engines:
        for jobs in jobs_counts:
            command = [tool, "batch", "--data", data, "--jobs", str(jobs), *flags[engine], ledger]
            programs[f"{engine} -j {jobs}"] = (command, None)
    best = {}
    digests = {}
    out = os.path.join(workdir, "out.csv")
    for round_number in range(args.repeat):
        for name, (command, stdin) in programs.items():
            run = Run(command, stdin_path=stdin, stdout_path=out)
            if name not in best or run.seconds < best[name].seconds:
                best[name] = run
            if round_number == args.repeat - 1 and not name.startswith("yardstick"):
                digests[name] = digest(out)
    os.remove(out)

    def rate(name):
        return args.rows / best[name].seconds

    report()
    report(f"{'':18} {'rows/s':>12} {'wall s':>7} {'CPU s':>7} {'CPU ns/row':>10} "
           f"{'peak MB':>8} {'others':>6}")
    for name, run in best.items():
        report(f"{name:18} {rate(name):12,.0f} {run.seconds:7.2f} {run.cpu:7.2f} "
               f"{run.cpu / args.rows * 1e9:10.0f} {run.rss_mb:8.0f} {run.others:6.1f}")
    report("(others: the cores the rest of the machine kept busy during that run)")

    report()
    report("ratios from this run:")
    for engine in engines:
        one = f"{engine} -j 1"
        if one not in best:
            continue
        if has_yardstick:
            yard = f"yardstick {engine}"
            report(f"  {engine}, 1 job / {yard}: throughput {rate(one) / rate(yard):.2f}, "
                   f"CPU per row {best[one].cpu / best[yard].cpu:.1f} times")
        for jobs in jobs_counts:
            if jobs == 1:
                continue
            name = f"{engine} -j {jobs}"
            speedup = rate(name) / rate(one)
            report(f"  {engine}, {jobs} jobs / 1 job: {speedup:.2f} ({speedup / jobs:.2f} of "
                   f"linear; CPU {best[name].cpu:.2f} s against {best[one].cpu:.2f} s)")
    for engine in engines:
        names = [n for n in digests if n.startswith(engine + " ")]
        values = {digests[n] for n in names}
        verdict = "the same at every --jobs count" if len(values) == 1 else "DIFFERENT: " + ", ".join(
            f"{n} {digests[n]}" for n in names)
        report(f"  output of {engine}: sha256 {digests[names[0]]}..., {verdict}")
        if len(values) != 1:
            sys.exit(f"the {engine} outputs differ between --jobs counts")

    if args.by_date:
        # With each date loaded once, the order of the dates should not matter.
        ordered = ledger.replace(".csv", "-by-date.csv")
        if not os.path.exists(ordered):
            subprocess.run(f"(head -n 1 '{ledger}'; tail -n +2 '{ledger}' | "
                           f"LC_ALL=C sort -s -t, -k4,4) > '{ordered}.tmp'", shell=True, check=True)
            os.replace(ordered + ".tmp", ordered)
        engine = engines[0]
        runs = [Run([tool, "batch", "--data", data, "--jobs", "1", *flags[engine], ordered],
                    stdout_path=out) for _ in range(args.repeat)]
        seconds = min(r.seconds for r in runs)
        report(f"  {engine}, 1 job, the rows in date order / in random order: "
               f"{args.rows / seconds / rate(engine + ' -j 1'):.2f}")
        os.remove(out)

    if args.python:
        seconds, _ = python_decimal(ledger, out, rates)
        report(f"  python decimal: {args.rows / seconds:,.0f} rows/s; the tool on 1 job "
               f"({engines[0]}) {rate(engines[0] + ' -j 1') / (args.rows / seconds):.1f} times that")
        os.remove(out)

    if args.rss_rows > 0:
        big = ledger_of(workdir, args.rss_rows, args.seed, rates)
        report()
        report(f"peak memory on {args.rss_rows:,} rows, output to a file:")
        for engine in engines:
            for jobs in sorted({1, max(jobs_counts)}):
                run = Run([tool, "batch", "--data", data, "--jobs", str(jobs), *flags[engine], big],
                          stdout_path=out)
                report(f"  {engine} -j {jobs}: {run.rss_mb:.0f} MB peak RSS, "
                       f"{args.rss_rows / run.seconds:,.0f} rows/s, CPU {run.cpu:.2f} s, "
                       f"others {run.others:.1f}")
        os.remove(out)
    report(f"load average {' '.join(f'{x:.1f}' for x in os.getloadavg())} at the end")


if __name__ == "__main__":
    main()
