#!/usr/bin/env python3
"""Fits designs that a user edited at random: each catalogue part's written design with
one to three edits, and tells each outcome apart; lists the faults.

  scripts/design-fuzz.py [--bin build/release/bin] [--jobs 2] [--count 5000] [--seed 1]
                         [--parts P,Q] [--first N] [--timeout 120] [--save DIR] [--show]
                         [--edits KIND,...] [--list-edits] [--keep DIR]

Edit i (0 upwards from --first) is made to part i modulo the parts and is fixed by the
seed and i alone, so `--first i --count 1 --parts ...` with the same parts repeats it
(`--show` prints its edits). The edits: a parameter's value changed (a bool flipped; an
integer or enumeration to a nearby value, 0, negative, large, another atom's of the type;
keys and values inside and outside the ranges the format allows), added or removed; an
atom deleted, duplicated, renamed or given another type of its family or another mode; an
input rewired to another atom's output (of the same port or another), tied, dropped or
added; an output dropped or added; a location moved to another pad, to a location of
another kind, to one of another part, or removed; an assignment's value or variable
changed (I/O standards, numeric variables) or removed; a bank section renamed, revalued
or removed; and the structural edits: an input's or output's bit index moved, a clock
buffer's, counter's or other clock output into a data or enable input, a second destination
for an output (a load copied, now and then with its own loads behind it), a copy of an atom
with some or all of its loads moved to it, an atom's only driver removed (or every load of
one of its outputs cut). `--edits` draws from the named kinds only.

Outcomes: `refused` (status 2, the driver's one line), `failed` (status 1 with a numbered
error), `fitted` (status 0), and the faults: `internal` (error 170000), `crash` (a signal,
an escaped exception or a sanitizer report), `host-fault` (status 3), `silent-failure`
(status 1 without an error), `odd-refusal` (status 2 not in one line), `hang` (the
timeout). The faulting designs are saved with --save. Exits 1 when there is a fault.
"""

import copy
import json
import os
import random
import re
import shutil
import sys
import time

import fit_runs
from fit_runs import atom_parameters, drop_parameter, forget_atom

PLACED = re.compile(r"\b([A-Z][A-Z0-9]*):X(\d+)Y(\d+)S(\d+)\b")
BANKS = re.compile(r"its banks: ([^)]*)\)")

# What a user types for an I/O standard: names the fitter prints, and slips of them.
IO_STANDARDS = ["SSTL-15", "SSTL-15 Class I", "SSTL-135", "Differential 1.5-V SSTL", "LVDS", "mini-LVDS",
                "3.3-V LVTTL", "2.5-V LVCMOS", "1.8-V LVCMOS", "1.2-V HSUL", "1.5-V PCML", "HCSL", "1.35-V POD",
                "Differential 1.2-V HSTL Class I", "SSTL15", "lvds", ""]
VOLTAGES = ["1.5V", "1.2V", "1.35V", "1.8V", "2.5V", "3.3V", "0.9V", "1.5 V", "1.5", "", "5V"]
# Variables read as numbers, and a few others users set.
NUMERIC_VARIABLES = [629, 633, 675, 676, 817, 863, 864, 865, 866, 868, 896]
OTHER_VARIABLES = [516, 542, 667, 767, 1, 1023]
NUMBERS = ["0", "1", "-1", "4", "9", "18", "36", "150", "151", "2147483647", "-2147483648", "99999999999", "abc",
           "1.5", ""]
KEY_LIMITS = {"bool": 1024, "int": 1024, "enum": 8192, "lutmask": 4, "time": 64, "string": 64}
TIMES = ["0 bps", "1 bps", "100 Mbps", "1100 Mbps", "1 Gbps", "1.25 Gbps", "10 Gbps", "1000 Gbps", "1001 Gbps",
         "0.5 bps", "fast"]
STRINGS = ["", "missing.mif", "reconfig/channel_map.mif", "x"]


