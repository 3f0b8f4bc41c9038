#!/usr/bin/env python3
"""Fits every catalogue part's embedded design with one setting the library reads changed
at a time, and lists the runs that end in a fault: a crash or sanitizer report, a run past
the timeout, an internal error, a failed fit without an error, status 3.

  scripts/settings-sweep.py [--bin build/release/bin] [--jobs 2] [--parts P,Q]
                            [--keys REGEX] [--timeout 60] [--list-keys] [--all-outcomes]

The keys are found in the library's sources: every call of cfg_is_on, cfg_get_int_value,
cfg_get_value and ftk_cfg_get_int_in_range with a literal key, the keys of the tables such
calls read from, and the keys built from a format (the clock limits and the rotation
switches; the clock module's per-port promotion weights and destinations are left out).
A switch is set against its default (both ways when the default is not a literal); an
integer to 0, 1, 1000000 and -1, and then to the bottom and the top of the range it
accepts: the range a run's error 184055 states for it on that part, else the range its
ftk_cfg_get_int_in_range call spells with numbers, INT_MAX, INT_MIN and the file's named
constants. A run whose key the fit does not read on that part
("unknown setting") is counted, not listed. The faults that README and docs/modules.md
give as a switch's own purpose are listed apart as expected: the internal error of
ftk_die_after_fpp and ftk_module_io_die_on_bad_refclk_io_placement, and those of the clock
module switched off. A few keys are read only when another setting is on (the split of
bonded transceiver groups): their runs set that one too. Exits 1 when a run ends in another
fault.
"""

import argparse
import os
import re
import shutil
import sys
import time

import fit_runs

CALL = re.compile(r'\b(cfg_is_on|cfg_get_int_value|cfg_get_value|ftk_cfg_get_int_in_range)\(\s*("[^"]+"|[^,)]+)'
                  r'(?:\s*,\s*([^,)]+))?')
KEY_SHAPE = re.compile(r'([{,(=]?)\s*"([a-z][a-z0-9]*(?:_[A-Za-z0-9]+){2,})"')
SWITCH_CALLS = ("cfg_is_on", "cfg_get_value")
INTEGER_VALUES = ("0", "1", "1000000", "-1")
# Keys the library builds from a format; (key, kind, default).
FORMAT_KEYS = [("fsac_clock_manager_max_%ss_allowed" % word, "int", None) for word in ("gclk", "lclk", "pclk", "clock")]
FORMAT_KEYS += [("ftk_module_clocks_rotate_" + cell, "switch", "on") for cell in ("PLL_OUTPUT_COUNTER", "PLL_EXTCLK_OUTPUT")]
# The faults a switch exists for: (key, value, text the internal error holds).
EXPECTED_FAULTS = [
    ("ftk_die_after_fpp", "on", "As you wish."),
    ("ftk_module_io_die_on_bad_refclk_io_placement", "on", "FPP Error - Design had global clock drivers routed"),
    ("ftk_periphery_placement_module_clocks_enable", "off", ""),
]
UNREAD = re.compile(r"unknown setting '([^']+)'")
STATED_RANGE = re.compile(r"Setting (\S+) has the value -?\d+, outside the range (-?\d+) to (-?\d+) that it accepts")
RANGE_CALL = "ftk_cfg_get_int_in_range("
BOUND_NAMES = {"INT_MAX": 2147483647, "INT_MIN": -2147483648}
# Keys the fit reads only when another setting is on: (key prefix, the other setting).
COMPANIONS = [
    ("ftk_module_hssi_bonding_", "ftk_module_hssi_duplicate_bonded_tx_plls=on"),
    ("ftk_module_hssi_dump_netlist", "ftk_module_hssi_duplicate_bonded_tx_plls=on"),
    ("ftk_module_clocks_allow_dedicated_pins_without_merging", "ftk_module_clocks_enable_merging=off"),
]


def library_sources(root):
    for folder, _, files in os.walk(os.path.join(root, "fitter")):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


def default_of(kind, text):
    if text is None:
        return "off" if kind == "switch" else None
    text = text.strip()
    if kind == "switch":
        return {"true": "on", "false": "off"}.get(text)
    return text if re.fullmatch(r"-?\d+", text) else None


