#!/usr/bin/env python3
"""Fits every catalogue part's embedded design with the settings the library reads changed,
one at a time and in pairs, and with the host operations made to fail one by one, and
lists the runs that end in a fault.

  scripts/settings-sweep.py [--bin build/release/bin] [--jobs 3] [--parts P,Q]
                            [--keys REGEX] [--timeout 60] [--no-pairs] [--no-ops]
                            [--list-keys] [--all-outcomes]

The keys are found in the library's sources: every call of cfg_is_on, cfg_get_int_value,
cfg_get_value, ftk_cfg_get_int_in_range and ftk_cfg_get_walk_budget with a literal key,
the keys of the tables such calls read from, and the keys built from a format (the clock
limits and the rotation switches; the clock module's per-port promotion weights and
destinations are left out). A switch is set against its default (both ways when the
default is not a literal); an integer to 0, 1, 1000000 and -1, and then to the bottom and
the top of the range it accepts: the range a run's error 184055 stated for it on that
part, else the range its call spells with numbers, INT_MAX, INT_MIN and the file's named
constants, else 0 and INT_MAX; and each integer key past the int range both ways, once.
Pairs of integers read on a part go to the ends of their ranges together: two keys of one
source file at every combination of ends, two walk budgets or clock limits of different
modules both at the bottom. Each part's host operations that `--trace` lists as able to fail are made to fail
one at a time (host_fail_ops). A run whose key the fit does not read on that part
("unknown setting", or "not read before the fit stopped") is counted, not listed; the
faults that README and docs/modules.md give as a switch's own purpose are listed apart as
expected: the internal error of ftk_die_after_fpp and
ftk_module_io_die_on_bad_refclk_io_placement, and those of the clock module switched off.
A few keys are read only when another setting is on (the split of bonded transceiver
groups): their runs set that one too.

The faults: a crash or sanitizer report, a run past the timeout, status 3, a failed fit
without an error, a refusal of more than one line, an internal error (except where a host
operation was made to fail: the library reports some refusals of the host so), and

  blamed-other      error 184055 names a setting the run did not set;
  posted-twice      one run posts 184055 for one setting twice;
  range-moved       184055 states another range for a setting than a single run stated
                    before on the same part;
  refused-in-range  a value at an end of its stated range is refused;
  unnamed           an integer setting inside its range fails the fit, and no error
                    names it (in a pair, neither);
  false-unknown     "unknown setting" from a fit that stopped before its end;
  past-int          a whole number past the int range is not refused before the fit,
                    with the range;
  forced-unnamed    the status line of a fit with a forced host operation does not name it;
  forced-silent     no message of such a fit names it;
  free-silent       --free-transceivers at --size 1 is taken without a warning.

Exits 1 when a run ends in a fault.
"""

import argparse
import os
import re
import shutil
import sys
import time

import fit_runs

CALL = re.compile(r'\b(cfg_is_on|cfg_get_int_value|cfg_get_value|ftk_cfg_get_int_in_range|ftk_cfg_get_walk_budget)'
                  r'\(\s*("[^"]+"|[^,)]+)(?:\s*,\s*([^,)]+))?')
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
UNREAD = re.compile(r"unknown setting '([^']+)'|setting '([^']+)' not read before the fit stopped")
UNKNOWN = re.compile(r"unknown setting '([^']+)'")
STATED_RANGE = re.compile(r"Setting (\S+) has the value -?\d+, outside the range (-?\d+) to (-?\d+) that it accepts")
RANGE_CALL = "ftk_cfg_get_int_in_range("
BUDGET_CALL = "ftk_cfg_get_walk_budget("
ERROR_LINE = re.compile(r"^\s*Error \((\d+)\): (.*)$", re.M)
STATUS_LINE = re.compile(r"^fit: (succeeded|failed) \(\d+ errors, \d+ warnings\)(?: in stage ([^,\n]+))?"
                         r"(?:, (?:at operation (.+)|though operation (.+) failed))?$", re.M)
