#!/usr/bin/env python3
"""Times the script machine's tight loop against CPython running the same loop, and prints the ratio.

The loop is bench/vm.cpp's tightLoop:  TOP: ~0 += 1; IF ~0 % 3 == 0 THEN ~1 += ~0; JUMP TOP
and in Python, on function locals:     while l0 < n: l0 += 1; if l0 % 3 == 0: l1 += l0

Usage: tools/vm_vs_python.py [path/to/bench_vm]   (default: build/release/bench/bench_vm)
Build the benchmark first: cmake --preset release && cmake --build --preset release --target bench_vm
"""
import json
import pathlib
import subprocess
import sys
import time


def python_ns_per_loop(n=3_000_000, repeats=5):
    def loop(n):
        l0 = 0
        l1 = 0
        while l0 < n:
            l0 += 1
            if l0 % 3 == 0:
                l1 += l0
        return l1

    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        loop(n)
        best = min(best, time.perf_counter() - start)
    return best * 1e9 / n


def vm_ns_per_loop(bench):
    out = subprocess.run(
        [bench, "--benchmark_filter=^tightLoop$", "--benchmark_format=json", "--benchmark_repetitions=5",
         "--benchmark_report_aggregates_only=false"],
        check=True, capture_output=True, text=True).stdout
    rates = [b["loops/s"] for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    return 1e9 / max(rates)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    bench = sys.argv[1] if len(sys.argv) > 1 else str(root / "build/release/bench/bench_vm")
    vm = vm_ns_per_loop(bench)
    py = python_ns_per_loop()
    print(f"script machine: {vm:.1f} ns per loop")
    print(f"CPython {sys.version.split()[0]}: {py:.1f} ns per loop")
    print(f"ratio: the machine is {py / vm:.2f}x CPython's speed")


if __name__ == "__main__":
    main()
