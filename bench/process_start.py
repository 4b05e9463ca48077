#!/usr/bin/env python3
"""Process start to exit: `didedudu --query "item yeti"` beside
`didedudu --version` (the program's start alone) and `true` (a process
alone), each run many times in a row; the median of each of three rounds,
and the median of those.

    process_start.py --proxy BUILD/didedudu [--runs N]

Prints one table row: the query against --version, target at most 2x. The
clipboard is left out of it (no DISPLAY or WAYLAND_DISPLAY), as for a
script on a server; with a display the query hands its copy over and exits
all the same.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def median_run(argv, runs, env, cwd):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, cwd=cwd,
                       check=False)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--proxy", required=True)
    parser.add_argument("--runs", type=int, default=100)
    args = parser.parse_args()
    args.proxy = os.path.abspath(args.proxy)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    with tempfile.TemporaryDirectory() as cwd:
        # No settings file and no didedudu.csv: the program's own start.
        config = os.path.join(cwd, "none.conf")
        commands = {
            "true": ["true"],
            "version": [args.proxy, "--version"],
            "query": [args.proxy, "--config", config, "--query", "item yeti"],
        }
        rounds = {name: [] for name in commands}
        for _ in range(3):
            for name, argv in commands.items():
                rounds[name].append(median_run(argv, args.runs, env, cwd))
    figures = {name: statistics.median(r) for name, r in rounds.items()}
    ratio = figures["query"] / figures["version"]
    print(f"process start: query {ms(figures['query'])}, --version "
          f"{ms(figures['version'])}, true {ms(figures['true'])}",
          file=sys.stderr)
    print(f"| --query \"item yeti\", start to exit (true: "
          f"{ms(figures['true'])}) | {ms(figures['query'])} | "
          f"{ms(figures['version'])} (--version) | {ratio:.2f}× | ≤ 2.00× | "
          f"{'yes' if ratio <= 2.0 else 'no'} |")


if __name__ == "__main__":
    main()
