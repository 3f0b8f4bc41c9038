#!/usr/bin/env python3
"""Fits the embedded design of every transceiver part at each size, with reference clocks
pinned and free, writes the fitted netlist and fits that again on the same device at the
same size, in the same project folder (so a controller's memory file is found). Lists
the outcome of both fits and exits 1 when a first fit or a re-fit does not fit.

With --faults (needs strace), each combination's first fit is also repeated in copies
of its project folder, once for each system call that may hurt the files: a full disk
(ENOSPC) and an I/O error (EIO) at each write of a file of the project, a kill at
each rename and each removal, and too many open files (EMFILE), an I/O error and no
memory (ENOMEM) at the opens in the project folder (each one up to 60 opens, spread
over the fit when there are more). A fault is a map copy in db/ that is not the first
fit's byte for byte, a report of the injected failure that is not one (or that calls
a file changed), a temporary left after a fit that ended itself or after the next fit,
or a next fit that does not fit the first fit's fitted design. Then the project's
edges: a db/ linked to the project's whose record of the project it serves is a
folder, a link or a FIFO must be refused in one line at once, leaving the project's
files; a copy of the project made with hard links (cp -al) must fit as a project of its
own; and a re-fit whose report's reader has gone must end with status 2 and a line,
not by a signal.

  scripts/refit-sweep.py [--bin build/release/bin] [--jobs 2] [--parts P,Q]
                         [--sizes 1,4,16] [--keep DIR] [--faults]
"""

import os
import re
import shutil
import subprocess
import sys
import time

import fit_runs

TRANSCEIVER_PARTS = ("TRV44H", "TRV44H-ES", "TRV44HC-ES", "DRL8H", "MRT15H")


def refit(ftk_fit, part, size, free, folder, faults):
    """(first outcome, re-fit outcome, detail) of one combination."""
    project = os.path.join(folder, "project")
    fitted = os.path.join(folder, "fitted.json")
    options = ["--size", str(size)] + (["--free-transceivers"] if free else [])
    status, output = fit_runs.run_fit(ftk_fit, part, None, project, options=options + ["--write-fitted-design", fitted])
    first, detail = fit_runs.classify(status, output)
    if first != "fitted":
        return first, "-", detail
    injected = ""
    if faults:
        found, points = fault_sweep(ftk_fit, part, options, project, fitted, folder)
        found += edge_sweep(ftk_fit, part, options, project, folder)
        if found:
            return first, "fault", "; ".join(found)
        injected = "%d failures injected" % points
    status, output = fit_runs.run_fit(ftk_fit, part, fitted, project, options=options)
    second, detail = fit_runs.classify(status, output)
    return first, second, detail or injected


FAULT_KINDS = (
    ("write", "error=ENOSPC", ("/.mio_", "/.ftk_out_", "/db/")),
    ("write", "error=EIO", ("/.mio_", "/.ftk_out_", "/db/")),
    ("rename,renameat,renameat2", "signal=KILL", ()),
    ("unlink,unlinkat", "signal=KILL", ()),
    ("openat", "error=EMFILE", ("/fault-traced",)),
    ("openat", "error=EIO", ("/fault-traced",)),
    ("openat", "error=ENOMEM", ("/fault-traced",)),
)
REASONS = {"ENOSPC": "No space left on device", "EIO": "Input/output error", "EMFILE": "Too many open files",
           "ENOMEM": "Cannot allocate memory"}
# The opens of a large fit are many: this many of them, spread over the fit, are tried.
OPEN_FAULT_POINTS = 60
TRACED_PATH = re.compile(r"^[a-z0-9_]+\([^<]*<([^>]*)>")


def copies(project):
    db = os.path.join(project, "db")
    if not os.path.isdir(db):
        return {}
    found = {}
    for name in sorted(os.listdir(db)):
        if name.startswith("reconfig_map_"):
            with open(os.path.join(db, name), "rb") as f:
                found[name] = f.read()
    return found