# The stages a fit that ran to its end can fail in.
END_STAGES = ("fitter error check", "fitter placement check")
FORCED_MESSAGE = re.compile(r"^\s*(?:Warning \(170014\)|Error \(170011\)): Host operation (.+?) failed", re.M)
FAILABLE = re.compile(r"^host_fail_ops can make fail:\n((?:  .*\n)*)", re.M)
INT_MIN, INT_MAX = -2147483648, 2147483647
PAST_INT = re.compile(r"^ftk-fit: setting '([^']+)': (\S+) is outside the range -2147483648 to 2147483647")
# Integer keys that bound a walk of the device's routing or the clocks a design may use:
# their pairs across modules are tried at the bottom together.
BOUNDING = re.compile(r"_hops$|_depth_limit$|_allowed$")
# Integer settings that fake what the device offers, for testing: the failure they cause is
# told as the device's (docs/modules.md).
FAKES = ("ftk_fake_mac_device_count",)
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
    """({key: (kind, set of defaults)}, {key: set of source files}): kind "switch" or
    "int"; a default None when the call gives none the script can read."""
    keys = {}
    files = {}

    def add(key, kind, default, path):
        known_kind, defaults = keys.setdefault(key, (kind, set()))
        if known_kind != kind:
            keys[key] = ("int", defaults)
        keys[key][1].add(default)
        files.setdefault(key, set()).add(path)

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
                add(key, kind, default_of(kind, default), path)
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
                add(key, kind, None, path)
    for key, kind, default in FORMAT_KEYS:
        add(key, kind, default, os.path.join(root, "fitter", "ftk", "clocks", "ftk_module_clocks_design.cpp"))
    return keys, files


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
    """{key: (bottom, top)} of the ftk_cfg_get_int_in_range and ftk_cfg_get_walk_budget
    calls whose key is a literal and whose bounds are spelled out (a walk budget's top is
    INT_MAX); a key with two different ranges is left out."""
    ranges = {}
    for path in library_sources(root):
        with open(path) as f:
            text = f.read()
        for call, count in ((RANGE_CALL, 4), (BUDGET_CALL, 3)):
            at = text.find(call)
            while at >= 0:
                arguments = call_arguments(text, at + len(call))
                at = text.find(call, at + 1)
                if not arguments or len(arguments) != count or not re.fullmatch(r'"[^"]+"', arguments[0]):
                    continue
                key = arguments[0].strip('"')
                top = arguments[3] if count == 4 else "INT_MAX"
                bounds = (bound_value(arguments[2], text), bound_value(top, text))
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


def expected_fault(settings, detail):
    return any(settings == [(k, v)] and text in detail for k, v, text in EXPECTED_FAULTS)


def module_of(files):
    """The library folder of a key's reads ("clocks", "hssi", ...)."""
    return min(os.path.basename(os.path.dirname(path)) for path in files)


class RUN:
    """One fit: its part, settings ([(key, value)]), extra options, and what it is for:
    "base", "single", "end", "pair", "past-int", "op" or "free"."""

    def __init__(self, part, settings, purpose, options=(), op=None):
        self.part, self.settings, self.purpose, self.options, self.op = part, settings, purpose, list(options), op

    def label(self):
        text = " ".join("%s=%s" % kv for kv in self.settings) or "(no setting)"
        if self.op:
            text = "host_fail_ops=" + self.op
        if self.options:
            text += " " + " ".join(o for o in self.options if o != "--trace")
        return text.strip()


