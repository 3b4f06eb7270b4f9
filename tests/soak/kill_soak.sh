#!/usr/bin/env bash
# The parent of the kill soak: starts soak_driver on a library, kills it with SIGKILL at a random instant,
# and has the checker open the library as the program would and compare it with what was saved.
#
#   kill_soak.sh <soak_driver> <cycles> [documents] [longest run in ms]
#
# Prints the number of cycles and failures; exits 1 at the first failure, keeping its folder.
set -u
driver="$1"
cycles="$2"
documents="${3:-3000}"
longest="${4:-700}"
work="$(mktemp -d "${SOAK_FOLDER:-${TMPDIR:-/tmp}}/codicarta-soak.XXXXXX")"
library="$work/library"

die() {
    echo "kill soak: FAILED in cycle $1: $2" >&2
    echo "kill soak: the library and its journal are kept in $work" >&2
    exit 1
}

"$driver" init "$library" "$documents" || die 0 "init"
"$driver" check "$library" 2>"$work/check.err" || die 0 "$(cat "$work/check.err")"
leftovers=0
for ((cycle = 1; cycle <= cycles; cycle++)); do
    "$driver" run "$library" "$RANDOM$RANDOM" 2>"$work/run.err" &
    pid=$!
    # Anywhere from the start (opening, restoring, taking the backup) to well into the edits.
    delay=$(((RANDOM * 32768 + RANDOM) % longest))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    [ "$status" -eq 137 ] || die "$cycle" "the driver ended by itself ($status): $(cat "$work/run.err")"
    "$driver" check "$library" 2>"$work/check.err" || die "$cycle" "$(cat "$work/check.err")"
    # Opening the library clears the temporary copies a killed run left beside it.
    found=$(find "$library" -name 'codicarta.*.tmp-*')
    [ -z "$found" ] || die "$cycle" "temporary files stay beside the library: $found"
    # Those of the settings files are counted.
    found=$(find "$library" -name '*.ini.tmp-*' | wc -l)
    leftovers=$((leftovers > found ? leftovers : found))
done
echo "kill soak: $cycles cycles, 0 failures; temporary files of settings files left at most: $leftovers"
rm -rf "$work"