def discover_keys(root):
    """{key: (kind, set of defaults)}: kind "switch" or "int"; a default None when the
    call gives none the script can read."""
    keys = {}

    def add(key, kind, default):
        known_kind, defaults = keys.setdefault(key, (kind, set()))
        if known_kind != kind:
            keys[key] = ("int", defaults)
        keys[key][1].add(default)

    literal_keys = set()
    table_files = {}
    for path in library_sources(root):
        with open(path) as f:
            text = f.read()
        for call in CALL.finditer(text):
            function, argument, default = call.groups()
            kind = "switch" if function in SWITCH_CALLS else "int"
            if argument.startswith('"'):
                key = argument.strip('"')
                literal_keys.add(key)
                add(key, kind, default_of(kind, default))
            elif not argument.startswith(("const ", "key", "stl_sprintf", "\\")):
                table_files.setdefault(path, kind)
    # The tables a call reads its key from hold literals of the same shape and prefix.
    prefixes = {key.split("_")[0] for key in literal_keys}
    for path, kind in sorted(table_files.items()):
        with open(path) as f:
            text = f.read()
        for found in KEY_SHAPE.finditer(text):
            before, key = found.groups()
            if key.split("_")[0] not in prefixes:
                continue
            # A table entry's default is the table's, which a call site does not show.
            if key not in keys or before in ("{", ","):
                add(key, kind, None)
    for key, kind, default in FORMAT_KEYS:
        add(key, kind, default)
    return keys


def call_arguments(text, start):
    """The top-level arguments of the call whose '(' ends at `start`, or None when the call
    does not close."""
    depth, arguments, current = 0, [], ""
    for c in text[start:]:
        if c == ")" and depth == 0:
            return arguments + [current.strip()]
        if c == "," and depth == 0:
            arguments.append(current.strip())
            current = ""
            continue
        depth += {"(": 1, "[": 1, "{": 1, ")": -1, "]": -1, "}": -1}.get(c, 0)
        current += c
    return None


def bound_value(expression, text):
    """The integer a bound spells, or None: numbers, INT_MAX, INT_MIN and the constants
    the file defines as a number, with + - * and parentheses."""
    def name(found):
        word = found.group(0)
        if word in BOUND_NAMES:
            return str(BOUND_NAMES[word])
        defined = re.search(r"\b" + re.escape(word) + r"\s*=\s*(-?\d+)\s*;", text)
        return defined.group(1) if defined else word
    spelled = re.sub(r"[A-Za-z_][A-Za-z0-9_]*", name, expression)
    if not re.fullmatch(r"[\d\s+\-*()]+", spelled):
        return None
    try:
        return int(eval(spelled, {"__builtins__": {}}))
    except (SyntaxError, ValueError, ZeroDivisionError):
        return None


def spelled_ranges(root):
    """{key: (bottom, top)} of the ftk_cfg_get_int_in_range calls whose key is a literal
    and whose bounds are spelled out; a key with two different ranges is left out."""
    ranges = {}
    for path in library_sources(root):
        with open(path) as f:
            text = f.read()
        at = text.find(RANGE_CALL)
        while at >= 0:
            arguments = call_arguments(text, at + len(RANGE_CALL))
            at = text.find(RANGE_CALL, at + 1)
            if not arguments or len(arguments) != 4 or not re.fullmatch(r'"[^"]+"', arguments[0]):
                continue
            key = arguments[0].strip('"')
            bounds = (bound_value(arguments[2], text), bound_value(arguments[3], text))
            if None in bounds or ranges.get(key, bounds) != bounds:
                ranges[key] = None
            else:
                ranges[key] = bounds
    return {key: bounds for key, bounds in ranges.items() if bounds is not None}


def values_of(kind, defaults):
    if kind == "int":
        return list(INTEGER_VALUES)
    if None in defaults or len(defaults) > 1:
        return ["on", "off"]
    return ["off" if "on" in defaults else "on"]