def analyse(run, status, output):
    """(outcome, detail, faults, facts) of one run: faults [(class, detail)] beyond the
    outcome's own, facts what later runs build on."""
    outcome, detail = fit_runs.classify(status, output)
    keys = [k for k, _ in run.settings]
    faults = []
    stated = STATED_RANGE.findall(output)
    facts = {"stated": {}, "unread": set(), "failable": []}
    for key, bottom, top in stated:
        facts["stated"].setdefault(key, (int(bottom), int(top)))
    for found in UNREAD.finditer(output):
        facts["unread"].add(found.group(1) or found.group(2))
    if run.purpose == "base":
        found = FAILABLE.search(output)
        if found:
            facts["failable"] = [line.strip() for line in found.group(1).splitlines() if line.strip()]
    if outcome == "failed" and "184055" in detail:
        outcome = "refused"
    if run.op and outcome == "internal":
        # The library reports some refusals of the host as its own internal error.
        outcome = "failed"
    counted = {}
    for key, _, _ in stated:
        counted[key] = counted.get(key, 0) + 1
    for key, count in sorted(counted.items()):
        if key not in keys:
            faults.append(("blamed-other", "184055 names %s" % key))
        if count > 1:
            faults.append(("posted-twice", "184055 for %s %d times" % (key, count)))
    if run.purpose == "end":
        for key in keys:
            if key in counted:
                faults.append(("refused-in-range", next(l for l in ERROR_LINE.findall(output) if key in l[1])[1]))
    status_line = STATUS_LINE.search(output)
    errors = " ".join(text for _, text in ERROR_LINE.findall(output))
    int_keys = [k for k in keys if k in INT_KEYS and k not in FAKES]
    if (status == 1 and run.purpose in ("single", "end", "pair") and int_keys and
            not any(k in counted for k in int_keys) and not any(k in errors for k in int_keys)):
        faults.append(("unnamed", detail))
    ran_to_end = status_line is not None and (status_line.group(1) == "succeeded" or
                                              status_line.group(2) in END_STAGES)
    if UNKNOWN.search(output) and status_line is not None and not ran_to_end:
        faults.append(("false-unknown", "%s in stage %s" % (UNKNOWN.search(output).group(0), status_line.group(2))))
    if run.purpose == "past-int":
        found = PAST_INT.search(output)
        if status != 2 or not found or found.group(1) != keys[0]:
            faults.append(("past-int", "status %s: %s" % (status, output.strip().splitlines()[-1:] or "")))
        else:
            outcome = "refused"
    if run.op:
        named = status_line and run.op in (status_line.group(3), status_line.group(4))
        if status in (0, 1) and not named:
            faults.append(("forced-unnamed", status_line.group(0) if status_line else "no status line"))
        if status in (0, 1) and run.op not in FORCED_MESSAGE.findall(output):
            faults.append(("forced-silent", "no 170014 or 170011 names it"))
    if run.purpose == "free" and "--free-transceivers has no effect" not in output:
        faults.append(("free-silent", "no warning"))
    return outcome, detail, faults, facts