class POOLS:
    """What the written designs hold, for edits that look like a user's: per family the
    types, per type the ports and parameter values seen; per part its locations and banks."""

    def __init__(self, designs, placements, banks):
        self.types = {}
        self.inputs = {}
        self.outputs = {}
        self.values = {}
        self.locations = {}
        self.pins = set()
        self.banks = banks
        for part, design in designs.items():
            family = design["family"]
            self.types.setdefault(family, set())
            found = set()
            for atom in design["atoms"]:
                kind = atom["type"]
                self.types[family].add(kind)
                for term in atom.get("inputs", []):
                    self.inputs.setdefault(kind, set()).add((term["port"], term.get("index", 0)))
                for term in atom.get("outputs", []):
                    self.outputs.setdefault(kind, set()).add((term["port"], term.get("index", 0)))
                for pkind, key in atom_parameters(atom):
                    values = self.values.setdefault((kind, pkind, key), [])
                    value = atom["parameters"][pkind][key]
                    if value not in values:
                        values.append(value)
                if "location" in atom:
                    found.add(atom["location"])
                    if atom["location"].startswith("PIN_"):
                        self.pins.add(atom["location"])
            for kind, x, y, z in PLACED.findall(placements.get(part, "")):
                found.add("%s_X%s_Y%s_N%s" % (kind, x, y, z))
            self.locations[part] = sorted(found)
        self.types = {family: sorted(types) for family, types in self.types.items()}
        self.pins = sorted(self.pins)
        self.all_locations = sorted({l for ls in self.locations.values() for l in ls})
        self.all_banks = sorted({b for bs in banks.values() for b in bs})


