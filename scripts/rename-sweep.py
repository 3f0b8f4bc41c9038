#!/usr/bin/env python3
"""Fits each catalogue part's written designs with their atoms renamed, or in another
order, and lists every one that does not fit as the unrenamed design does, with the scheme
and seed that show it.

  scripts/rename-sweep.py [--bin build/release/bin] [--jobs 3] [--parts P,Q]
                          [--sizes 1,4] [--big-sizes 16] [--schemes prefix,suffix,...]
                          [--seeds 3] [--timeout 600] [--keep DIR] [--all-outcomes]

The designs are those `ftk-fit --device PART --size N --write-design` writes: every part
at each of --sizes, the transceiver parts also at each of --big-sizes, and a transceiver
part above x1 both pinned (each copy's reference clocks on its own strips) and free
(--free-transceivers; at x1 the two are one design). A design whose own fit fails is
listed as the baseline's failure. Each renaming renames every atom and every reference to
it (an input's "source", an assignment's "from"):
  prefix     the 26 one-letter prefixes "A_" .. "Z_"
  suffix     "_z", "~0", "|x", "_0", "(n)", "~x", "(p)", "_x", "zz" and "_9"
  swap       the names of each two atoms of a type swapped, pair by pair in the order
             of the names (the first with the second, the third with the fourth, ...)
  shuffle    for each atom type in sorted order, random.Random(seed).shuffle of its atoms'
             names in file order (one generator for the whole design), seeds 1 .. --seeds;
             a reconfiguration controller's atoms, which the reader knows by the words
             of their path, keep theirs (in swap too)
  long       each name behind a prefix of 200 characters
  nonascii   "Ünïcødé_€|" before and "_β" after each name
  order      the atoms in another order (random.Random(seed).shuffle), names kept
  reverse    the atoms in the reverse of the file's order, names kept
A fit that ends otherwise than the unrenamed one (a failure, a refusal, a fault, a fit
past the timeout) is listed, and so is one that posts other warnings (by number, each as
often) or leaves another number of atoms in the fitted design (--write-fitted-design),
and for an order (order, reverse) one that places an atom elsewhere. Exits 1 when one is.
"""

import json
import os
import random
import re
import shutil
import sys
import time

import fit_runs

TRANSCEIVER_PARTS = ("TRV44H", "TRV44H-ES", "TRV44HC-ES", "DRL8H", "MRT15H")
SCHEMES = ("prefix", "suffix", "swap", "shuffle", "long", "nonascii", "order", "reverse")
SUFFIXES = ("_z", "~0", "|x", "_0", "(n)", "~x", "(p)", "_x", "zz", "_9")
# The schemes that keep the names: the placement must be the unrenamed one's.
ORDER_SCHEMES = ("order", "reverse")
LONG_PREFIX = "long_instance_name_" * 10 + "x" * 10 + ":"
# A placed atom as the driver lists it: type, name, location.
PLACED = re.compile(r"^ +\S+ +(\S+) +([A-Z0-9_]+:X\d+Y\d+\S*)", re.M)
# A posted warning, a sub-message's too.
WARNING = re.compile(r"^ *(?:Critical )?Warning \((\d+)\)", re.M)


def renamed(design, rename):
    """The design with every atom, and every reference to one, renamed."""
    edited = json.loads(json.dumps(design))
    for atom in edited["atoms"]:
        atom["name"] = rename(atom["name"])
        for term in atom.get("inputs", []):
            if "source" in term:
                term["source"] = rename(term["source"])
        for assignment in atom.get("assignments", []):
            if "from" in assignment:
                assignment["from"] = rename(assignment["from"])
    return edited


def controller_atom(name):
    return "|tk_" in name or "|bxl_" in name


def shuffled_names(design, seed):
    by_type = {}
    for atom in design["atoms"]:
        if not controller_atom(atom["name"]):
            by_type.setdefault(atom["type"], []).append(atom["name"])
    generator = random.Random(seed)
    mapping = {}
    for atom_type in sorted(by_type):
        names = by_type[atom_type]
        moved = list(names)
        generator.shuffle(moved)
        mapping.update(zip(names, moved))
    return renamed(design, lambda name: mapping.get(name, name))


def swapped_names(design):
    by_type = {}
    for atom in design["atoms"]:
        if not controller_atom(atom["name"]):
            by_type.setdefault(atom["type"], []).append(atom["name"])
    mapping = {}
    for names in by_type.values():
        ordered = sorted(names)
        for first, second in zip(ordered[0::2], ordered[1::2]):
            mapping[first], mapping[second] = second, first
    return renamed(design, lambda name: mapping.get(name, name))