def hidden(folder):
    return sorted(name for name in os.listdir(folder) if name.startswith(".")) if os.path.isdir(folder) else []


def traced_fit(ftk_fit, arguments, calls, number, injection, trace="/dev/null"):
    inject = ["-e", "inject=%s:%s:when=%d" % (calls, injection, number)] if number else []
    command = ["strace", "-qq", "-y", "-s", "0", "-o", trace, "-e", "trace=" + calls] + inject + [ftk_fit] + arguments
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                          env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    return done.returncode, done.stdout


def fault_sweep(ftk_fit, part, options, project, fitted, folder):
    """The faults of the first fit repeated under injected failures, a list of texts, and
    the number of failures injected."""
    faults = []
    points = 0
    expected = copies(project)
    base = os.path.join(folder, "fault-base")
    shutil.copytree(project, base, symlinks=True)

    def arguments(at):
        return (["--device", part, "--project-dir", at] + fit_runs.part_options(part) + options +
                ["--write-fitted-design", os.path.join(at, "fitted.json")])

    for calls, injection, parts in FAULT_KINDS:
        traced = os.path.join(folder, "fault-traced")
        shutil.rmtree(traced, ignore_errors=True)
        shutil.copytree(base, traced, symlinks=True)
        trace = os.path.join(folder, "trace.txt")
        status, output = traced_fit(ftk_fit, arguments(traced), calls, 0, "", trace)
        if status != 0:
            faults.append("%s traced: status %s" % (calls, status))
            continue
        numbers = []
        with open(trace) as lines:
            for number, line in enumerate((l for l in lines if "(" in l and not l.startswith(("+++", "---"))), 1):
                found = TRACED_PATH.match(line)
                path = found.group(1) if found else ""
                if not parts or any(part_of in path for part_of in parts):
                    numbers.append(number)
        if calls == "openat" and len(numbers) > OPEN_FAULT_POINTS:
            last = len(numbers) - 1
            numbers = sorted({numbers[round(i * last / (OPEN_FAULT_POINTS - 1))] for i in range(OPEN_FAULT_POINTS)})
        for number in numbers:
            points += 1
            at = os.path.join(folder, "fault")
            shutil.rmtree(at, ignore_errors=True)
            shutil.copytree(base, at, symlinks=True)
            status, output = traced_fit(ftk_fit, arguments(at), calls, number, injection)
            where = "%s %s at %d" % (calls, injection, number)
            outcome, detail = fit_runs.classify(status, output)
            if injection != "signal=KILL":
                # A refused output after the report is not a one-line refusal.
                if outcome in ("internal", "crash", "host-fault", "hang", "silent-failure"):
                    faults.append("%s: %s %s" % (where, outcome, detail))
                reason = REASONS[injection.split("=")[1]]
                # A failed open may be one the fit does without (a clean-up's listing).
                if status == 0 and calls != "openat" and "cannot write .ftk_project" not in output:
                    faults.append("%s: the fit went on as if nothing failed" % where)
                elif status != 0 and reason not in output:
                    faults.append("%s: the failure is not told as %s" % (where, reason))
                if "changed while the fit ran" in output:
                    faults.append("%s: told as a file that changed" % where)
                if hidden(at) != [] or hidden(os.path.join(at, "db")) not in ([], [".ftk_project"]):
                    faults.append("%s: left %s" % (where, hidden(at) + hidden(os.path.join(at, "db"))))
            if copies(at) != expected:
                faults.append("%s: a map copy is not the first fit's" % where)
            status, output = fit_runs.run_fit(ftk_fit, part, fitted, at, options=options)
            if fit_runs.classify(status, output)[0] != "fitted":
                faults.append("%s: the next fit: %s" % (where, fit_runs.classify(status, output)))
            elif hidden(at) != [] or hidden(os.path.join(at, "db")) not in ([], [".ftk_project"]):
                faults.append("%s: left after the next fit %s" % (where, hidden(at) + hidden(os.path.join(at, "db"))))
    return faults, points