INT_KEYS = set()
FAULT_CLASSES = ("blamed-other", "posted-twice", "range-moved", "refused-in-range", "unnamed", "false-unknown",
                 "past-int", "forced-unnamed", "forced-silent", "free-silent")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="build/release/bin", help="folder of ftk-fit")
    parser.add_argument("--jobs", type=int, default=3, help="fits run side by side (default 3)")
    parser.add_argument("--parts", default="", help="comma-separated parts (default: every catalogue part)")
    parser.add_argument("--keys", default="", help="only the keys this regular expression finds")
    parser.add_argument("--timeout", type=float, default=60, help="seconds a run may take")
    parser.add_argument("--no-pairs", action="store_true", help="leave the pairs of settings out")
    parser.add_argument("--no-ops", action="store_true", help="leave the forced host operations out")
    parser.add_argument("--list-keys", action="store_true", help="print the keys with their values and stop")
    parser.add_argument("--all-outcomes", action="store_true", help="list every run, not only the faults")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    keys, files = discover_keys(root)
    if args.keys:
        keys = {k: v for k, v in keys.items() if re.search(args.keys, k)}
    INT_KEYS.update(k for k, (kind, _) in keys.items() if kind == "int")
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
    runs = []
    rows = []
    counts = {}
    read_keys = set()
    # (part, key) -> the range a single run's 184055 stated on that part.
    stated_ranges = {}
    # part -> the keys read on it; part -> the host operations that can fail there.
    read_on = {}
    failable = {}

    def fit(run):
        project = os.path.join(workdir, "run%d" % id(run))
        options = list(run.options)
        companions = []
        for key, value in run.settings:
            options += ["--set", "%s=%s" % (key, value)]
            companions += [c for prefix, c in COMPANIONS if key.startswith(prefix) and c not in companions]
        for companion in companions:
            options += ["--set", companion]
        if run.op:
            options += ["--set", "host_fail_ops=" + run.op]
        status, output = fit_runs.run_fit(ftk_fit, run.part, None, project, options=options, timeout=args.timeout)
        shutil.rmtree(project, ignore_errors=True)
        return status, output

    def tally(batch):
        runs.extend(batch)
        results = fit_runs.run_all(args.jobs, len(batch), lambda j: fit(batch[j]))
        for i, (status, output) in results:
            run = batch[i]
            outcome, detail, faults, facts = analyse(run, status, output)
            keys_set = [k for k, _ in run.settings]
            # A range that depends on the other key of a pair may differ from a single run's.
            for key, bounds in facts["stated"].items():
                known = stated_ranges.get((run.part, key))
                if key in keys_set and run.purpose != "pair" and known is not None and known != bounds:
                    faults.append(("range-moved", "%s: %d to %d, before %d to %d" % ((key,) + bounds + known)))
                if key in keys_set and run.purpose == "single":
                    stated_ranges.setdefault((run.part, key), bounds)
            if run.purpose == "base":
                failable[run.part] = facts["failable"]
            unread = [k for k in keys_set if k in facts["unread"]]
            if unread and outcome in fit_runs.SOUND_OUTCOMES and not faults:
                outcome = "unread"
            elif run.purpose in ("single", "end"):
                for key in keys_set:
                    read_keys.add(key)
                    read_on.setdefault(run.part, set()).add(key)
            if outcome in fit_runs.FAULT_OUTCOMES and expected_fault(run.settings, detail):
                outcome = "expected"
            for name, _ in faults:
                counts[name] = counts.get(name, 0) + 1
            counts[outcome] = counts.get(outcome, 0) + 1
            shown = faults or [(outcome, detail)]
            if args.all_outcomes or faults or outcome in fit_runs.FAULT_OUTCOMES or outcome == "expected":
                for name, text in shown:
                    rows.append((run.part, run.label(), name, text))
                    print(" | ".join(rows[-1]), flush=True)

    try:
        tally([RUN(part, [], "base", ["--trace"]) for part in parts] +
              [RUN(part, [(key, value)], "single") for part in parts for key, (kind, defaults) in sorted(keys.items())
               for value in values_of(kind, defaults)])
        # The ends of each range, where a value is accepted and used as it is.
        tried = {(run.part, tuple(run.settings)) for run in runs}
        ends = {}
        batch = []
        for part in parts:
            for key in sorted(INT_KEYS & read_on.get(part, set())):
                # A key that takes every int (a clock limit, negative for none) ends at 0.
                bounds = stated_ranges.get((part, key), spelled.get(key, (0, INT_MAX)))
                ends[(part, key)] = list(dict.fromkeys(str(b) for b in bounds))
                batch += [RUN(part, [(key, value)], "end") for value in ends[(part, key)]
                          if (part, ((key, value),)) not in tried]
        # Past the int range: the driver refuses it whatever the key.
        for key in sorted(INT_KEYS):
            batch += [RUN(parts[0], [(key, str(value))], "past-int") for value in (INT_MAX + 1, INT_MIN - 1)]
        batch += [RUN(part, [], "free", ["--free-transceivers"]) for part in parts]
        tally(batch)
        if not args.no_pairs:
            batch = []
            for part in parts:
                ended = sorted(key for p, key in ends if p == part)
                for i, a in enumerate(ended):
                    for b in ended[i + 1:]:
                        if files[a] & files[b]:
                            combos = [(x, y) for x in ends[(part, a)] for y in ends[(part, b)]]
                        elif BOUNDING.search(a) and BOUNDING.search(b) and module_of(files[a]) != module_of(files[b]):
                            combos = [(ends[(part, a)][0], ends[(part, b)][0])]
                        else:
                            continue
                        batch += [RUN(part, [(a, x), (b, y)], "pair") for x, y in combos]
            tally(batch)
        if not args.no_ops:
            tally([RUN(part, [], "op", op=op) for part in parts for op in failable.get(part, [])])
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    never_read = sorted(set(keys) - read_keys)
    purposes = {}
    for run in runs:
        purposes[run.purpose] = purposes.get(run.purpose, 0) + 1
    print("runs: %d (%s), %d keys (%d read on no part) on %d parts, %.0f s" %
          (len(runs), ", ".join("%s %d" % kv for kv in sorted(purposes.items())), len(keys), len(never_read),
           len(parts), time.time() - started))
    for outcome, count in sorted(counts.items()):
        print("  %s: %d" % (outcome, count))
    if never_read:
        print("read on no part: " + " ".join(never_read))
    return 1 if any(row[2] in fit_runs.FAULT_OUTCOMES or row[2] in FAULT_CLASSES for row in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