def reversed_atoms(design):
    edited = json.loads(json.dumps(design))
    edited["atoms"].reverse()
    return edited


def shuffled_atoms(design, seed):
    edited = json.loads(json.dumps(design))
    random.Random(seed).shuffle(edited["atoms"])
    return edited


def variants(design, schemes, seeds):
    """(scheme, seed or text, edited design) of each edit."""
    if "prefix" in schemes:
        for letter in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
            yield "prefix", letter + "_", renamed(design, lambda name, p=letter + "_": p + name)
    if "suffix" in schemes:
        for suffix in SUFFIXES:
            yield "suffix", suffix, renamed(design, lambda name, s=suffix: name + s)
    if "swap" in schemes:
        yield "swap", "", swapped_names(design)
    if "shuffle" in schemes:
        for seed in range(1, seeds + 1):
            yield "shuffle", str(seed), shuffled_names(design, seed)
    if "long" in schemes:
        yield "long", "", renamed(design, lambda name: LONG_PREFIX + name)
    if "nonascii" in schemes:
        yield "nonascii", "", renamed(design, lambda name: "Ünïcødé_€|" + name + "_β")
    if "order" in schemes:
        for seed in range(1, seeds + 1):
            yield "order", str(seed), shuffled_atoms(design, seed)
    if "reverse" in schemes:
        yield "reverse", "", reversed_atoms(design)


def designs_of(parts, sizes, big_sizes):
    """(part, size, free) of each design to rename."""
    for part in parts:
        transceivers = part in TRANSCEIVER_PARTS
        for size in sizes + ([s for s in big_sizes if s not in sizes] if transceivers else []):
            yield part, size, False
            if transceivers and size > 1:
                yield part, size, True


def placement(output):
    return dict(PLACED.findall(output))


def warnings(output):
    """Each warning number posted, with how often."""
    counts = {}
    for number in WARNING.findall(output):
        counts[number] = counts.get(number, 0) + 1
    return counts


def fitted_atoms(path):
    """The atoms of a fitted design the driver wrote, or -1 when it wrote none."""
    try:
        with open(path) as f:
            return len(json.load(f)["atoms"])
    except (OSError, ValueError, KeyError):
        return -1


def outcome_change(base, output, atoms):
    """How a fit's warnings or fitted atoms differ from the unrenamed fit's, or ""."""
    base_warnings, base_atoms = base
    changes = []
    found = warnings(output)
    for number in sorted(set(base_warnings) | set(found)):
        if base_warnings.get(number, 0) != found.get(number, 0):
            changes.append("warning %s %d -> %d" % (number, base_warnings.get(number, 0), found.get(number, 0)))
    if atoms != base_atoms:
        changes.append("fitted atoms %d -> %d" % (base_atoms, atoms))
    return "; ".join(changes)


