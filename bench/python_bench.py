#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Load All from Python (rfreg.Board.load_all) against rfreg-sim at 57600 baud, as a
ratio to the time its bytes need on the wire (10 bits a byte, both directions), with
the target the C++ core meets (ops_bench): at most 1.05.

    python_bench.py RFREG_SIM    (build/bench/python_bench runs it with the build's)
"""
import os
import re
import select
import statistics
import subprocess
import sys
import tempfile
import time

import rfreg

BAUD = 57600
RUNS = 5
TARGET = 1.05


def trace_bytes(lines):
    """Bytes on the wire in trace lines: each \\xHH is one byte."""
    count = 0
    for line in lines:
        data = line.split(" ", 2)[2].rstrip("\n").removesuffix(" (discarded)")
        count += len(re.sub(r"\\x[0-9A-F]{2}", ".", data))
    return count


def main(argv):
    sim = subprocess.Popen([argv[1], "--baud", str(BAUD)], stdout=subprocess.PIPE, text=True)
    try:
        if not select.select([sim.stdout], [], [], 60)[0]:
            sys.exit("python_bench: rfreg-sim did not start")
        port = sim.stdout.readline().strip()
        with tempfile.TemporaryDirectory() as folder:
            trace = os.path.join(folder, "host.trace")
            settings = rfreg.Settings()
            ratios = []
            with rfreg.Board(port, trace=trace) as board, open(trace) as lines:
                lines.readlines()  # the scan's frames
                for _ in range(RUNS):
                    start = time.perf_counter()
                    board.load_all(settings)
                    seconds = time.perf_counter() - start
                    wire = trace_bytes(lines.readlines()) * 10 / BAUD
                    ratios.append(seconds / wire)
        median = statistics.median(ratios)
        print(f"python_bench: start-up settings, rfreg-sim at {BAUD} baud, median of {RUNS} runs")
        print(f"Load All from Python   bound {wire * 1000:7.1f} ms  median {median * wire * 1000:7.1f} ms"
              f"  ratio {median:.3f} (best {min(ratios):.3f})  target <= {TARGET:.2f}  "
              f"{'met' if median <= TARGET else 'MISSED'}")
        return 0 if median <= TARGET else 1
    finally:
        sim.terminate()
        sim.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
