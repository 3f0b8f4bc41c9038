#!/usr/bin/env python3
"""Fits every catalogue part's embedded design with one parameter left out, or one atom
deleted, at a time, and lists the outcomes: which edits the design reader refuses, which
the fit reports, and every internal error ("Internal Error: ..." of message 170000).

  scripts/omission-sweep.py [--bin build/release/bin] [--jobs 2] [--what params,atoms]
                            [--parts P,Q] [--every] [--keep DIR]

Each part's design is the one `ftk-fit --write-design` writes, which already leaves out
every parameter at its creation value, so its own fit covers those. A parameter is then
left out of the first atom of each (type, kind, key) of the design; an atom is deleted once
per type and part (with --every: every atom, every parameter), its fan-out inputs left
present but unconnected and the assignments naming it dropped, as a user deleting it
would do. Exits 1 when an edit ends in an internal error or a crash.
"""

import argparse
import concurrent.futures
import copy
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

INTERNAL_ERROR = re.compile(r"Internal Error: (.*)")
READER_ERROR = re.compile(r"^ftk-fit: (.*)$", re.M)
FIT_ERROR = re.compile(r"^\s*Error \((\d+)\): (.*)$", re.M)
PARAMETER_KINDS = ("bool", "int", "enum", "lutmask", "time", "string")


def part_options(part):
    # An engineering sample fits its embedded x4 memory interface only with x4 groups allowed.
    if part.endswith("M-ES"):
        return ["--set", "enable_x4_groups_for_all_torvik_devices=on"]
    return []


def run_fit(ftk_fit, part, design_path, project, extra_files):
    os.makedirs(project, exist_ok=True)
    for name, source in extra_files:
        shutil.copyfile(source, os.path.join(project, name))
    command = [ftk_fit, "--device", part, "--project-dir", project] + part_options(part)
    if design_path:
        command += ["--design", design_path]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    return done.returncode, done.stdout


def classify(status, output):
    """(outcome, detail): internal, crash, refused (the reader), failed (the fit) or fitted."""
    found = INTERNAL_ERROR.search(output)
    if found:
        return "internal", found.group(1).strip()
    if (status < 0 or status > 2 or "terminate called" in output or "runtime error" in output
            or "Sanitizer" in output):
        return "crash", "status %d" % status
    if status == 2:
        found = READER_ERROR.search(output)
        return "refused", found.group(1) if found else "status 2"
    if status == 1:
        found = FIT_ERROR.search(output)
        return "failed", ("Error (%s): %s" % found.groups()) if found else "status 1"
    return "fitted", ""


def atom_parameters(atom):
    for kind in PARAMETER_KINDS:
        for key in atom.get("parameters", {}).get(kind, {}):
            yield kind, key


def without_parameter(design, index, kind, key):
    edited = copy.deepcopy(design)
    parameters = edited["atoms"][index]["parameters"]
    del parameters[kind][key]
    if not parameters[kind]:
        del parameters[kind]
    if not parameters:
        del edited["atoms"][index]["parameters"]
    return edited


def without_atom(design, index):
    edited = copy.deepcopy(design)
    name = edited["atoms"][index]["name"]
    del edited["atoms"][index]
    for atom in edited["atoms"]:
        for term in atom.get("inputs", []):
            if term.get("source") == name:
                for key in ("source", "output", "output_index", "inverted"):
                    term.pop(key, None)
        if "assignments" in atom:
            atom["assignments"] = [a for a in atom["assignments"] if a.get("from") != name]
            if not atom["assignments"]:
                del atom["assignments"]
    return edited


def edits_of(design, what, every):
    """(label, type, what it removes, edited design) for the part's design."""
    seen = set()
    atoms = design["atoms"]
    if "params" in what:
        for index, atom in enumerate(atoms):
            for kind, key in atom_parameters(atom):
                signature = (atom["type"], kind, key)
                if not every and signature in seen:
                    continue
                seen.add(signature)
                label = "%s %s" % (kind, key)
                yield ("param", atom["type"], label, atom["name"], without_parameter(design, index, kind, key))
    seen.clear()
    if "atoms" in what:
        for index, atom in enumerate(atoms):
            if not every and atom["type"] in seen:
                continue
            seen.add(atom["type"])
            yield ("atom", atom["type"], "atom", atom["name"], without_atom(design, index))


def sweep_part(args, part, workdir):
    base_project = os.path.join(workdir, part, "base")
    design_path = os.path.join(workdir, part, "design.json")
    os.makedirs(base_project, exist_ok=True)
    done = subprocess.run([args.ftk_fit, "--device", part, "--project-dir", base_project, "--write-design",
                           design_path] + part_options(part),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    if done.returncode != 0:
        return [("part", part, "write", "", "baseline", "status %d" % done.returncode)]
    # The files the embedded design ships with (memory files), for every edited fit.
    extra_files = [(name, os.path.join(base_project, name)) for name in sorted(os.listdir(base_project))
                   if os.path.isfile(os.path.join(base_project, name))]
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
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/release/bin", help="folder of ftk-fit")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--what", default="params,atoms", help="params, atoms or both")
    parser.add_argument("--parts", default="", help="comma-separated parts (default: every catalogue part)")
    parser.add_argument("--every", action="store_true", help="every atom and parameter, not one per type")
    parser.add_argument("--keep", default="", help="keep the edited designs and fits in this folder")
    parser.add_argument("--all-outcomes", action="store_true", help="list every edit, not only the faults")
    args = parser.parse_args()
    args.ftk_fit = os.path.abspath(os.path.join(args.bin, "ftk-fit"))
    started = time.time()
    parts = [p for p in args.parts.split(",") if p] or subprocess.run(
        [args.ftk_fit, "--list-parts"], stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    workdir = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="ftk_omission_")
    os.makedirs(workdir, exist_ok=True)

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
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [(part, job, pool.submit(run_fit, args.ftk_fit, part, job[4], job[5], extra_files))
                       for part, extra_files, job in pending]
            for part, job, future in futures:
                status, output = future.result()
                outcome, detail = classify(status, output)
                rows.append((part, job[0], job[1], job[2], job[3], outcome, detail))
                if not args.keep:
                    shutil.rmtree(job[5], ignore_errors=True)
                    os.remove(job[4])
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)

    faults = [r for r in rows if len(r) == 7 and r[5] in ("internal", "crash")] + [r for r in rows if len(r) != 7]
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