def main():
    parser = fit_runs.PARSER(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=fit_runs.DEFAULT_BIN, help=fit_runs.BIN_HELP)
    parser.add_argument("--jobs", type=fit_runs.above_zero, default=3,
                        help="fits run side by side (default %(default)s)")
    parser.add_argument("--parts", default="", help="comma-separated parts (default: every catalogue part)")
    parser.add_argument("--sizes", default="1,4", help="comma-separated sizes of every part (default %(default)s)")
    parser.add_argument("--big-sizes", default="16",
                        help="comma-separated further sizes of the transceiver parts (default %(default)s)")
    parser.add_argument("--schemes", default=",".join(SCHEMES),
                        help="comma-separated renaming schemes (default %(default)s)")
    parser.add_argument("--seeds", type=fit_runs.above_zero, default=3,
                        help="a count, not a list: seeds 1 to N of the shuffle and order schemes (default %(default)s)")
    parser.add_argument("--timeout", type=fit_runs.seconds, default=600,
                        help="seconds a fit may take (default %(default)s)")
    parser.add_argument("--keep", default="",
                        help="keep the designs and fits in this folder (default: a scratch folder, removed)")
    parser.add_argument("--all-outcomes", action="store_true", help="list every fit, not only the failures")
    args = parser.parse_args()
    ftk_fit = fit_runs.ftk_fit_in(args.bin)
    schemes = [s for s in args.schemes.split(",") if s]
    unknown = [s for s in schemes if s not in SCHEMES]
    if unknown or not schemes:
        fit_runs.fail("--schemes: %s (the schemes: %s)" % ("unknown scheme " + unknown[0] if unknown else "names none",
                                                           ", ".join(SCHEMES)))
    parts = fit_runs.parts_of(ftk_fit, args.parts)
    sizes = fit_runs.sizes_of(args.sizes)
    big_sizes = fit_runs.sizes_of(args.big_sizes, "--big-sizes", may_be_empty=True)
    started = time.time()
    workdir = fit_runs.scratch_folder(args.keep)

    def options_of(size, free):
        return ["--size", str(size)] + (["--free-transceivers"] if free else [])

    def folder_of(part, size, free):
        return os.path.join(workdir, "%s-x%d-%s" % (part, size, "free" if free else "pinned"))

    bases = list(designs_of(parts, sizes, big_sizes))

    def write_base(i):
        part, size, free = bases[i]
        folder = folder_of(part, size, free)
        project = os.path.join(folder, "base")
        path = os.path.join(folder, "design.json")
        fitted = os.path.join(folder, "fitted.json")
        # The written design's own fit is the baseline: the embedded one's memory files
        # ship with it, for every fit of its variants.
        status, output = fit_runs.run_fit(ftk_fit, part, None, project, options=options_of(size, free) +
                                          ["--write-design", path], timeout=args.timeout)
        files = [(name, os.path.join(project, name)) for name in sorted(os.listdir(project))
                 if os.path.isfile(os.path.join(project, name)) and not name.startswith(".")]
        if status == 0:
            status, output = fit_runs.run_fit(ftk_fit, part, path, project + "-own", extra_files=files,
                                              options=options_of(size, free) + ["--write-fitted-design", fitted],
                                              timeout=args.timeout)
        outcome = (warnings(output), fitted_atoms(fitted))
        return fit_runs.classify(status, output), placement(output), outcome, path, files

    rows = []
    pending = []
    try:
        for i, ((outcome, detail), placed, base_outcome, path, files) in fit_runs.run_all(args.jobs, len(bases),
                                                                                          write_base):
            part, size, free = bases[i]
            base = (part, "x%d" % size, "free" if free else "pinned")
            if outcome != "fitted":
                rows.append(base + ("baseline", "", outcome, detail))
                continue
            with open(path) as f:
                design = json.load(f)
            for number, (scheme, seed, edited) in enumerate(variants(design, schemes, args.seeds)):
                edited_path = os.path.join(folder_of(part, size, free), "v%d.json" % number)
                with open(edited_path, "w") as f:
                    json.dump(edited, f, ensure_ascii=False)
                pending.append((base, scheme, seed, edited_path, files, placed, base_outcome, size, free))

        def fit(i):
            base, scheme, seed, path, files, placed, base_outcome, size, free = pending[i]
            project = path[:-len(".json")]
            fitted = project + "-fitted.json"
            status, output = fit_runs.run_fit(ftk_fit, base[0], path, project, extra_files=files,
                                              options=options_of(size, free) + ["--write-fitted-design", fitted],
                                              timeout=args.timeout)
            outcome, detail = fit_runs.classify(status, output)
            if outcome == "fitted":
                change = outcome_change(base_outcome, output, fitted_atoms(fitted))
                if change:
                    outcome, detail = "changed", change
            if outcome == "fitted" and scheme in ORDER_SCHEMES and placement(output) != placed:
                moved = sorted(name for name, where in placement(output).items() if placed.get(name) != where)
                outcome, detail = "moved", "%d atoms elsewhere, first %s" % (len(moved), moved[0] if moved else "")
            if not args.keep:
                shutil.rmtree(project, ignore_errors=True)
                os.remove(path)
                if os.path.exists(fitted):
                    os.remove(fitted)
            return outcome, detail

        for i, (outcome, detail) in fit_runs.run_all(args.jobs, len(pending), fit):
            base, scheme, seed = pending[i][:3]
            rows.append(base + (scheme, seed, outcome, detail))
            if args.all_outcomes or outcome != "fitted":
                print(" | ".join(rows[-1]), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)

    failures = [row for row in rows if row[5] != "fitted"]
    for row in failures:
        if row[3] == "baseline":
            print(" | ".join(row))
    counts = {}
    for row in rows:
        if row[3] != "baseline":
            key = (row[3], row[5])
            counts[key] = counts.get(key, 0) + 1
    print("designs: %d of %d parts, fits: %d, failures: %d, %.0f s" %
          (len(bases), len(parts), len(rows), len(failures), time.time() - started))
    for (scheme, outcome), count in sorted(counts.items()):
        print("  %s %s: %d" % (scheme, outcome, count))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
