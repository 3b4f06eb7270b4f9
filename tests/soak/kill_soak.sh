#!/usr/bin/env bash
# The parent of the kill soak: starts soak_driver on a library, kills it with SIGKILL at a random instant,
# and has the checker open the library as the program would and compare it with what was saved.
#
#   kill_soak.sh <soak_driver> <cycles> [documents] [longest run in ms]
#
# Every tenth cycle, the backup a killed run left is first torn, given a page of zeros, or replaced by another
# library's backup with that library's stamp: opening must refuse it with a message and leave both files as
# they are; then the sound backup is put back and the cycle goes on.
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
# Another library's backup and stamp, for the foreign-backup cycles.
"$driver" init "$work/foreign" 20 || die 0 "init of another library"
"$driver" leave-backup "$work/foreign" 2>"$work/foreign.err" || die 0 "$(cat "$work/foreign.err")"
damaged=0

# Damages the backup in one of three ways, has the driver refuse it, checks both files are unchanged, and puts
# the sound backup back.
refuse_damaged_backup() {
    local cycle="$1" bak="$library/codicarta.bak" stamp="$library/codicarta.bak.stamp"
    [ -f "$bak" ] && [ -f "$stamp" ] && [ ! -e "$library/codicarta.dat-journal" ] || return 0
    cp -p "$bak" "$work/good.bak" && cp -p "$stamp" "$work/good.stamp" || die "$cycle" "cannot keep the backup"
    local size
    size=$(stat -c %s "$bak")
    case $(((cycle / 10) % 3)) in
    0) truncate -s $((size / 2)) "$bak" ;;
    1) dd if=/dev/zero of="$bak" bs=4096 seek=$((size / 8192)) count=1 conv=notrunc status=none ;;
    2) cp "$work/foreign/codicarta.bak" "$bak" && cp "$work/foreign/codicarta.bak.stamp" "$stamp" ;;
    esac
    local before
    before=$(sha256sum "$library/codicarta.dat" "$bak" | cut -d' ' -f1)
    "$driver" refuse "$library" 2>"$work/refuse.err" || die "$cycle" "$(cat "$work/refuse.err")"
    [ "$(sha256sum "$library/codicarta.dat" "$bak" | cut -d' ' -f1)" = "$before" ] ||
        die "$cycle" "a refused backup changed the library or the backup"
    mv "$work/good.bak" "$bak" && mv "$work/good.stamp" "$stamp" || die "$cycle" "cannot put the backup back"
    damaged=$((damaged + 1))
}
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
    ((cycle % 10 == 5)) && refuse_damaged_backup "$cycle"
    "$driver" check "$library" 2>"$work/check.err" || die "$cycle" "$(cat "$work/check.err")"
    # Opening the library clears the temporary copies a killed run left beside it.
    found=$(find "$library" -name 'codicarta.*.tmp-*')
    [ -z "$found" ] || die "$cycle" "temporary files stay beside the library: $found"
    # Those of the settings files are counted.
    found=$(find "$library" -name '*.ini.tmp-*' | wc -l)
    leftovers=$((leftovers > found ? leftovers : found))
done
echo "kill soak: $cycles cycles, 0 failures, $damaged damaged or foreign backups refused;" \
    "temporary files of settings files left at most: $leftovers"
rm -rf "$work"
