#!/usr/bin/env bash
# Runs the command lines of README.md's quick start as written, from the top folder, and
# fails when one fails: the README's commands stay the ones that work. Their output goes
# to out/quick-start/, made afresh.
set -uo pipefail
case "${1:-}" in
-h | --help)
    cat <<'USAGE'
usage: scripts/check-quick-start.sh

Runs the ftk-fit lines of README.md's quick start exactly as written, from the top
folder, one after the other, each log in out/quick-start/ (made afresh); exits 1 when
one exits with a status other than 0, or when the quick start holds fewer than five
such lines; exits 2 on an argument (it takes none), when the sanitizer build's ftk-fit,
which the lines run, is missing, or when out/quick-start cannot be made. `make test` runs it last.
USAGE
    exit 0
    ;;
esac
refuse() {
    echo "quick start: $*" >&2
    exit 2
}
[ "$#" -eq 0 ] || refuse "unknown argument '$1' (usage: scripts/check-quick-start.sh)"
cd "$(dirname "$0")/.." || refuse "cannot enter the repository's top folder"
[ -x build/test/bin/ftk-fit ] || refuse "no $PWD/build/test/bin/ftk-fit: build it with \`make run\` or \`make test\`"

# The lines of the first code block after the "## Quick start" heading that run ftk-fit.
mapfile -t commands < <(awk '
    /^## / { in_section = ($0 == "## Quick start") }
    in_section && /^```/ { if (in_block) exit; in_block = 1; next }
    in_section && in_block && /^\.\/build\/test\/bin\/ftk-fit/ { print }
' README.md)
if [ "${#commands[@]}" -lt 5 ]; then
    echo "quick start: found ${#commands[@]} ftk-fit commands in README.md's quick start, expected at least 5" >&2
    exit 1
fi

if ! error="$(rm -rf out/quick-start 2>&1 && mkdir -p out/quick-start 2>&1)"; then
    refuse "cannot make $PWD/out/quick-start afresh: ${error##*: }"
fi
failed=0
for i in "${!commands[@]}"; do
    log="out/quick-start/command-$((i + 1)).log"
    start=$(date +%s)
    if bash -c "${commands[$i]}" >"$log" 2>&1; then
        echo "quick start: passed ($(( $(date +%s) - start )) s): ${commands[$i]}"
    else
        status=$?
        echo "quick start: FAILED with status $status: ${commands[$i]}" >&2
        tail -20 "$log" >&2
        failed=$((failed + 1))
    fi
done
echo "quick start: ${#commands[@]} commands, $failed failed"
[ "$failed" -eq 0 ]
