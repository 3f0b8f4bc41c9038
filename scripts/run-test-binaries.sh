#!/usr/bin/env bash
# Runs each test binary of a build folder whole, as one process (the longest binaries
# split into gtest shards, each shard a process of its own), and on its own each test
# that needs a fresh process; all of them in one queue, side by side, the longest first,
# so that no worker idles while another finishes a long binary. Ends with
# "N passed, N failed" and fails when any test failed.
set -uo pipefail
case "${1:-}" in
-h | --help)
    cat <<'USAGE'
usage: scripts/run-test-binaries.sh [BIN_DIR [JOBS]]

Runs every test_* binary of BIN_DIR (default: build/test/bin of the repository, wherever
it is run from) whole, the four longest in gtest shards, and each test that needs a fresh
process alone, JOBS at a time (default: the number of processors, nproc), the longest first;
prints each run as it passes or fails and ends with "N passed, N failed". Exits 1 when
anything failed, 2 on a bad argument or when BIN_DIR holds no test binary. `make test`
runs it.
USAGE
    exit 0
    ;;
esac
refuse() {
    echo "run-test-binaries: $*" >&2
    exit 2
}
[ "$#" -le 2 ] || refuse "too many arguments (usage: scripts/run-test-binaries.sh [BIN_DIR [JOBS]])"
bin_dir="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/test/bin}"
jobs="${2:-$(nproc)}"
if ! [[ "$jobs" =~ ^[0-9]+$ ]] || [ "$jobs" -lt 1 ]; then
    refuse "JOBS: '$jobs' is not a whole number of 1 or more"
fi
[ -d "$bin_dir" ] || refuse "no folder $bin_dir: build the tests with \`make test\`"
compgen -G "$bin_dir/test_*" >/dev/null || refuse "no test binary in $bin_dir: build the tests with \`make test\`"
work="$(mktemp -d 2>/dev/null)" || refuse "cannot make a scratch folder in ${TMPDIR:-/tmp}"
trap 'rm -rf "$work"' EXIT

# Allocation and free stacks of a sanitizer report, and of a leak, are kept this deep
# (the default of 30 frames costs much of a fit's time under the sanitizers); every
# check, leak detection among them, stays on. The driver runs the tests start inherit it.
export ASAN_OPTIONS="malloc_context_size=10${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

binaries=$(ls -S "$bin_dir"/test_*)

# The binaries whose whole fits take most of the time, with the number of shards each
# runs in (a shard's gtest filter is the binary's own; the shards share no process state).
declare -A shards=([test_tools]=6 [test_mint]=6 [test_hssi]=4 [test_lvds]=2)

# The queue: one line per job, "whole<TAB>binary<TAB>shard<TAB>shards" or
# "apart<TAB>binary<TAB>test". Sharded binaries first, then the others by size.
{
    for name in test_tools test_mint test_hssi test_lvds; do
        [ -x "$bin_dir/$name" ] || continue
        count=${shards[$name]}
        for ((i = 0; i < count; i++)); do
            printf 'whole\t%s\t%d\t%d\n' "$bin_dir/$name" "$i" "$count"
        done
    done
    for binary in $binaries; do
        [ -n "${shards[$(basename "$binary")]:-}" ] && continue
        printf 'whole\t%s\t0\t1\n' "$binary"
    done
} >"$work/whole.list"

# Tests that need a fresh process: one line each, after the whole runs; the binaries
# list theirs side by side (each start of a sanitizer binary costs a second or two).
list_fresh() {
    local binary="$1" patterns line suite name
    exec >"$2/$(basename "$binary").fresh"
    patterns="$(FTK_TEST_LIST_FRESH=1 "$binary")"
    [ -n "$patterns" ] || return 0
    suite=""
    while IFS= read -r line; do
        case "$line" in
            " "*) name="${line#  }"; name="${name%%  #*}"
                  printf 'apart\t%s\t%s\n' "$binary" "$suite$name" ;;
            *) suite="${line%%  #*}" ;;
        esac
    done < <("$binary" --gtest_list_tests --gtest_filter="$patterns")
}
export -f list_fresh
printf '%s\n' $binaries | xargs -P "$jobs" -I{} bash -c 'list_fresh "$@"' _ {} "$work"
for binary in $binaries; do cat "$work/$(basename "$binary").fresh"; done >"$work/fresh.list"

