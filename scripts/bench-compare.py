#!/usr/bin/env python3
"""Times two builds' ftk-bench in one session, alternating them run by run, and prints
the minimum of each counter over the rounds, build by build, with the ratio of the
second to the first. On a shared machine single runs move by 20 to 40 %: alternating
puts both builds under the same load, and the minimum is the run the load disturbed
least. The load average before each run is printed too.

  scripts/bench-compare.py BEFORE/ftk-bench AFTER/ftk-bench --rounds 3 \\
      --filter 'BM_ftk_fit/(TRV44M|DRL8M)/(4|16|64)/'

Each run is `ftk-bench --benchmark_filter=FILTER` with its figures written as JSON,
started in a scratch folder of its own (the fits write their memory files and db/ there)."""

import argparse
import json
import os
import subprocess
import sys
import tempfile

import fit_runs
from fit_runs import fail

COUNTERS = ("us_per_periphery_atom", "mint_post_us_per_atom", "cpu_time", "peak_MB", "periphery_atoms")


def last_line(text, otherwise):
    return (text.strip().splitlines() or [otherwise])[-1]


def run(bench, filter_text, folder):
    out = os.path.join(folder, "bench.json")
    command = [os.path.abspath(bench), "--benchmark_filter=" + filter_text, "--benchmark_out=" + out,
               "--benchmark_out_format=json"]
    done = subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          errors="replace")
    if done.returncode != 0:
        fail("%s failed (%d): %s" % (bench, done.returncode, last_line(done.stderr, "no message")))
    results = {}
    try:
        with open(out) as text:
            report = json.load(text)
    except (OSError, ValueError):
        # ftk-bench writes an empty file when the filter matches nothing.
        report = {"benchmarks": []}
    for entry in report.get("benchmarks", []):
        if entry.get("error_occurred"):
            fail("%s: %s: %s" % (bench, entry["name"], entry.get("error_message", "error")))
        name = entry["name"].replace("/iterations:1", "")
        results[name] = {key: entry[key] for key in COUNTERS if key in entry}
    if not results:
        fail("%s: no benchmark matches %s" % (bench, filter_text))
    return results


def main():
    parser = fit_runs.PARSER(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("first", help="the ftk-bench of the build before")
    parser.add_argument("second", help="the ftk-bench of the build after")
    parser.add_argument("--filter", required=True, help="--benchmark_filter of every run (required, no default)")
    parser.add_argument("--rounds", type=fit_runs.above_zero, default=3,
                        help="runs of each build (default %(default)s)")
    parser.add_argument("--json", help="also write every run's figures to this file (default: not written)")
    args = parser.parse_args()
    for bench in (args.first, args.second):
        if not os.path.isfile(bench) or not os.access(bench, os.X_OK):
            fail("no ftk-bench at %s: build it with `make release`" % bench)
    if args.json:
        # Checked now, not after the runs.
        if os.path.isdir(args.json):
            fail("--json: cannot write %s: it is a folder" % args.json)
        try:
            handle, trial = tempfile.mkstemp(prefix=".bench_compare_", dir=os.path.dirname(os.path.abspath(args.json)))
            os.close(handle)
            os.remove(trial)
        except OSError as error:
            fail("--json: cannot write %s: %s" % (args.json, error.strerror))

    runs = {0: [], 1: []}
    loads = []
    with tempfile.TemporaryDirectory(prefix="ftk-bench-compare-") as scratch:
        for round_index in range(args.rounds):
            # Each round swaps which build goes first, so neither always meets the same load.
            order = (0, 1) if round_index % 2 == 0 else (1, 0)
            for which in order:
                load = os.getloadavg()[0]
                loads.append(load)
                folder = os.path.join(scratch, "run-%d-%d" % (round_index, which))
                os.makedirs(folder)
                runs[which].append(run((args.first, args.second)[which], args.filter, folder))
                print("round %d, build %d done (load %.1f)" % (round_index + 1, which + 1, load), file=sys.stderr)

    names = [name for name in runs[0][0] if all(name in r for r in runs[0] + runs[1])]
    if names:
        print_minima(args.rounds, loads, runs, names)
    if args.json:
        try:
            with open(args.json, "w") as out:
                json.dump({"runs": runs, "loads": loads}, out, indent=1)
        except OSError as error:
            fail("--json: cannot write %s: %s" % (args.json, error.strerror))
    if not names:
        fail("no benchmark matching %s ran in every run of both builds" % args.filter)


def print_minima(rounds, loads, runs, names):
    print("load average before each run: %.1f to %.1f" % (min(loads), max(loads)))
    print("minimum of %d runs each; ratio = second / first" % rounds)
    for counter in COUNTERS:
        rows = []
        for name in names:
            values = [[r[name][counter] for r in runs[which] if counter in r[name]] for which in (0, 1)]
            if not values[0] or not values[1]:
                continue
            first, second = min(values[0]), min(values[1])
            ratio = second / first if first else float("nan")
            rows.append("  %-44s %14.3f %14.3f %8.3f" % (name, first, second, ratio))
        if rows:
            print("%s:" % counter)
            print("  %-44s %14s %14s %8s" % ("benchmark", "first", "second", "ratio"))
            print("\n".join(rows))


if __name__ == "__main__":
    main()