def edge_sweep(ftk_fit, part, options, project, folder):
    """The faults of the project at its edges, a list of texts."""
    faults = []
    expected = copies(project)
    arguments = ["--device", part] + fit_runs.part_options(part) + options
    # Another project whose db/ is a link to this one's, with a record that is no file.
    owner = os.path.join(folder, "edge-owner")
    other = os.path.join(folder, "edge-other")
    shutil.copytree(project, owner, symlinks=True)
    os.makedirs(other)
    os.symlink(os.path.join(owner, "db"), os.path.join(other, "db"))
    record = os.path.join(owner, "db", ".ftk_project")
    # A part whose fit writes no map copy has no db/ to share.
    planted = (("folder", os.mkdir), ("link", lambda path: os.symlink(fitted_name(owner), path)), ("FIFO", os.mkfifo))
    for kind, plant in planted if os.path.isdir(os.path.join(owner, "db")) else ():
        if os.path.isdir(record) and not os.path.islink(record):
            os.rmdir(record)
        elif os.path.lexists(record):
            os.remove(record)
        plant(record)
        status, output = fit_runs.run_fit(ftk_fit, part, None, other, options=options, timeout=120)
        outcome, detail = fit_runs.classify(status, output)
        if outcome != "refused" or "its record .ftk_project is" not in detail:
            faults.append("record a %s: %s %s" % (kind, outcome, detail))
        if copies(owner) != expected or sorted(os.listdir(other)) != ["db"]:
            faults.append("record a %s: the fit wrote" % kind)
    # A hard-linked copy is a project of its own.
    linked = os.path.join(folder, "edge-linked")
    subprocess.run(["cp", "-al", project, linked], check=True)
    status, output = fit_runs.run_fit(ftk_fit, part, None, linked, options=options)
    if fit_runs.classify(status, output)[0] != "fitted":
        faults.append("hard-linked copy: %s" % (fit_runs.classify(status, output),))
    if copies(project) != expected:
        faults.append("hard-linked copy: the original's copies changed")
    # A reader that has gone: status 2 and a line, never the signal.
    command = [ftk_fit, "--project-dir", project] + arguments
    reader = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    reader.stdout.close()
    said = reader.stderr.read().decode(errors="replace")
    status = reader.wait()
    if status not in (0, 2) or (status == 2 and "Broken pipe" not in said):
        faults.append("closed pipe: status %s, %s" % (status, said.strip()[-200:]))
    return faults


def fitted_name(project):
    return os.path.join(project, "fitted.json")


def main():
    parser = fit_runs.PARSER(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=fit_runs.DEFAULT_BIN, help=fit_runs.BIN_HELP)
    parser.add_argument("--jobs", type=fit_runs.above_zero, default=2,
                        help="fits run side by side (default %(default)s)")
    parser.add_argument("--parts", default=",".join(TRANSCEIVER_PARTS), help="comma-separated parts (default: the five transceiver parts)")
    parser.add_argument("--sizes", default="1,4,16", help="comma-separated sizes (default 1,4,16)")
    parser.add_argument("--keep", default="",
                        help="keep the designs and fits in this folder (default: a scratch folder, removed)")
    parser.add_argument("--faults", action="store_true",
                        help="repeat each first fit with a failure injected at each file call (strace)")
    args = parser.parse_args()
    ftk_fit = fit_runs.ftk_fit_in(args.bin)
    if args.faults and not shutil.which("strace"):
        fit_runs.fail("--faults needs strace: install it with scripts/install-deps.sh")
    parts = fit_runs.parts_of(ftk_fit, args.parts)
    sizes = fit_runs.sizes_of(args.sizes)
    started = time.time()
    workdir = fit_runs.scratch_folder(args.keep)
    combinations = [(part, size, free) for part in parts for size in sizes for free in (False, True)]

    def work(i):
        part, size, free = combinations[i]
        return refit(ftk_fit, part, size, free, os.path.join(workdir, "%s-x%d-%s" % (part, size, "free" if free else "pinned")),
                     args.faults)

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