# A whole run (or shard) logs to <name>[.<shard>].log, its gtest summary gives the counts;
# a test run apart logs to apart.XXXXXX with its result beside it.
run_job() {
    local kind binary rest work="$2" name log start label
    IFS=$'\t' read -r kind binary rest <<<"$1"
    name="$(basename "$binary")"
    if [ "$kind" = apart ]; then
        log="$(mktemp -p "$work" apart.XXXXXX)"
        if "$binary" --gtest_brief=1 --gtest_filter="$rest" >"$log" 2>&1; then
            echo "pass" >"$log.result"
        else
            echo "fail" >"$log.result"
            { echo "FAILED apart: $name $rest"; tail -30 "$log"; } >&2
        fi
        return 0
    fi
    local shard="${rest%%$'\t'*}" total="${rest#*$'\t'}"
    label="$name" log="$work/$name.log"
    if [ "$total" -gt 1 ]; then
        label="$name shard $((shard + 1))/$total" log="$work/$name.$shard.log"
    fi
    start=$(date +%s)
    if GTEST_TOTAL_SHARDS="$total" GTEST_SHARD_INDEX="$shard" "$binary" --gtest_brief=1 >"$log" 2>&1; then
        echo "passed: $label ($(( $(date +%s) - start )) s)"
        touch "${log%.log}.passed"
    else
        echo "FAILED: $label ($(( $(date +%s) - start )) s)"
        cat "$log"
        touch "${log%.log}.failed"
    fi
}
export -f run_job
cat "$work/whole.list" "$work/fresh.list" | tr '\n' '\0' | xargs -0 -P "$jobs" -I{} bash -c 'run_job "$@"' _ {} "$work"

# gtest closes a run with "[  PASSED  ] N tests." and, when some failed,
# "[  FAILED  ] N tests, listed below:".
passed=0 failed=0 skipped=0
for log in "$work"/*.log; do
    p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -1)
    f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tail -1)
    s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tail -1)
    passed=$((passed + ${p:-0})) failed=$((failed + ${f:-0})) skipped=$((skipped + ${s:-0}))
    # A run that failed with no failed test (it died, or leaked at exit) counts as one.
    if [ -e "${log%.log}.failed" ] && [ "${f:-0}" -eq 0 ]; then failed=$((failed + 1)); fi
done
# A whole run or shard that never ended (its runner was killed) counts as one failure.
while IFS=$'\t' read -r kind binary shard total; do
    name="$(basename "$binary")" stem="$work/$(basename "$binary")"
    [ "$total" -gt 1 ] && stem="$stem.$shard" name="$name shard $((shard + 1))/$total"
    if [ ! -e "$stem.passed" ] && [ ! -e "$stem.failed" ]; then
        echo "NOT RUN: $name"
        failed=$((failed + 1))
    fi
done <"$work/whole.list"
fresh_total=$(wc -l <"$work/fresh.list")
fresh_failed=$(cat "$work"/apart.*.result 2>/dev/null | grep -c fail)
fresh_passed=$(cat "$work"/apart.*.result 2>/dev/null | grep -c pass)
# A test listed but not run (its process did not report) counts as failed.
fresh_failed=$((fresh_failed + fresh_total - fresh_failed - fresh_passed))
passed=$((passed + fresh_passed)) failed=$((failed + fresh_failed))
echo "tests: whole binaries and ${fresh_total} tests in a fresh process each"
if [ "$skipped" -gt 0 ]; then
    echo "$passed passed, $failed failed, $skipped skipped"
else
    echo "$passed passed, $failed failed"
fi
[ "$failed" -eq 0 ]
