#!/usr/bin/env python3
"""Fits every catalogue part's embedded design with the settings the library reads changed,
one at a time and in pairs, from the command line and from a settings file, and with the
host operations made to fail one by one and several at once, and lists the runs that end
in a fault.

  scripts/settings-sweep.py [--bin build/release/bin] [--jobs 3] [--parts P,Q]
                            [--keys REGEX] [--timeout 60] [--no-pairs] [--no-ops]
                            [--no-files] [--list-keys] [--all-outcomes]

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
one at a time (host_fail_ops), then two at once: each that ended the fit alone beside one
the fit went past alone (in either order) and beside the next that ended it, and those the
fit went past beside each other; and one name no host operation has, and one operation of
another part that this part's fit does not perform. A settings file (--ini) gives each
part two keys nothing reads, one misspelt and one in upper case, and then, one run each,
every key read on the part with an empty value. A run whose key the fit does not read on that part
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
  forced-unnamed    the status line of a fit with a forced host operation does not name it
                    (with several, none of them);
  forced-silent     no message of such a fit names it, nor, for one a fit that stopped
                    early did not reach, the driver's "not reached" line;
  forced-misnamed   with several forced operations, the status line names another than the
                    one that ended the fit alone (when one alone did), though the trace
                    shows the fit stopped at the last forced failure (where it went on past
                    that one too, the host cannot tell whose refusal a later step failed
                    on: the run is counted as "past-each", not listed);
  op-name-taken     a name no host operation has is not refused before the fit, or one the
                    fit did not perform is not refused after a fit that ran to its end;
  file-silent       a key of a settings file that nothing read is not named with its line;
  empty-taken       an empty value of a key read as a switch or a number is not refused,
                    naming the key;
  free-silent       --free-transceivers at --size 1 is taken without a warning.

Exits 1 when a run ends in a fault.
"""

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
NOT_REACHED = re.compile(r"^ftk-fit: host_fail_ops: operation '(.+)' not reached before the fit stopped$", re.M)
NOT_PERFORMED = re.compile(r"^ftk-fit: host_fail_ops: operation '(.+)' not performed by the fit, which ran to its end$",
                           re.M)
UNKNOWN_OP = re.compile(r"^ftk-fit: host_fail_ops: unknown operation '(.+)'$", re.M)
# A name no host operation has.
NO_SUCH_OP = "FSAC_NO_SUCH_OP"
FILE_UNREAD = re.compile(r"^ftk-fit: warning: .*\.ini:(\d+): (?:unknown setting '([^']+)'|"
                         r"setting '([^']+)' not read before the fit stopped)", re.M)
