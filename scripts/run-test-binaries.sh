#!/usr/bin/env bash
# Runs each test binary of a build folder whole, as one process (binaries side by side,
# the largest first so the long ones do not start last), then on its own each test that
# needs a fresh process. Ends with "N passed, N failed" and fails when any test failed.
set -uo pipefail
bin_dir="${1:-build/test/bin}"
jobs="${2:-$(nproc)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

binaries=$(ls -S "$bin_dir"/test_*)

# Whole binaries: one log each; its gtest summary gives the counts.
run_whole() {
    local binary="$1" work="$2" name log start
    name="$(basename "$binary")"
    log="$work/$name.log"
    start=$(date +%s)
    if "$binary" --gtest_brief=1 >"$log" 2>&1; then
        echo "passed: $name ($(( $(date +%s) - start )) s)"
        touch "$work/$name.passed"
    else
        echo "FAILED: $name ($(( $(date +%s) - start )) s)"
        cat "$log"
        touch "$work/$name.failed"
    fi
}
export -f run_whole
printf '%s\n' $binaries | xargs -P "$jobs" -I{} bash -c 'run_whole "$@"' _ {} "$work"

# Tests that need a fresh process: one line "binary<TAB>test" each.
for binary in $binaries; do
    patterns="$(FTK_TEST_LIST_FRESH=1 "$binary")"
    [ -n "$patterns" ] || continue
    suite=""
    while IFS= read -r line; do
        case "$line" in
            " "*) name="${line#  }"; name="${name%%  #*}"
                  printf '%s\t%s\n' "$binary" "$suite$name" ;;
            *) suite="${line%%  #*}" ;;
        esac
    done < <("$binary" --gtest_list_tests --gtest_filter="$patterns")
done >"$work/fresh.list"

run_apart() {
    local binary="${1%%$'\t'*}" test="${1#*$'\t'}" work="$2" log
    log="$(mktemp -p "$work" apart.XXXXXX)"
    if "$binary" --gtest_brief=1 --gtest_filter="$test" >"$log" 2>&1; then
        echo "pass" >"$log.result"
    else
        echo "fail" >"$log.result"
        { echo "FAILED apart: $(basename "$binary") $test"; tail -30 "$log"; } >&2
    fi
}
export -f run_apart
tr '\n' '\0' <"$work/fresh.list" | xargs -0 -P "$jobs" -I{} bash -c 'run_apart "$@"' _ {} "$work"

# gtest closes a run with "[  PASSED  ] N tests." and, when some failed,
# "[  FAILED  ] N tests, listed below:".
passed=0 failed=0 skipped=0
for log in "$work"/*.log; do
    p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -1)
    f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tail -1)
    s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tail -1)
    passed=$((passed + ${p:-0})) failed=$((failed + ${f:-0})) skipped=$((skipped + ${s:-0}))
    # A binary that failed with no failed test (it died, or leaked at exit) counts as one.
    if [ -e "${log%.log}.failed" ] && [ "${f:-0}" -eq 0 ]; then failed=$((failed + 1)); fi
done
# A binary whose run never ended (its runner was killed) counts as one failure.
for binary in $binaries; do
    name="$(basename "$binary")"
    if [ ! -e "$work/$name.passed" ] && [ ! -e "$work/$name.failed" ]; then
        echo "NOT RUN: $name"
        failed=$((failed + 1))
    fi
done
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
