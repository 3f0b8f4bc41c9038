#!/usr/bin/env python3
"""Fits every catalogue part's embedded design with one parameter left out, or one atom
deleted, at a time, and lists the outcomes: which edits the design reader refuses, which
the fit reports, and every internal error ("Internal Error: ..." of message 170000).

  scripts/omission-sweep.py [--bin build/release/bin] [--jobs 2] [--what params|atoms|both]
                            [--parts P,Q] [--every] [--keep DIR] [--all-outcomes]

Each part's design is the one `ftk-fit --write-design` writes, which already leaves out
every parameter at its creation value, so its own fit covers those. A parameter is then
left out of the first atom of each (type, kind, key) of the design; an atom is deleted once
per type and part (with --every: every atom, every parameter), its fan-out inputs left
present but unconnected and the assignments naming it dropped, as a user deleting it
would do. Exits 1 when an edit ends in a fault (fit_runs.FAULT_OUTCOMES): an internal
error, a crash or sanitizer report, status 3, a failed fit without an error, a refusal of
more than one line.
"""

import json
import os
import shutil
import sys
import time

import fit_runs
from fit_runs import atom_parameters, without_atom, without_parameter


def edits_of(design, what, every):
    """(label, type, what it removes, edited design) for the part's design."""
    seen = set()
    atoms = design["atoms"]
    if what in ("params", "both"):
        for index, atom in enumerate(atoms):
            for kind, key in atom_parameters(atom):
                signature = (atom["type"], kind, key)
                if not every and signature in seen:
                    continue
                seen.add(signature)
                label = "%s %s" % (kind, key)
                yield ("param", atom["type"], label, atom["name"], without_parameter(design, index, kind, key))
    seen.clear()
    if what in ("atoms", "both"):
        for index, atom in enumerate(atoms):
            if not every and atom["type"] in seen:
                continue
            seen.add(atom["type"])
            yield ("atom", atom["type"], "atom", atom["name"], without_atom(design, index))


def sweep_part(args, part, workdir):
    prepared = fit_runs.prepare_part(args.ftk_fit, part, os.path.join(workdir, part))
    if prepared is None:
        return [("part", part, "write", "", "baseline", "does not fit")]
    design_path, _, extra_files = prepared
    with open(design_path) as f:
        design = json.load(f)
    jobs = []
    for number, (what, atom_type, label, atom_name, edited) in enumerate(edits_of(design, args.what, args.every)):
        edited_path = os.path.join(workdir, part, "edit%d.json" % number)
        with open(edited_path, "w") as f:
            json.dump(edited, f)
        jobs.append((what, atom_type, label, atom_name, edited_path, os.path.join(workdir, part, "p%d" % number)))
    return design, extra_files, jobs


def main():
    parser = fit_runs.PARSER(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=fit_runs.DEFAULT_BIN, help=fit_runs.BIN_HELP)
    parser.add_argument("--jobs", type=fit_runs.above_zero, default=2,
                        help="fits run side by side (default %(default)s)")
    parser.add_argument("--what", default="both", choices=("params", "atoms", "both"),
                        help="leave out parameters, delete atoms, or both (default %(default)s)")
    parser.add_argument("--parts", default="", help="comma-separated parts (default: every catalogue part)")
    parser.add_argument("--every", action="store_true", help="every atom and parameter, not one per type")
    parser.add_argument("--keep", default="",
                        help="keep the edited designs and fits in this folder (default: a scratch folder, removed)")
    parser.add_argument("--all-outcomes", action="store_true", help="list every edit, not only the faults")
    args = parser.parse_args()
    args.ftk_fit = fit_runs.ftk_fit_in(args.bin)
    started = time.time()
    parts = fit_runs.parts_of(args.ftk_fit, args.parts)
    workdir = fit_runs.scratch_folder(args.keep)

    rows = []
    try:
        pending = []
        for part in parts:
            prepared = sweep_part(args, part, workdir)
            if isinstance(prepared, list):
                rows += prepared
                continue
            _, extra_files, jobs = prepared
            for job in jobs:
                pending.append((part, extra_files, job))

        def fit(i):
            part, extra_files, job = pending[i]
            return fit_runs.classify(*fit_runs.run_fit(args.ftk_fit, part, job[4], job[5], extra_files))

        for i, (outcome, detail) in fit_runs.run_all(args.jobs, len(pending), fit):
            part, _, job = pending[i]
            rows.append((part, job[0], job[1], job[2], job[3], outcome, detail))
            if not args.keep:
                shutil.rmtree(job[5], ignore_errors=True)
                os.remove(job[4])
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)

    faults = [r for r in rows if len(r) == 7 and r[5] in fit_runs.FAULT_OUTCOMES] + [r for r in rows if len(r) != 7]
    shown = rows if args.all_outcomes else faults
    counts = {}
    for row in rows:
        if len(row) == 7:
            counts[(row[1], row[5])] = counts.get((row[1], row[5]), 0) + 1
    for row in shown:
        print(" | ".join(str(field) for field in row))
    print("edits: %d in %d parts, %.0f s" % (len(rows), len(parts), time.time() - started))
    for (what, outcome), count in sorted(counts.items()):
        print("  %s %s: %d" % (what, outcome, count))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