BAD_VALUE = re.compile(r"^ftk-fit: setting '([^']+)': expected ", re.M)
# The keys of a settings file that nothing reads: a misspelling, and a key read on the part
# spelt in upper case (keys are case-sensitive).
MISSPELT_KEY = "ftk_enable_regpackk"
FAILABLE = re.compile(r"^host_fail_ops can make fail:\n((?:  .*\n)*)", re.M)
TRACE = re.compile(r"^trace:\n(.*?)^host_fail_ops can make fail:\n", re.M | re.S)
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

    def add(key, kind, default, path, typed):
        if typed:
            TYPED_KEYS.add(key)
        known_kind, defaults = keys.setdefault(key, (kind, set()))
        if known_kind != kind:
            keys[key] = ("int", defaults)
        keys[key][1].add(default)
        files.setdefault(key, set()).add(path)

    literal_keys = set()
    table_files = {}
    table_typed = {}
    for path in library_sources(root):
        with open(path) as f:
            text = f.read()
        for call in CALL.finditer(text):
            function, argument, default = call.groups()
            kind = "switch" if function in SWITCH_CALLS else "int"
            typed = function != "cfg_get_value"
            if argument.startswith('"'):
                key = argument.strip('"')
                literal_keys.add(key)
                add(key, kind, default_of(kind, default), path, typed)
            elif not argument.startswith(("const ", "key", "stl_sprintf", "\\")):
                table_files.setdefault(path, kind)
                table_typed[path] = table_typed.get(path, False) or typed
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
                add(key, kind, None, path, table_typed[path])
    for key, kind, default in FORMAT_KEYS:
        add(key, kind, default, os.path.join(root, "fitter", "ftk", "clocks", "ftk_module_clocks_design.cpp"), True)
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
    "base", "single", "end", "pair", "past-int", "op", "ops", "op-name", "file", "empty" or
    "free"; the host operations it makes fail, and the lines of its settings file."""

    def __init__(self, part, settings, purpose, options=(), op=None, ini=None):
        self.part, self.settings, self.purpose, self.options = part, settings, purpose, list(options)
        self.ops = op.split(",") if op else []
        self.ini = ini or []

    def label(self):
        text = " ".join("%s=%s" % kv for kv in self.settings) or "(no setting)"
        if self.ops:
            text = "host_fail_ops=" + ",".join(self.ops)
        if self.ini:
            text = "--ini [" + "; ".join(self.ini) + "]"
        if self.options:
            text += " " + " ".join(o for o in self.options if o != "--trace")
        return text.strip()


def went_past_last_failure(output):
    """Whether the trace shows the fit ran a step of the host (an operation host_fail_ops
    can make fail, not failed) after the last forced failure, before the clean-up stage
    that follows it."""
    found, listed = TRACE.search(output), FAILABLE.search(output)
    if not found or not listed:
        return False
    steps = {line.strip() for line in listed.group(1).splitlines()}
    lines = found.group(1).splitlines()
    failed = [i for i, line in enumerate(lines) if line.endswith(" FAILED")]
    if not failed:
        return False
    for line in lines[failed[-1] + 1:]:
        if line == "fitter_post_cleanup()":
            return False
        if line[:line.find("(")] in steps:
            return True
    return False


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
    if run.ops and outcome == "internal":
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
    facts["ended_by"] = None
    if run.purpose in ("op", "ops"):
        named = status_line and (status_line.group(3) or status_line.group(4))
        facts["ended_by"] = status_line.group(3) if status_line and status == 1 else None
        if status in (0, 1) and named not in run.ops:
            faults.append(("forced-unnamed", status_line.group(0) if status_line else "no status line"))
        messages = FORCED_MESSAGE.findall(output) + NOT_REACHED.findall(output)
        for op in run.ops:
            if status in (0, 1) and op not in messages:
                faults.append(("forced-silent", "no 170014 or 170011 names %s, nor a \"not reached\" line" % op))
        expected = [op for op in run.ops if OP_ENDS.get((run.part, op))]
        if (run.purpose == "ops" and status in (0, 1) and len(expected) == 1 and
                (not status_line or status_line.group(3) != expected[0])):
            if went_past_last_failure(output):
                outcome = "past-each"
            else:
                faults.append(("forced-misnamed", "%s ended the fit alone: %s" %
                               (expected[0], status_line.group(0) if status_line else "no status line")))
    if run.purpose == "op-name":
        op = run.ops[-1]
        wanted = UNKNOWN_OP if op == NO_SUCH_OP else NOT_PERFORMED
        if status == 2 and op in wanted.findall(output):
            outcome, detail = "refused", wanted.search(output).group(0)
        else:
            faults.append(("op-name-taken", "status %s: %s" % (status, status_line.group(0) if status_line else "")))
    if run.purpose == "file":
        ran_to_end = status_line is not None and (status_line.group(1) == "succeeded" or
                                                  status_line.group(2) in END_STAGES)
        named = {(int(line), key or stopped) for line, key, stopped in FILE_UNREAD.findall(output)}
        for number, text in enumerate(run.ini, 1):
            key = text.split("=")[0]
            if text.startswith("#") or (number, key) in named:
                continue
            faults.append(("file-silent", "line %d, %s, not named" % (number, key)))
        if not ran_to_end and re.search(r"\.ini:\d+: unknown setting", output):
            faults.append(("false-unknown", "a file's key called unknown by a fit that stopped early"))
    if run.purpose == "empty":
        key = run.ini[0].split("=")[0]
        refused = key in BAD_VALUE.findall(output)
        if refused and status == 2:
            outcome, detail = "refused", "setting '%s': an empty value" % key
        elif key in TYPED_KEYS and key in READ_ON.get(run.part, set()) and not facts["unread"]:
            faults.append(("empty-taken", "status %s, no line refusing %s" % (status, key)))
    if run.purpose == "free" and "--free-transceivers has no effect" not in output:
        faults.append(("free-silent", "no warning"))
    return outcome, detail, faults, facts


INT_KEYS = set()
# Keys some call reads as a switch or a number, not only as text.
TYPED_KEYS = set()
# part -> the keys read on it; (part, op) -> whether the op alone ended the fit.
READ_ON = {}
OP_ENDS = {}
FAULT_CLASSES = ("blamed-other", "posted-twice", "range-moved", "refused-in-range", "unnamed", "false-unknown",
                 "past-int", "forced-unnamed", "forced-silent", "forced-misnamed", "op-name-taken", "file-silent",
                 "empty-taken", "free-silent")


def main():
    parser = fit_runs.PARSER(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=fit_runs.DEFAULT_BIN, help=fit_runs.BIN_HELP)
    parser.add_argument("--jobs", type=fit_runs.above_zero, default=3,
                        help="fits run side by side (default %(default)s)")
    parser.add_argument("--parts", default="", help="comma-separated parts (default: every catalogue part)")
    parser.add_argument("--keys", default="", help="only the keys this regular expression finds (default: every key)")
    parser.add_argument("--timeout", type=fit_runs.seconds, default=60,
                        help="seconds a run may take (default %(default)s)")
    parser.add_argument("--no-pairs", action="store_true", help="leave the pairs of settings out")
    parser.add_argument("--no-ops", action="store_true", help="leave the forced host operations out")
    parser.add_argument("--no-files", action="store_true", help="leave the settings files out")
    parser.add_argument("--list-keys", action="store_true", help="print the keys with their values and stop")
    parser.add_argument("--all-outcomes", action="store_true", help="list every run, not only the faults")
    args = parser.parse_args()
    root = fit_runs.REPOSITORY
    keys, files = discover_keys(root)
    if args.keys:
        try:
            found = re.compile(args.keys)
        except re.error as error:
            fit_runs.fail("--keys: %s is not a regular expression: %s" % (args.keys, error))
        keys = {k: v for k, v in keys.items() if found.search(k)}
    if not keys:
        fit_runs.fail("no key the library reads matches --keys %s" % args.keys if args.keys else
                      "no key found in the library's sources under %s" % os.path.join(root, "fitter"))
    INT_KEYS.update(k for k, (kind, _) in keys.items() if kind == "int")
    spelled = spelled_ranges(root)
    if args.list_keys:
        for key, (kind, defaults) in sorted(keys.items()):
            bounds = " (range %d to %d)" % spelled[key] if kind == "int" and key in spelled else ""
            print("%s %s %s%s" % (key, kind, " ".join(values_of(kind, defaults)), bounds))
        print("keys: %d" % len(keys))
        return 0

    ftk_fit = fit_runs.ftk_fit_in(args.bin)
    parts = fit_runs.parts_of(ftk_fit, args.parts)
    started = time.time()
    workdir = fit_runs.scratch_folder("")
    runs = []
    rows = []
    counts = {}
    read_keys = set()
    # (part, key) -> the range a single run's 184055 stated on that part.
    stated_ranges = {}
    # part -> the keys read on it; part -> the host operations that can fail there.
    read_on = READ_ON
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
        if run.ops:
            options += ["--set", "host_fail_ops=" + ",".join(run.ops)]
        if run.ini:
            os.makedirs(project, exist_ok=True)
            ini = os.path.join(project, "settings.ini")
            with open(ini, "w") as f:
                f.write("".join(line + "\n" for line in run.ini))
            options += ["--ini", ini]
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
            if run.purpose == "op":
                OP_ENDS[(run.part, run.ops[0])] = facts["ended_by"] == run.ops[0]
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
            batch = []
            every_op = sorted(set(op for ops in failable.values() for op in ops))
            for part in parts:
                ops = failable.get(part, [])
                ending = [op for op in ops if OP_ENDS.get((part, op))]
                past = [op for op in ops if OP_ENDS.get((part, op)) is False]
                for i, op in enumerate(ending):
                    if past:
                        other = past[i % len(past)]
                        batch.append(RUN(part, [], "ops", ["--trace"],
                                         op=",".join([other, op] if i % 2 == 0 else [op, other])))
                    if i + 1 < len(ending):
                        batch.append(RUN(part, [], "ops", ["--trace"], op=ending[i] + "," + ending[i + 1]))
                batch += [RUN(part, [], "ops", ["--trace"], op=past[i] + "," + past[i + 1])
                          for i in range(len(past) - 1)]
                if ops:
                    batch.append(RUN(part, [], "op-name", op=ops[0] + "," + NO_SUCH_OP))
                absent = [op for op in every_op if op not in ops]
                if absent:
                    batch.append(RUN(part, [], "op-name", op=absent[0]))
            tally(batch)
        if not args.no_files:
            batch = []
            for part in parts:
                read = sorted(read_on.get(part, set()))
                upper = [key.upper() for key in read if key.upper() not in keys][:1]
                batch.append(RUN(part, [], "file", ini=["# keys nothing reads", MISSPELT_KEY + "=on"] +
                                 [key + "=on" for key in upper]))
                # A key the part's own options give (--set wins over the file) is not the file's.
                given = fit_runs.part_options(part)
                batch += [RUN(part, [], "empty", ini=[key + "="]) for key in read
                          if not any(option.startswith(key + "=") for option in given)]
            tally(batch)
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