class MUTATOR:
    def __init__(self, rng, pools, part, design):
        self.rng = rng
        self.pools = pools
        self.part = part
        self.design = design
        self.atoms = design["atoms"]

    def pick_atom(self, where=None):
        candidates = [a for a in self.atoms if where is None or where(a)]
        return self.rng.choice(candidates) if candidates else None

    def by_name(self, name):
        return next((a for a in self.atoms if a["name"] == name), None)

    # Parameters.

    def number_near(self, value, kind_key_values):
        r = self.rng
        choices = [value + 1, value - 1, value + 2, value - 2, 0, -1, 1, 2, 3, 13, 1000, 65535, 2 ** 31 - 1,
                   -2 ** 31]
        choices += [v for v in kind_key_values if isinstance(v, int) and v != value]
        if r.random() < 0.03:
            return r.choice([2 ** 31, -2 ** 31 - 1, 1.5, "1", None])
        return r.choice(choices)

    def new_value(self, atom, kind, key, value):
        r = self.rng
        seen = self.pools.values.get((atom["type"], kind, key), [])
        if kind == "bool":
            if r.random() < 0.03:
                return r.choice([1, "true", None])
            return not value if isinstance(value, bool) else r.choice([True, False])
        if kind in ("int", "enum"):
            return self.number_near(value if isinstance(value, int) else 0, seen)
        if kind == "lutmask":
            inputs = r.randint(0, 7)
            return {"inputs": inputs, "mask": "0x%x" % r.getrandbits(min(64, 2 ** min(inputs, 6)))}
        if kind == "time":
            return r.choice(TIMES + [v for v in seen if v != value])
        return r.choice(STRINGS + [v for v in seen if v != value])

    def change_parameter(self):
        atom = self.pick_atom(lambda a: a.get("parameters"))
        if atom is None:
            return self.add_parameter()
        kind, key = self.rng.choice(list(atom_parameters(atom)))
        value = atom["parameters"][kind][key]
        atom["parameters"][kind][key] = self.new_value(atom, kind, key, value)
        return "parameter %s %s of %s: %s -> %s" % (kind, key, atom["name"], json.dumps(value),
                                                    json.dumps(atom["parameters"][kind][key]))

    def add_parameter(self):
        r = self.rng
        atom = self.pick_atom()
        # Keys other atoms of the type have, else any key of a kind, now and then one beyond the kind's range.
        known = [(k, key) for (t, k, key) in self.pools.values if t == atom["type"]
                 and key not in atom.get("parameters", {}).get(k, {})]
        if known and r.random() < 0.7:
            kind, key = r.choice(known)
            seen = self.pools.values[(atom["type"], kind, key)]
            value = r.choice(seen) if r.random() < 0.5 else self.new_value(atom, kind, key, r.choice(seen))
        else:
            kind = r.choice(list(KEY_LIMITS))
            key = str(r.randrange(KEY_LIMITS[kind] + (1 if r.random() < 0.1 else 0)))
            value = self.new_value(atom, kind, key, {"bool": False, "time": "1 Gbps", "string": ""}.get(kind, 0))
        atom.setdefault("parameters", {}).setdefault(kind, {})[key] = value
        return "parameter %s %s of %s added: %s" % (kind, key, atom["name"], json.dumps(value))

    def remove_parameter(self):
        atom = self.pick_atom(lambda a: a.get("parameters"))
        if atom is None:
            return self.add_parameter()
        kind, key = self.rng.choice(list(atom_parameters(atom)))
        drop_parameter(atom, kind, key)
        return "parameter %s %s of %s removed" % (kind, key, atom["name"])

    # Atoms.

    def delete_atom(self):
        atom = self.pick_atom()
        self.atoms.remove(atom)
        # Mostly as a careful user would, leaving its loads unconnected; now and then not.
        if self.rng.random() < 0.85:
            forget_atom(self.design, atom["name"])
            return "atom %s deleted" % atom["name"]
        return "atom %s deleted, its loads left naming it" % atom["name"]

    def duplicate_atom(self):
        atom = self.pick_atom()
        twin = copy.deepcopy(atom)
        if self.rng.random() < 0.9:
            twin["name"] = atom["name"] + "_copy"
        if self.rng.random() < 0.5:
            twin.pop("location", None)
        self.atoms.insert(self.atoms.index(atom) + 1, twin)
        return "atom %s duplicated as %s" % (atom["name"], twin["name"])

    def rename_atom(self):
        r = self.rng
        atom = self.pick_atom()
        old = atom["name"]
        new = r.choice([old + "_r", "top|" + old, old.split("|")[-1], r.choice(self.atoms)["name"], "a:b|c"])
        atom["name"] = new
        if r.random() < 0.8:
            for other in self.atoms:
                for term in other.get("inputs", []):
                    if term.get("source") == old:
                        term["source"] = new
                for assignment in other.get("assignments", []):
                    if assignment.get("from") == old:
                        assignment["from"] = new
        return "atom %s renamed %s" % (old, new)

    def swap_type(self):
        r = self.rng
        atom = self.pick_atom()
        types = [t for t in self.pools.types[self.design["family"]] if t != atom["type"]]
        # Mostly a type that has every port the atom uses, so that the swap reads.
        ins = {(t["port"], t.get("index", 0)) for t in atom.get("inputs", [])}
        outs = {(t["port"], t.get("index", 0)) for t in atom.get("outputs", [])}
        fitting = [t for t in types
                   if ins <= self.pools.inputs.get(t, set()) and outs <= self.pools.outputs.get(t, set())]
        new = r.choice(fitting if fitting and r.random() < 0.7 else types)
        old = atom["type"]
        atom["type"] = new
        return "atom %s retyped %s -> %s" % (atom["name"], old, new)

    def change_mode(self):
        atom = self.pick_atom()
        old = atom.get("mode")
        atom["mode"] = self.rng.choice([0, 1, 2, 100, 389, 390, 391, -1])
        return "atom %s mode %s -> %s" % (atom["name"], old, atom["mode"])

    # Terminals.

    def output_of(self, port=None):
        """(atom, output) of some atom, of the given port when one has it."""
        pairs = [(a, o) for a in self.atoms for o in a.get("outputs", []) if port is None or o["port"] == port]
        return self.rng.choice(pairs) if pairs else (None, None)

    def connect(self, term, port=None):
        source, output = self.output_of(port)
        if source is None:
            source, output = self.output_of()
        for key in ("tie", "source", "output", "output_index"):
            term.pop(key, None)
        term["source"] = source["name"]
        term["output"] = output["port"]
        if output.get("index", 0):
            term["output_index"] = output["index"]
        return "%s %d[%d]" % (source["name"], output["port"], output.get("index", 0))

    def rewire_input(self):
        r = self.rng
        atom = self.pick_atom(lambda a: any("source" in t for t in a.get("inputs", [])))
        if atom is None:
            return self.add_input()
        term = r.choice([t for t in atom["inputs"] if "source" in t])
        old = "%s %d" % (term["source"], term["output"])
        new = self.connect(term, term["output"] if r.random() < 0.5 else None)
        return "input %d of %s: %s -> %s" % (term["port"], atom["name"], old, new)

    def tie_input(self):
        atom = self.pick_atom(lambda a: a.get("inputs"))
        if atom is None:
            return self.add_input()
        term = self.rng.choice(atom["inputs"])
        for key in ("source", "output", "output_index", "inverted", "tie"):
            term.pop(key, None)
        choice = self.rng.choice(["vcc", "gnd", "open"])
        if choice != "open":
            term["tie"] = choice
        return "input %d of %s tied %s" % (term["port"], atom["name"], choice)

    def drop_input(self):
        atom = self.pick_atom(lambda a: a.get("inputs"))
        if atom is None:
            return self.add_input()
        term = self.rng.choice(atom["inputs"])
        atom["inputs"].remove(term)
        if not atom["inputs"]:
            del atom["inputs"]
        return "input %d of %s dropped" % (term["port"], atom["name"])

    def add_input(self):
        r = self.rng
        atom = self.pick_atom(lambda a: self.pools.inputs.get(a["type"]))
        have = {(t["port"], t.get("index", 0)) for t in atom.get("inputs", [])}
        free = sorted(self.pools.inputs[atom["type"]] - have)
        port, index = r.choice(free) if free else (r.randrange(6069), 0)
        term = {"port": port}
        if index:
            term["index"] = index
        how = r.choice(["source", "source", "tie", "open"])
        if how == "source":
            what = self.connect(term)
        elif how == "tie":
            term["tie"] = what = r.choice(["vcc", "gnd"])
        else:
            what = "nothing"
        atom.setdefault("inputs", []).append(term)
        return "input %d[%d] of %s added from %s" % (port, index, atom["name"], what)

    def drop_output(self):
        atom = self.pick_atom(lambda a: a.get("outputs"))
        term = self.rng.choice(atom["outputs"])
        atom["outputs"].remove(term)
        if not atom["outputs"]:
            del atom["outputs"]
        if self.rng.random() < 0.8:
            for other in self.atoms:
                for t in other.get("inputs", []):
                    if (t.get("source") == atom["name"] and t.get("output") == term["port"]
                            and t.get("output_index", 0) == term.get("index", 0)):
                        for key in ("source", "output", "output_index", "inverted"):
                            t.pop(key, None)
        return "output %d of %s dropped" % (term["port"], atom["name"])

    def add_output(self):
        r = self.rng
        atom = self.pick_atom(lambda a: self.pools.outputs.get(a["type"]))
        have = {(t["port"], t.get("index", 0)) for t in atom.get("outputs", [])}
        free = sorted(self.pools.outputs[atom["type"]] - have)
        if not free:
            return self.rewire_input()
        port, index = r.choice(free)
        term = {"port": port}
        if index:
            term["index"] = index
        atom.setdefault("outputs", []).append(term)
        # Mostly it drives something: some other atom's input of the same port it drove elsewhere.
        if r.random() < 0.7:
            load = self.pick_atom(lambda a: a.get("inputs"))
            if load is not None:
                t = r.choice(load["inputs"])
                for key in ("tie", "source", "output", "output_index"):
                    t.pop(key, None)
                t.update({"source": atom["name"], "output": port})
                if index:
                    t["output_index"] = index
                return "output %d[%d] of %s added, driving %s %d" % (port, index, atom["name"], load["name"],
                                                                     t["port"])
        return "output %d[%d] of %s added" % (port, index, atom["name"])

    # Structural edits: the shapes a user gets by hand-editing a netlist's wiring.

    def move_bit(self):
        """An input's or an output's bit index moved to another bit of its port."""
        r = self.rng
        if r.random() < 0.6:
            atom = self.pick_atom(lambda a: any("source" in t for t in a.get("inputs", [])))
            if atom is None:
                return self.add_input()
            term = r.choice([t for t in atom["inputs"] if "source" in t])
            old = term.get("index", 0)
            new = self.new_bit(old)
            have = {(t["port"], t.get("index", 0)) for t in atom["inputs"]}
            if (term["port"], new) in have:
                return "input %d[%d] of %s kept: bit %d is taken" % (term["port"], old, atom["name"], new)
            term.pop("index", None)
            if new:
                term["index"] = new
            return "input %d of %s: bit %d -> %d" % (term["port"], atom["name"], old, new)
        atom = self.pick_atom(lambda a: a.get("outputs"))
        term = r.choice(atom["outputs"])
        old = term.get("index", 0)
        new = self.new_bit(old)
        if any(t["port"] == term["port"] and t.get("index", 0) == new for t in atom["outputs"]):
            return "output %d[%d] of %s kept: bit %d is taken" % (term["port"], old, atom["name"], new)
        term.pop("index", None)
        if new:
            term["index"] = new
        for other in self.atoms:
            for t in other.get("inputs", []):
                if (t.get("source") == atom["name"] and t.get("output") == term["port"]
                        and t.get("output_index", 0) == old):
                    t.pop("output_index", None)
                    if new:
                        t["output_index"] = new
        return "output %d of %s: bit %d -> %d" % (term["port"], atom["name"], old, new)

    def new_bit(self, old):
        r = self.rng
        return r.choice([b for b in (0, 1, 2, 3, r.randint(4, 7), r.randint(8, 40)) if b != old])

    CLOCK_STEMS = ("_clkena", "_pll_output_counter", "_phy_clkbuf", "_clkselect", "_pll_lvds_output",
                   "_leveling_delay_chain", "_clk_phase_select")

    def clock_into_data(self):
        """A clock buffer's or counter's output into an input that is no clock: data, enables."""
        r = self.rng
        clocks = [(a, o) for a in self.atoms if a["type"].endswith(self.CLOCK_STEMS) for o in a.get("outputs", [])]
        if not clocks:
            return self.rewire_input()
        source, output = r.choice(clocks)
        # Mostly a periphery atom's input, where the clock network meets the I/O and memory blocks.
        core = ("_lcell_comb", "_ff", "_ram_block", "_mac")
        atom = self.pick_atom(lambda a: a.get("inputs") and (not a["type"].endswith(core) or r.random() < 0.1))
        if atom is None:
            return self.rewire_input()
        term = r.choice(atom["inputs"])
        for key in ("tie", "source", "output", "output_index", "inverted"):
            term.pop(key, None)
        term["source"] = source["name"]
        term["output"] = output["port"]
        if output.get("index", 0):
            term["output_index"] = output["index"]
        return "input %d[%d] of %s from clock %s %d[%d]" % (term["port"], term.get("index", 0), atom["name"],
                                                           source["name"], output["port"], output.get("index", 0))

    def second_destination(self):
        """A second destination for an output: one of its loads copied, fed from it, now and then
        with the loads of that load copied behind it (a second pin)."""
        r = self.rng
        loads = [(a, t) for a in self.atoms for t in a.get("inputs", []) if "source" in t]
        if not loads:
            return self.add_input()
        load, term = r.choice(loads)
        twin = copy.deepcopy(load)
        twin["name"] = self.fresh_name(load["name"] + "~dest")
        twin.pop("location", None)
        twin.pop("assignments", None)
        self.atoms.insert(self.atoms.index(load) + 1, twin)
        what = "%s copied as %s, a second load of %s %d" % (load["name"], twin["name"], term["source"], term["output"])
        if r.random() < 0.6:
            # Its own loads copied too, each fed from the twin.
            for other in list(self.atoms):
                if other is twin or not any(t.get("source") == load["name"] for t in other.get("inputs", [])):
                    continue
                behind = copy.deepcopy(other)
                behind["name"] = self.fresh_name(other["name"] + "~dest")
                behind.pop("location", None)
                behind.pop("assignments", None)
                for t in behind.get("inputs", []):
                    if t.get("source") == load["name"]:
                        t["source"] = twin["name"]
                self.atoms.insert(self.atoms.index(other) + 1, behind)
                what += ", with %s copied behind it" % other["name"]
        return what

    def copy_moving_loads(self):
        """An atom copied with some or all of its loads moved to the copy."""
        r = self.rng
        atom = self.pick_atom(lambda a: a.get("outputs"))
        twin = copy.deepcopy(atom)
        twin["name"] = self.fresh_name(atom["name"] + r.choice(["~copy", "_dup", "~0"]))
        twin.pop("location", None)
        self.atoms.insert(self.atoms.index(atom) + 1, twin)
        every = r.random() < 0.6
        moved = 0
        for other in self.atoms:
            for t in other.get("inputs", []):
                if t.get("source") == atom["name"] and (every or r.random() < 0.5):
                    t["source"] = twin["name"]
                    moved += 1
        return "atom %s copied as %s, %s loads moved to it (%d)" % (atom["name"], twin["name"],
                                                                   "all" if every else "some", moved)

    def remove_only_driver(self):
        """An atom's only driver removed: every input from its one source atom left unconnected, or
        every load of one of its outputs cut."""
        r = self.rng
        if r.random() < 0.5:
            def one_source(a):
                sources = {t["source"] for t in a.get("inputs", []) if "source" in t}
                return len(sources) == 1
            atom = self.pick_atom(one_source)
            if atom is None:
                return self.drop_input()
            source = next(t["source"] for t in atom["inputs"] if "source" in t)
            for t in atom["inputs"]:
                if t.get("source") == source:
                    for key in ("source", "output", "output_index", "inverted"):
                        t.pop(key, None)
            return "the only driver of %s, %s, removed" % (atom["name"], source)
        driving = [(a, o) for a in self.atoms for o in a.get("outputs", [])
                   if any(t.get("source") == a["name"] and t.get("output") == o["port"]
                          and t.get("output_index", 0) == o.get("index", 0)
                          for b in self.atoms for t in b.get("inputs", []))]
        if not driving:
            return self.drop_output()
        atom, output = r.choice(driving)
        for other in self.atoms:
            for t in other.get("inputs", []):
                if (t.get("source") == atom["name"] and t.get("output") == output["port"]
                        and t.get("output_index", 0) == output.get("index", 0)):
                    for key in ("source", "output", "output_index", "inverted"):
                        t.pop(key, None)
        return "every load of %s %d[%d] cut" % (atom["name"], output["port"], output.get("index", 0))

    def fresh_name(self, name):
        names = {a["name"] for a in self.atoms}
        while name in names:
            name += "_"
        return name

    # Locations, assignments, sections.

    def move_location(self):
        r = self.rng
        placed = [a for a in self.atoms if "location" in a]
        atom = r.choice(placed) if placed and r.random() < 0.8 else self.pick_atom()
        old = atom.get("location")
        pool = r.choice([self.pools.locations[self.part], self.pools.pins, self.pools.all_locations, None])
        if pool is None:
            if old is None:
                return self.move_location() if placed else "nothing moved"
            del atom["location"]
            return "location of %s removed" % atom["name"]
        atom["location"] = r.choice(pool)
        return "location of %s: %s -> %s" % (atom["name"], old, atom["location"])

    def change_assignment(self):
        r = self.rng
        atom = self.pick_atom(lambda a: a.get("assignments")) if r.random() < 0.7 else None
        if atom is None:
            atom = self.pick_atom()
            variable = r.choice(NUMERIC_VARIABLES + OTHER_VARIABLES)
            assignment = {"variable": variable, "value": r.choice(NUMBERS)}
            if variable == 667:
                assignment["value"] = r.choice(IO_STANDARDS)
            if variable == 817 or r.random() < 0.1:
                assignment = {"variable": variable, "from": self.pick_atom()["name"], "value": assignment["value"]}
            atom.setdefault("assignments", []).append(assignment)
            return "assignment %s added to %s" % (json.dumps(assignment), atom["name"])
        assignment = r.choice(atom["assignments"])
        how = r.choice(["value", "value", "variable", "remove"])
        if how == "remove":
            atom["assignments"].remove(assignment)
            if not atom["assignments"]:
                del atom["assignments"]
            return "assignment %d of %s removed" % (assignment["variable"], atom["name"])
        if how == "variable":
            old = assignment["variable"]
            assignment["variable"] = r.choice(NUMERIC_VARIABLES + OTHER_VARIABLES)
            return "assignment %d of %s now variable %d" % (old, atom["name"], assignment["variable"])
        old = assignment["value"]
        assignment["value"] = r.choice(IO_STANDARDS if assignment["variable"] == 667 else NUMBERS + ["ON", "OFF"])
        return "assignment %d of %s: %s -> %s" % (assignment["variable"], atom["name"], json.dumps(old),
                                                   json.dumps(assignment["value"]))

    def change_section(self):
        r = self.rng
        sections = self.design.setdefault("sections", [])
        if not sections or r.random() < 0.2:
            bank = r.choice(self.pools.banks.get(self.part) or self.pools.all_banks or ["B1"])
            section = {"type": r.choice([22, 22, 1, 0]), "name": bank,
                       "assignments": [{"variable": r.choice([542, 542, 667, 629]), "value": r.choice(VOLTAGES)}]}
            sections.append(section)
            return "section %s added" % json.dumps(section)
        section = r.choice(sections)
        how = r.choice(["name", "value", "value", "remove", "type"])
        if how == "remove":
            sections.remove(section)
            if not sections:
                del self.design["sections"]
            return "section %s removed" % section["name"]
        if how == "name":
            old = section["name"]
            section["name"] = r.choice(self.pools.banks.get(self.part, []) + self.pools.all_banks + ["B9", "b1"])
            return "section %s renamed %s" % (old, section["name"])
        if how == "type":
            old = section["type"]
            section["type"] = r.choice([0, 1, 21, 23, 1000])
            return "section %s type %d -> %d" % (section["name"], old, section["type"])
        assignment = r.choice(section["assignments"])
        old = assignment["value"]
        assignment["value"] = r.choice(VOLTAGES)
        return "section %s variable %d: %s -> %s" % (section["name"], assignment["variable"], old,
                                                      assignment["value"])

    EDITS = [(change_parameter, 6), (add_parameter, 2), (remove_parameter, 2), (delete_atom, 3), (duplicate_atom, 2),
             (rename_atom, 1), (swap_type, 2), (change_mode, 1), (rewire_input, 5), (tie_input, 2), (drop_input, 2),
             (add_input, 2), (drop_output, 2), (add_output, 2), (move_location, 3), (change_assignment, 3),
             (change_section, 1), (move_bit, 3), (clock_into_data, 2), (second_destination, 2),
             (copy_moving_loads, 2), (remove_only_driver, 2)]

    def mutate(self, only=()):
        chosen = [(e, w) for e, w in self.EDITS if not only or e.__name__ in only]
        edits = [e for e, _ in chosen]
        weights = [w for _, w in chosen]
        count = self.rng.choices([1, 2, 3], [5, 3, 2])[0]
        return [edit(self) for edit in self.rng.choices(edits, weights, k=count)]


