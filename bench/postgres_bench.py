#!/usr/bin/python3
"""Times the PostgreSQL extension against the same conversion in plain SQL.

Runs inside a throwaway cluster (tests/postgres/with_cluster.sh sets PGHOST
and the rest; ./scripts/bench postgres starts it). A ledger of ROWS rows in
random booking-date order (and a copy sorted by date) with amounts between
the fixed-rate currencies and the euro, each dated on or after the later
accession of its pair, is converted by

  CREATE TABLE ... AS SELECT selvaran.convert(amount, from, to, date)
  CREATE TABLE ... AS SELECT <plain numeric SQL>

where the plain SQL joins a rate table by code and computes
round(amount * rate, minor) from the euro, round(amount / rate, 2) to it
and round(round(amount / rate_from, 3) * rate_to, minor) between two
national currencies, with the minor unit from the table. Each statement
runs in a fresh session (each process loads its dates anew), in one
process and with 4 parallel workers, the cases of one order and process
count in alternating rounds; the best of REPEAT rounds is reported, with
the median, and the results of both are checked to be equal.
"""
import argparse
import re
import statistics
import subprocess
import sys
import tomllib


def psql(sql, database="selvaran_bench"):
    done = subprocess.run(
        ["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", database, "-At"],
        input=sql, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"psql failed:\n{sql}\n{done.stderr}")
    return done.stdout


def timed(sql, settings):
    out = psql("\\timing on\n" + settings + "\n" + sql)
    times = re.findall(r"^Time: ([0-9.]+) ms", out, re.M)
    return float(times[-1]) / 1000.0


def make_ledger(rows, toml_path):
    with open(toml_path, "rb") as f:
        data = tomllib.load(f)
    rates = [r for record in data["record"] for r in record.get("rate", [])]
    values = ",\n".join(
        f"('{r['Iso_Code']}', {r['Kurs']}, {r['Anzahl_NKS']}, date '{r['Beitritts_Datum']}')"
        for r in rates)
    psql("CREATE DATABASE selvaran_bench", database="postgres")
    psql(f"""
CREATE EXTENSION selvaran;
CREATE TABLE rates (code text PRIMARY KEY, rate numeric, minor integer, accession date);
INSERT INTO rates VALUES ('EUR', 1, 2, date '1999-01-01'),
{values};
SELECT setseed(0.5);
CREATE TABLE codes AS SELECT row_number() OVER (ORDER BY code) AS n, * FROM rates;
CREATE TABLE ledger_random AS
WITH pairs AS (
  SELECT i, 1 + floor(random() * (SELECT count(*) FROM codes))::int AS f,
         1 + floor(random() * (SELECT count(*) FROM codes))::int AS t,
         random() AS r, random() AS d
  FROM generate_series(1, {rows}) AS i)
SELECT i AS id,
       round(((p.r - 0.2) * 100000)::numeric, 2) AS amount,
       cf.code AS from_code, ct.code AS to_code,
       greatest(cf.accession, ct.accession)
         + floor(p.d * (date '2026-12-31' - greatest(cf.accession, ct.accession)))::int
         AS booking_date
FROM pairs p JOIN codes cf ON cf.n = p.f JOIN codes ct ON ct.n = p.t
ORDER BY random();
CREATE TABLE ledger_sorted AS SELECT * FROM ledger_random ORDER BY booking_date, id;
ALTER TABLE ledger_random SET (parallel_workers = 4);
ALTER TABLE ledger_sorted SET (parallel_workers = 4);
VACUUM ANALYZE ledger_random;
VACUUM ANALYZE ledger_sorted;
""")


def extension_sql(table, engine):
    return (f"CREATE TABLE out_ext AS SELECT id, selvaran.convert(amount, from_code, to_code, "
            f"booking_date, engine => '{engine}') AS converted FROM {table};")


def plain_sql(table):
    return f"""CREATE TABLE out_plain AS
SELECT l.id,
       CASE WHEN l.from_code = l.to_code AND l.from_code = 'EUR' THEN round(l.amount, 2)
            WHEN l.from_code = 'EUR' THEN round(l.amount * t.rate, t.minor)
            WHEN l.to_code = 'EUR' THEN round(l.amount / f.rate, 2)
            ELSE round(round(l.amount / f.rate, 3) * t.rate, t.minor) END AS converted
FROM {table} l JOIN rates f ON f.code = l.from_code JOIN rates t ON t.code = l.to_code;"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--toml", required=True, help="the bundled data's source, euro.toml")
    args = parser.parse_args()

    make_ledger(args.rows, args.toml)
    serial = "SET max_parallel_workers_per_gather = 0;"
    parallel = ("SET max_parallel_workers_per_gather = 4; SET parallel_setup_cost = 0; "
                "SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0;")
    cases = [("extension exact", lambda t: extension_sql(t, "exact"), "out_ext"),
             ("extension double", lambda t: extension_sql(t, "double"), "out_ext"),
             ("plain SQL", plain_sql, "out_plain")]
    print(f"{args.rows} rows, best (median) of {args.repeat} runs, seconds; the cases of one "
          "order and process count alternate, so that they share the machine's load")
    times = {}
    for table, order in (("ledger_random", "random"), ("ledger_sorted", "sorted")):
        for settings, label in ((serial, "1"), (parallel, "4")):
            for _ in range(args.repeat):
                for name, sql, out in cases:
                    psql(f"DROP TABLE IF EXISTS {out};")
                    times.setdefault((name, order, label), []).append(
                        timed(sql(table), settings))
    best = {key: min(value) for key, value in times.items()}
    print(f"{'':18} {'order':7} {'1 process':>18} {'4 workers':>18}")
    for name, _, _ in cases:
        for order in ("random", "sorted"):
            row = [f"{best[(name, order, w)]:8.3f} "
                   f"({statistics.median(times[(name, order, w)]):6.3f})" for w in ("1", "4")]
            print(f"{name:18} {order:7} {row[0]:>18} {row[1]:>18}")
    psql(f"DROP TABLE IF EXISTS out_ext; DROP TABLE IF EXISTS out_plain; "
         f"{extension_sql('ledger_random', 'exact')} {plain_sql('ledger_random')}")
    differing = psql("SELECT count(*) FROM out_ext e FULL JOIN out_plain p USING (id) "
                     "WHERE e.converted IS DISTINCT FROM p.converted;").strip()
    print(f"rows where the extension and plain SQL differ: {differing}")
    for workers in ("1", "4"):
        for order in ("random", "sorted"):
            ratio = best[("extension exact", order, workers)] / best[("plain SQL", order, workers)]
            print(f"extension exact / plain SQL, {order} order, {workers} process(es): {ratio:.2f}")
        ratio = best[("extension exact", "random", workers)] / best[("extension exact", "sorted",
                                                                      workers)]
        print(f"extension exact random / sorted, {workers} process(es): {ratio:.2f}")


if __name__ == "__main__":
    main()