def expected_fault(key, value, detail):
    return any(key == k and value == v and text in detail for k, v, text in EXPECTED_FAULTS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="build/release/bin", help="folder of ftk-fit")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--parts", default="", help="comma-separated parts (default: every catalogue part)")
    parser.add_argument("--keys", default="", help="only the keys this regular expression finds")
    parser.add_argument("--timeout", type=float, default=60, help="seconds a run may take")
    parser.add_argument("--list-keys", action="store_true", help="print the keys with their values and stop")
    parser.add_argument("--all-outcomes", action="store_true", help="list every run, not only the faults")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    keys = discover_keys(root)
    if args.keys:
        keys = {k: v for k, v in keys.items() if re.search(args.keys, k)}
    spelled = spelled_ranges(root)
    if args.list_keys:
        for key, (kind, defaults) in sorted(keys.items()):
            bounds = " (range %d to %d)" % spelled[key] if kind == "int" and key in spelled else ""
            print("%s %s %s%s" % (key, kind, " ".join(values_of(kind, defaults)), bounds))
        print("keys: %d" % len(keys))
        return 0

    ftk_fit = os.path.abspath(os.path.join(args.bin, "ftk-fit"))
    parts = [p for p in args.parts.split(",") if p] or fit_runs.list_parts(ftk_fit)
    started = time.time()
    workdir = fit_runs.scratch_folder("")
    runs = [(part, None, None) for part in parts]
    runs += [(part, key, value) for part in parts for key, (kind, defaults) in sorted(keys.items())
             for value in values_of(kind, defaults)]

    def fit(i):
        part, key, value = runs[i]
        project = os.path.join(workdir, "run%d" % i)
        options = ["--set", "%s=%s" % (key, value)] if key else []
        for prefix, companion in COMPANIONS:
            if key and key.startswith(prefix):
                options += ["--set", companion]
        status, output = fit_runs.run_fit(ftk_fit, part, None, project, options=options, timeout=args.timeout)
        shutil.rmtree(project, ignore_errors=True)
        unread = key is not None and key in UNREAD.findall(output)
        outcome, detail = fit_runs.classify(status, output)
        if outcome == "failed" and "184055" in detail:
            outcome = "refused"
        stated = {k: (int(bottom), int(top)) for k, bottom, top in STATED_RANGE.findall(output)}
        return ("unread" if unread and outcome in fit_runs.SOUND_OUTCOMES else outcome), detail, stated

    rows = []
    counts = {}
    read_keys = set()
    # (part, key) -> the range a run's 184055 stated on that part.
    stated_ranges = {}

    def tally(first, count):
        for i, (outcome, detail, stated) in fit_runs.run_all(args.jobs, count, lambda j: fit(first + j)):
            part, key, value = runs[first + i]
            for stated_key, bounds in stated.items():
                stated_ranges[(part, stated_key)] = bounds
            if outcome in fit_runs.FAULT_OUTCOMES and expected_fault(key, value, detail):
                outcome = "expected"
            if outcome != "unread" and key is not None:
                read_keys.add(key)
            counts[outcome] = counts.get(outcome, 0) + 1
            setting = "%s=%s" % (key, value) if key else "(no setting)"
            if args.all_outcomes or outcome in fit_runs.FAULT_OUTCOMES or outcome == "expected":
                rows.append((part, setting, outcome, detail))
                print(" | ".join(rows[-1]), flush=True)

    try:
        tally(0, len(runs))
        # The ends of each range, where a value is accepted and used as it is.
        first = len(runs)
        tried = {(part, key, value) for part, key, value in runs}
        for part in parts:
            for key, (kind, _) in sorted(keys.items()):
                bounds = stated_ranges.get((part, key), spelled.get(key))
                if kind != "int" or bounds is None:
                    continue
                for value in dict.fromkeys(str(b) for b in bounds):
                    if (part, key, value) not in tried:
                        runs.append((part, key, value))
        tally(first, len(runs) - first)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    never_read = sorted(set(keys) - read_keys)
    print("runs: %d, %d keys (%d read on no part) on %d parts, %.0f s" %
          (len(runs), len(keys), len(never_read), len(parts), time.time() - started))
    for outcome, count in sorted(counts.items()):
        print("  %s: %d" % (outcome, count))
    if never_read:
        print("read on no part: " + " ".join(never_read))
    return 1 if any(row[2] in fit_runs.FAULT_OUTCOMES for row in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
