#!/usr/bin/python3
"""Rows per second of a ledger converted on a local Dask cluster beside
`selvaran batch --jobs N` on the same file.

Generates (once per size and seed) a ledger of ROWS rows, amount,from,to,date
with the fixed-rate currencies and the euro and booking dates of the dual
period in random order, then for each worker count N of --workers:

  - selvaran.dask.convert_ledger on a LocalCluster of N single-threaded
    worker processes on 127.0.0.1 (started before the clock runs), the
    outputs written as CSV partitions,
  - selvaran batch --jobs N on the whole file,

both on the exact engine (--engine double for the other), best of
--repeat rounds, and prints rows per second and the ratio. Runs on the
installed prefix:

  cmake --install build --prefix /tmp/selvaran
  PYTHONPATH=/tmp/selvaran/lib/python3/dist-packages \\
    /usr/bin/python3 bench/dask_bench.py --prefix /tmp/selvaran --rows 20000000
"""

import argparse
import os
import random
import shutil
import subprocess
import tempfile
import time

CODES = ["ATS", "BEF", "DEM", "ESP", "FIM", "FRF", "IEP", "ITL", "LUF", "NLG", "PTE", "EUR"]


def write_ledger(path: str, rows: int, seed: int) -> None:
    rand = random.Random(seed)
    with open(path, "w", encoding="ascii") as out:
        out.write("amount,from,to,date\n")
        lines = []
        for _ in range(rows):
            lines.append(f"{rand.randint(1, 10**9) / 100},{rand.choice(CODES)},"
                         f"{rand.choice(CODES)},{rand.randint(1999, 2023)}"
                         f"{rand.randint(1, 12):02d}{rand.randint(1, 28):02d}\n")
            if len(lines) == 100000:
                out.writelines(lines)
                lines = []
        out.writelines(lines)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--prefix", required=True, help="installed prefix (bin/selvaran, data)")
    parser.add_argument("--rows", type=int, default=20_000_000)
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--engine", default="exact", choices=["exact", "double"])
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--blocksize", default="4MB")
    parser.add_argument("--work", default=None, help="folder of the ledger and the outputs")
    args = parser.parse_args()

    import selvaran.dask
    from dask.distributed import Client, LocalCluster

    work = args.work or os.path.join(tempfile.gettempdir(), "selvaran-dask-bench")
    os.makedirs(work, exist_ok=True)
    ledger = os.path.join(work, f"ledger-{args.rows}.csv")
    if not os.path.exists(ledger):
        print(f"writing {ledger}", flush=True)
        write_ledger(ledger + ".part", args.rows, seed=20011231)
        os.rename(ledger + ".part", ledger)
    data = os.path.join(args.prefix, "share", "selvaran", "MIRVA.DAT")
    tool = os.path.join(args.prefix, "bin", "selvaran")
    print(f"{args.rows} rows, engine {args.engine}, {os.cpu_count()} cores, "
          f"load {os.getloadavg()[0]:.1f}")
    print(f"{'workers':>7} {'dask rows/s':>12} {'batch rows/s':>13} {'dask/batch':>10}")
    for workers in [int(w) for w in args.workers.split(",")]:
        best_dask = best_batch = float("inf")
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          host="127.0.0.1", dashboard_address=None,
                          local_directory=work) as cluster, Client(cluster) as client:
            for _ in range(args.repeat):
                out = os.path.join(work, "dask-out")
                shutil.rmtree(out, ignore_errors=True)
                start = time.perf_counter()
                selvaran.dask.convert_ledger(ledger, out, steering_file=data, client=client,
                                             engine=args.engine, blocksize=args.blocksize)
                best_dask = min(best_dask, time.perf_counter() - start)
                command = [tool, "batch", ledger, os.path.join(work, "batch-out.csv"),
                           "--data", data, "--jobs", str(workers)]
                command.append("--exact" if args.engine == "exact" else "--double")
                start = time.perf_counter()
                subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               check=True)
                best_batch = min(best_batch, time.perf_counter() - start)
        print(f"{workers:>7} {args.rows / best_dask:>12,.0f} {args.rows / best_batch:>13,.0f} "
              f"{best_batch / best_dask:>10.2f}", flush=True)


if __name__ == "__main__":
    main()
