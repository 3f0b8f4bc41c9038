#!/usr/bin/env python3
"""What the sweeps share: their checks of the command line (the ftk-fit to run, the parts,
numbers, folders), running ftk-fit on a part, telling its outcome, and the edits a user
makes to a written design. A module, not a sweep: omission-sweep.py, design-fuzz.py,
settings-sweep.py, refit-sweep.py and rename-sweep.py import it, bench-compare.py its
checks of the command line; run alone it only prints this help.
"""

import argparse
import concurrent.futures
import copy
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The top folder of the repository these scripts belong to, wherever they are run from.
REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BIN = os.path.join(REPOSITORY, "build", "release", "bin")
BIN_HELP = "folder of ftk-fit (default: %(default)s, the release build of `make release`)"
# The sizes ftk-fit --size takes.
SIZES = (1, 4, 16, 64)

INTERNAL_ERROR = re.compile(r"Internal Error: (.*)")
DRIVER_LINE = re.compile(r"^ftk-fit: (.*)$", re.M)
FIT_ERROR = re.compile(r"^\s*Error \((\d+)\): (.*)$", re.M)
SANITIZER = re.compile(r"terminate called|runtime error|Sanitizer")
PARAMETER_KINDS = ("bool", "int", "enum", "lutmask", "time", "string")

# The outcomes a fit of an edited design may have: the first three are sound, the rest
# are faults of the fitter.
SOUND_OUTCOMES = ("refused", "failed", "fitted")
FAULT_OUTCOMES = ("internal", "crash", "host-fault", "silent-failure", "odd-refusal", "hang")


def fail(message):
    """Ends the script on a bad argument, a missing build or an empty selection: one line on
    standard error, status 2 (as argparse's own refusals)."""
    print("%s: %s" % (os.path.basename(sys.argv[0]), message), file=sys.stderr)
    sys.exit(2)


class PARSER(argparse.ArgumentParser):
    """An argument parser whose refusal is one line, as the scripts' other refusals, and
    whose help says what a switch's default is."""

    def error(self, message):
        fail("%s (--help lists the options)" % message)

    def format_help(self):
        text = super().format_help()
        if any(isinstance(a, (argparse._StoreTrueAction, argparse._StoreFalseAction)) for a in self._actions):
            text += "\nA switch (an option without a value) is off unless given.\n"
        return text


def _whole_number(text, low):
    try:
        value = int(text)
    except ValueError:
        value = low - 1
    if value < low:
        raise argparse.ArgumentTypeError("'%s' is not a whole number of %d or more" % (text, low))
    return value


def above_zero(text):
    """A whole number of 1 or more, for argparse (a count of jobs, fits, rounds, seeds)."""
    return _whole_number(text, 1)


def at_least_zero(text):
    """A whole number of 0 or more, for argparse."""
    return _whole_number(text, 0)


def seconds(text):
    """A number of seconds above 0, for argparse."""
    try:
        value = float(text)
    except ValueError:
        value = 0
    if not 0 < value < float("inf"):
        raise argparse.ArgumentTypeError("'%s' is not a number of seconds above 0" % text)
    return value


def sizes_of(text, option="--sizes", may_be_empty=False):
    """The sizes a comma-separated list names, each one ftk-fit --size takes."""
    sizes = []
    for word in (w for w in text.split(",") if w):
        if not word.isdigit() or int(word) not in SIZES:
            fail("%s: '%s' is not a size ftk-fit takes (%s)" % (option, word, ", ".join(map(str, SIZES))))
        sizes.append(int(word))
    if not sizes and not may_be_empty:
        fail("%s names no size (%s)" % (option, ", ".join(map(str, SIZES))))
    return sizes


def ftk_fit_in(bin_dir):
    """The path of ftk-fit in the folder --bin names."""
    path = os.path.abspath(os.path.join(bin_dir, "ftk-fit"))
    if not os.path.isfile(path) or not os.access(path, os.X_OK):
        fail("no ftk-fit in %s: build it with `make release` in %s, or name its folder with --bin" %
             (os.path.abspath(bin_dir), REPOSITORY))
    return path


def part_options(part):
    # An engineering sample fits its embedded x4 memory interface only with x4 groups allowed.
    if part.endswith("M-ES"):
        return ["--set", "enable_x4_groups_for_all_torvik_devices=on"]
    return []


def list_parts(ftk_fit):
    try:
        done = subprocess.run([ftk_fit, "--list-parts"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              errors="replace")
    except OSError as error:
        fail("cannot run %s: %s; build it with `make release` in %s, or name its folder with --bin" %
             (ftk_fit, error.strerror, REPOSITORY))
    parts = done.stdout.split()
    if done.returncode != 0 or not parts:
        last = (done.stderr.strip().splitlines() or ["no part listed"])[-1]
        fail("%s --list-parts ended with status %d: %s" % (ftk_fit, done.returncode, last))
    return parts


def parts_of(ftk_fit, text, option="--parts"):
    """The parts a comma-separated list names, in the catalogue's spelling (ftk-fit takes
    any case), or every catalogue part when it names none; a part the catalogue lacks is
    refused with the catalogue's list."""
    catalogue = list_parts(ftk_fit)
    spelling = {part.upper(): part for part in catalogue}
    named = [p for p in text.split(",") if p]
    unknown = [p for p in named if p.upper() not in spelling]
    if unknown:
        fail("%s: unknown part%s %s (the parts: %s)" % (option, "s" if len(unknown) > 1 else "", ", ".join(unknown),
                                                        ", ".join(catalogue)))
    return [spelling[p.upper()] for p in named] or catalogue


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


def user_folder(path, option):
    """The folder an option names, made when missing; one the script cannot write in is
    refused with the system's reason."""
    folder = os.path.abspath(path)
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError as error:
        fail("%s: cannot make the folder %s: %s" % (option, folder, error.strerror))
    try:
        # A trial, not os.access: root passes that where the file system still refuses.
        os.rmdir(tempfile.mkdtemp(prefix=".ftk_probe_", dir=folder))
    except OSError as error:
        fail("%s: cannot write in the folder %s: %s" % (option, folder, error.strerror))
    return folder


def scratch_folder(keep, option="--keep"):
    if keep:
        return user_folder(keep, option)
    try:
        return tempfile.mkdtemp(prefix="ftk_sweep_")
    except OSError as error:
        fail("cannot make a scratch folder: %s" % error.strerror)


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
    parser = PARSER(description=__doc__)
    parser.parse_args()
    parser.print_help()
