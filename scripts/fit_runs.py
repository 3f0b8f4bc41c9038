#!/usr/bin/env python3
"""What the sweeps share: running ftk-fit on a part, telling its outcome, and the edits a
user makes to a written design. A module, not a sweep: omission-sweep.py, design-fuzz.py,
settings-sweep.py, refit-sweep.py and rename-sweep.py import it; run alone it only prints this help.
"""

import argparse
import concurrent.futures
import copy
import os
import re
import shutil
import subprocess
import tempfile

INTERNAL_ERROR = re.compile(r"Internal Error: (.*)")
DRIVER_LINE = re.compile(r"^ftk-fit: (.*)$", re.M)
FIT_ERROR = re.compile(r"^\s*Error \((\d+)\): (.*)$", re.M)
SANITIZER = re.compile(r"terminate called|runtime error|Sanitizer")
PARAMETER_KINDS = ("bool", "int", "enum", "lutmask", "time", "string")

# The outcomes a fit of an edited design may have: the first three are sound, the rest
# are faults of the fitter.
SOUND_OUTCOMES = ("refused", "failed", "fitted")
FAULT_OUTCOMES = ("internal", "crash", "host-fault", "silent-failure", "odd-refusal", "hang")


def part_options(part):
    # An engineering sample fits its embedded x4 memory interface only with x4 groups allowed.
    if part.endswith("M-ES"):
        return ["--set", "enable_x4_groups_for_all_torvik_devices=on"]
    return []


def list_parts(ftk_fit):
    return subprocess.run([ftk_fit, "--list-parts"], stdout=subprocess.PIPE, text=True, check=True).stdout.split()


def run_fit(ftk_fit, part, design_path, project, extra_files=(), options=(), timeout=None):
    """(status, output) of one fit in its own project folder; status None when it timed out."""
    os.makedirs(project, exist_ok=True)
    for name, source in extra_files:
        shutil.copyfile(source, os.path.join(project, name))
    command = [ftk_fit, "--device", part, "--project-dir", project] + part_options(part) + list(options)
    if design_path:
        command += ["--design", design_path]
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                              timeout=timeout)
    except subprocess.TimeoutExpired as expired:
        output = expired.stdout or ""
        return None, output if isinstance(output, str) else output.decode(errors="replace")
    return done.returncode, done.stdout


def classify(status, output):
    """(outcome, detail) of one fit: one of SOUND_OUTCOMES or FAULT_OUTCOMES."""
    if status is None:
        return "hang", "timed out"
    found = INTERNAL_ERROR.search(output)
    if found:
        return "internal", found.group(1).strip()
    found = SANITIZER.search(output)
    if found or status < 0 or status > 3:
        line = next((l for l in output.splitlines() if SANITIZER.search(l)), "")
        return "crash", ("status %d: %s" % (status, line.strip())).strip(": ")
    if status == 3:
        found = DRIVER_LINE.search(output)
        return "host-fault", found.group(1) if found else "status 3"
    if status == 2:
        # The reader's or the driver's refusal is its whole output, one line.
        lines = output.splitlines()
        if len(lines) == 1 and DRIVER_LINE.match(lines[0]):
            return "refused", lines[0][len("ftk-fit: "):]
        found = DRIVER_LINE.search(output)
        return "odd-refusal", found.group(1) if found else "status 2 without a line of ftk-fit"
    if status == 1:
        found = FIT_ERROR.search(output)
        if found:
            return "failed", "Error (%s): %s" % found.groups()
        return "silent-failure", "status 1 without an error"
    return "fitted", ""


def prepare_part(ftk_fit, part, folder):
    """Writes the part's embedded design into `folder`: (design path, base fit output, the
    files the embedded design ships with as (name, path)); None when the part does not fit."""
    project = os.path.join(folder, "base")
    design_path = os.path.join(folder, "design.json")
    status, output = run_fit(ftk_fit, part, None, project, options=["--write-design", design_path])
    if status != 0:
        return None
    extra_files = [(name, os.path.join(project, name)) for name in sorted(os.listdir(project))
                   if os.path.isfile(os.path.join(project, name))]
    return design_path, output, extra_files


def run_all(jobs, count, work):
    """Calls work(i) for i below count on `jobs` threads and yields (i, result) in order."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        futures = [pool.submit(work, i) for i in range(count)]
        for i, future in enumerate(futures):
            yield i, future.result()


def scratch_folder(keep):
    folder = os.path.abspath(keep) if keep else tempfile.mkdtemp(prefix="ftk_sweep_")
    os.makedirs(folder, exist_ok=True)
    return folder


def atom_parameters(atom):
    for kind in PARAMETER_KINDS:
        for key in atom.get("parameters", {}).get(kind, {}):
            yield kind, key


def drop_parameter(atom, kind, key):
    parameters = atom["parameters"]
    del parameters[kind][key]
    if not parameters[kind]:
        del parameters[kind]
    if not parameters:
        del atom["parameters"]


def without_parameter(design, index, kind, key):
    edited = copy.deepcopy(design)
    drop_parameter(edited["atoms"][index], kind, key)
    return edited


def forget_atom(design, name):
    """Leaves the inputs the named atom drove present but unconnected and drops the
    assignments from it, as a user deleting it would."""
    for atom in design["atoms"]:
        for term in atom.get("inputs", []):
            if term.get("source") == name:
                for key in ("source", "output", "output_index", "inverted"):
                    term.pop(key, None)
        if "assignments" in atom:
            atom["assignments"] = [a for a in atom["assignments"] if a.get("from") != name]
            if not atom["assignments"]:
                del atom["assignments"]


def without_atom(design, index):
    edited = copy.deepcopy(design)
    name = edited["atoms"][index]["name"]
    del edited["atoms"][index]
    forget_atom(edited, name)
    return edited


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.parse_args()
    parser.print_help()