def mutant(seed, index, part, design, pools, only=()):
    rng = random.Random("%s:%d" % (seed, index))
    edited = copy.deepcopy(design)
    return edited, MUTATOR(rng, pools, part, edited).mutate(only)


def part_banks(ftk_fit, part, design_path, folder):
    """The part's bank names, as the driver lists them for a bank it lacks."""
    with open(design_path) as f:
        design = json.load(f)
    design["sections"] = [{"type": 22, "name": "no such bank", "assignments": []}]
    probe = os.path.join(folder, "banks.json")
    with open(probe, "w") as f:
        json.dump(design, f)
    _, output = fit_runs.run_fit(ftk_fit, part, probe, os.path.join(folder, "banks"))
    found = BANKS.search(output)
    return re.split(r", | and ", found.group(1)) if found else []


def main():
    parser = fit_runs.PARSER(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=fit_runs.DEFAULT_BIN, help=fit_runs.BIN_HELP)
    parser.add_argument("--jobs", type=fit_runs.above_zero, default=2,
                        help="fits run side by side (default %(default)s)")
    parser.add_argument("--count", type=fit_runs.above_zero, default=5000,
                        help="edited designs to fit (default %(default)s)")
    parser.add_argument("--first", type=fit_runs.at_least_zero, default=0,
                        help="number of the first edited design (default %(default)s)")
    parser.add_argument("--seed", default="1", help="seed of the edits (default %(default)s)")
    parser.add_argument("--parts", default="", help="comma-separated parts (default: every catalogue part)")
    parser.add_argument("--timeout", type=fit_runs.seconds, default=120,
                        help="seconds a fit may take before it is a hang (default %(default)s)")
    parser.add_argument("--save", default="", help="save each faulting design into this folder (default: not saved)")
    parser.add_argument("--show", action="store_true", help="print every edited design's edits and outcome")
    parser.add_argument("--edits", default="",
                        help="comma-separated kinds of edit to draw from (default: every kind; --list-edits names them)")
    parser.add_argument("--list-edits", action="store_true", help="print the kinds of edit and exit")
    parser.add_argument("--keep", default="",
                        help="keep the scratch folder (designs and fits) here (default: a scratch folder, removed)")
    args = parser.parse_args()
    names = [e.__name__ for e, _ in MUTATOR.EDITS]
    if args.list_edits:
        print(" ".join(names))
        return 0
    only = tuple(e for e in args.edits.split(",") if e)
    unknown = [e for e in only if e not in names]
    if unknown:
        parser.error("unknown edit %s (the kinds: %s)" % (", ".join(unknown), " ".join(names)))
    ftk_fit = fit_runs.ftk_fit_in(args.bin)
    started = time.time()
    parts = fit_runs.parts_of(ftk_fit, args.parts)
    if args.save:
        # Made now, so that a folder the faults cannot go to stops the run before it starts.
        args.save = fit_runs.user_folder(args.save, "--save")
    workdir = fit_runs.scratch_folder(args.keep)

    rows = []
    try:
        designs, placements, banks, extra = {}, {}, {}, {}
        for part in parts:
            folder = os.path.join(workdir, part)
            prepared = fit_runs.prepare_part(ftk_fit, part, folder)
            if prepared is None:
                print("%s: the embedded design does not fit" % part)
                return 1
            design_path, placements[part], extra[part] = prepared
            with open(design_path) as f:
                designs[part] = json.load(f)
            banks[part] = part_banks(ftk_fit, part, design_path, folder)
        pools = POOLS(designs, placements, banks)

        def fit(i):
            number = args.first + i
            part = parts[number % len(parts)]
            edited, edits = mutant(args.seed, number, part, designs[part], pools, only)
            path = os.path.join(workdir, "fuzz%d.json" % number)
            with open(path, "w") as f:
                json.dump(edited, f, indent=1)
            project = os.path.join(workdir, "p%d" % number)
            status, output = fit_runs.run_fit(ftk_fit, part, path, project, extra[part], timeout=args.timeout)
            outcome, detail = fit_runs.classify(status, output)
            if outcome in fit_runs.FAULT_OUTCOMES and args.save:
                shutil.copyfile(path, os.path.join(args.save, "%s.seed%s.%d.json" % (part, args.seed, number)))
            if not args.keep:
                shutil.rmtree(project, ignore_errors=True)
                os.remove(path)
            return number, part, edits, outcome, detail

        for _, row in fit_runs.run_all(args.jobs, args.count, fit):
            rows.append(row)
            if args.show:
                print("%d %s %s: %s\n    %s" % (row[0], row[1], row[3], row[4], "\n    ".join(row[2])))
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)

    counts = {}
    faults = {}
    for number, part, edits, outcome, detail in rows:
        counts[outcome] = counts.get(outcome, 0) + 1
        if outcome in fit_runs.FAULT_OUTCOMES:
            # One entry per fault text, numbers and names aside.
            key = (outcome, re.sub(r"'[^']*'|\"[^\"]*\"|\d+", "#", detail))
            faults.setdefault(key, []).append((number, part, edits, detail))
    for (outcome, _), cases in sorted(faults.items()):
        # The case of fewest edits shows the fault best; the numbers of the others follow.
        number, part, edits, detail = min(cases, key=lambda c: (len(c[2]), c[0]))
        others = sorted(c[0] for c in cases if c[0] != number)
        print("%s x%d: %s\n    e.g. %d on %s:\n      %s" % (outcome, len(cases), detail, number, part,
                                                        "\n      ".join(edits)))
        if others:
            print("    also: %s%s" % (" ".join(map(str, others[:12])), " ..." if len(others) > 12 else ""))
    print("edited designs: %d on %d parts, seed %s, first %d, %.0f s" % (len(rows), len(parts), args.seed, args.first,
                                                                      time.time() - started))
    for outcome in fit_runs.SOUND_OUTCOMES + fit_runs.FAULT_OUTCOMES:
        if outcome in counts:
            print("  %-15s %d" % (outcome, counts[outcome]))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
