#!/usr/bin/env python3
"""Fits the embedded design of every transceiver part at each size, with reference clocks
pinned and free, writes the fitted netlist and fits that again on the same device at the
same size, in the same project folder (so a controller's memory file is found). Lists
the outcome of both fits and exits 1 when a first fit or a re-fit does not fit.

  scripts/refit-sweep.py [--bin build/release/bin] [--jobs 2] [--parts P,Q]
                         [--sizes 1,4,16] [--keep DIR]
"""

import argparse
import os
import shutil
import sys
import time

import fit_runs

TRANSCEIVER_PARTS = ("TRV44H", "TRV44H-ES", "TRV44HC-ES", "DRL8H", "MRT15H")


def refit(ftk_fit, part, size, free, folder):
    """(first outcome, re-fit outcome, detail) of one combination."""
    project = os.path.join(folder, "project")
    fitted = os.path.join(folder, "fitted.json")
    options = ["--size", str(size)] + (["--free-transceivers"] if free else [])
    status, output = fit_runs.run_fit(ftk_fit, part, None, project, options=options + ["--write-fitted-design", fitted])
    first, detail = fit_runs.classify(status, output)
    if first != "fitted":
        return first, "-", detail
    status, output = fit_runs.run_fit(ftk_fit, part, fitted, project, options=options)
    second, detail = fit_runs.classify(status, output)
    return first, second, detail


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="build/release/bin", help="folder of ftk-fit")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--parts", default=",".join(TRANSCEIVER_PARTS), help="comma-separated parts")
    parser.add_argument("--sizes", default="1,4,16", help="comma-separated sizes")
    parser.add_argument("--keep", default="", help="keep the designs and fits in this folder")
    args = parser.parse_args()
    ftk_fit = os.path.abspath(os.path.join(args.bin, "ftk-fit"))
    started = time.time()
    workdir = fit_runs.scratch_folder(args.keep)
    combinations = [(part, int(size), free) for part in args.parts.split(",") if part
                    for size in args.sizes.split(",") if size for free in (False, True)]

    def work(i):
        part, size, free = combinations[i]
        return refit(ftk_fit, part, size, free, os.path.join(workdir, "%s-x%d-%s" % (part, size, "free" if free else "pinned")))

    failures = 0
    try:
        for i, (first, second, detail) in fit_runs.run_all(args.jobs, len(combinations), work):
            part, size, free = combinations[i]
            if second != "fitted":
                failures += 1
            print(" | ".join((part, "x%d" % size, "free" if free else "pinned", first, second, detail)), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)
    print("combinations: %d, not fitting again: %d, %.0f s" % (len(combinations), failures, time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
