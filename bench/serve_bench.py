#!/usr/bin/env python3
"""Throughput of POST /api/convert of `selvaran serve`, the service on one core.

Starts the service pinned to one core (taskset), then, from client processes
pinned to other cores, posts arrays of N amounts (N = 1, 10, 100, 1000) for a
few seconds each, on both engines, and prints requests and amounts per second.
Every answer is checked to be 200 with N results. The clients keep their
connections open as long as the service lets them.

Run (after building the release or the bench preset):
  bench/serve_bench.py --build build [--seconds 3] [--core 0]
"""

import argparse
import http.client
import json
import multiprocessing
import os
import random
import subprocess
import time


def client(port, body, count, seconds, results):
    deadline = time.monotonic() + seconds
    requests = 0
    connection = None
    while time.monotonic() < deadline:
        if connection is None:
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        try:
            connection.request("POST", "/api/convert", body,
                               {"Content-Type": "application/json"})
            response = connection.getresponse()
            reply = response.read()
        except (http.client.HTTPException, ConnectionError):
            connection.close()
            connection = None
            continue
        if response.status != 200 or len(json.loads(reply)) != count:
            raise SystemExit("unexpected answer %d: %s" % (response.status, reply[:200]))
        if response.getheader("Connection", "").lower() == "close":
            connection.close()
            connection = None
        requests += 1
    results.put(requests)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--core", type=int, default=0)
    parser.add_argument("--clients", type=int, default=3)
    options = parser.parse_args()

    tool = os.path.join(options.build, "selvaran")
    data = os.path.join(options.build, "MIRVA.DAT")
    service = subprocess.Popen(["taskset", "-c", str(options.core), tool, "serve", "--port", "0",
                                "--data", data], stdout=subprocess.PIPE, text=True)
    line = service.stdout.readline()
    port = int(line.split("127.0.0.1:")[1].split("/")[0])
    cores = sorted(os.sched_getaffinity(0) - {options.core})
    random.seed(1)
    pairs = [("DEM", "EUR"), ("EUR", "FRF"), ("ESP", "EUR"), ("ITL", "DEM")]
    print("service on core %d; %d clients on cores %s; %.1f s per case" %
          (options.core, options.clients, cores[:options.clients], options.seconds))
    print("%-7s %6s %12s %14s" % ("engine", "amounts", "requests/s", "amounts/s"))
    try:
        for engine in ("exact", "double"):
            for count in (1, 10, 100, 1000):
                calls = []
                for _ in range(count):
                    source, target = random.choice(pairs)
                    calls.append({"amount": "%d.%02d" % (random.randrange(10**7),
                                                         random.randrange(100)),
                                  "from": source, "to": target, "date": "2001-06-30",
                                  "engine": engine})
                body = json.dumps(calls)
                results = multiprocessing.Queue()
                workers = []
                for n in range(options.clients):
                    worker = multiprocessing.Process(
                        target=client, args=(port, body, count, options.seconds, results))
                    worker.start()
                    os.sched_setaffinity(worker.pid, {cores[n % len(cores)]})
                    workers.append(worker)
                started = time.monotonic()
                for worker in workers:
                    worker.join(options.seconds + 60)
                elapsed = time.monotonic() - started
                requests = sum(results.get(timeout=5) for _ in workers)
                print("%-7s %6d %12.0f %14.0f" % (engine, count, requests / elapsed,
                                                  requests * count / elapsed))
    finally:
        service.terminate()
        service.wait(timeout=30)


if __name__ == "__main__":
    main()
