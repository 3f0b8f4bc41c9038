#!/usr/bin/env bash
# Runs each test binary of a build folder whole, as one process, then each test that
# needs a fresh process on its own. Fails when any of them fails.
set -uo pipefail
bin_dir="${1:-build/test/bin}"
jobs="${2:-$(nproc)}"
failed=0

run_whole() {
    local binary="$1" log
    log="$(mktemp)"
    if "$binary" --gtest_brief=1 >"$log" 2>&1; then
        echo "passed: $(basename "$binary")"
    else
        echo "FAILED: $(basename "$binary")"
        cat "$log"
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}
export -f run_whole

ls "$bin_dir"/test_* | xargs -P "$jobs" -I{} bash -c 'run_whole "$@"' _ {} || failed=1

for binary in "$bin_dir"/test_*; do
    patterns="$(FTK_TEST_LIST_FRESH=1 "$binary")"
    [ -n "$patterns" ] || continue
    suite=""
    while IFS= read -r line; do
        case "$line" in
            " "*) name="${line#  }"; name="${name%%  #*}"
                  if "$binary" --gtest_brief=1 --gtest_filter="$suite$name" >/dev/null 2>&1; then :; else
                      echo "FAILED apart: $(basename "$binary") $suite$name"
                      "$binary" --gtest_filter="$suite$name" 2>&1 | tail -30
                      failed=1
                  fi ;;
            *) suite="${line%%  #*}" ;;
        esac
    done < <("$binary" --gtest_list_tests --gtest_filter="$patterns")
done
exit $failed
