#!/usr/bin/env bash
# Two programs, one library: starts two copies of the program on one library folder at the same moment, again
# and again. Exactly one holds the library (its lock names it); the other hands over to it and says so, or,
# when it went on alone, is refused by the lock. Neither changes a document or damages the file.
#
#   two_programs.sh <codicarta> <soak_driver> <rounds>
set -u
app="$1"
driver="$2"
rounds="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/codicarta-two.XXXXXX")"
folder="$work/library"
lock="$folder/codicarta.dat.lock"
export QT_QPA_PLATFORM=offscreen

die() {
    echo "two programs: FAILED in round $1: $2" >&2
    for p in ${a:-} ${b:-}; do kill -KILL "$p" 2>/dev/null; done
    echo "two programs: kept in $work" >&2
    exit 1
}
alive() { kill -0 "$1" 2>/dev/null; }
# How many descriptors of the process are open on the library file.
opened() { find "/proc/$1/fd" -lname "$folder/codicarta.dat" 2>/dev/null | wc -l; }
# The pid the lock names, once it names a live process; waits up to 15 s.
holder() {
    local pid
    for _ in $(seq 150); do
        pid="$(head -n 1 "$lock" 2>/dev/null)"
        [ -n "$pid" ] && alive "$pid" && { echo "$pid"; return; }
        sleep 0.1
    done
}
# Ends a program as the system does at logout, and waits for it (up to 15 s).
stop() {
    kill -TERM "$1" 2>/dev/null
    for _ in $(seq 150); do
        alive "$1" || { wait "$1" 2>/dev/null; return 0; }
        sleep 0.1
    done
    return 1
}

# The first start seeds the sample library.
"$app" "$folder" >"$work/seed.out" 2>&1 &
a=$!
[ -n "$(holder)" ] || die 0 "the first start did not take the library: $(cat "$work/seed.out")"
stop "$a" || die 0 "the first start did not end"
a=
baseline="$("$driver" inspect "$folder/codicarta.dat")" || die 0 "$baseline"

handedOver=0
refused=0
for ((round = 1; round <= rounds; round++)); do
    "$app" "$folder" >"$work/a.out" 2>&1 &
    a=$!
    "$app" "$folder" >"$work/b.out" 2>&1 &
    b=$!
    pid="$(holder)"
    [ -n "$pid" ] || die "$round" "neither holds the library"
    if [ "$pid" = "$a" ]; then other=$b; said="$work/b.out"; else other=$a; said="$work/a.out"; fi
    [ "$pid" = "$a" ] || [ "$pid" = "$b" ] || die "$round" "the lock names $pid, neither of the two"
    # The other hands over and ends within a few seconds, unless it went on alone.
    for _ in $(seq 50); do alive "$other" || break; sleep 0.1; done
    [ "$(opened "$pid")" -gt 0 ] || die "$round" "the holder has not opened the library"
    if alive "$other"; then
        [ "$(opened "$other")" -eq 0 ] || die "$round" "both programs have the library open"
        refused=$((refused + 1))
    else
        wait "$other"
        status=$?
        [ "$status" -eq 0 ] || die "$round" "the second ended with $status: $(cat "$said")"
        grep -q "already running on this library" "$said" || die "$round" "the second did not say so: $(cat "$said")"
        handedOver=$((handedOver + 1))
    fi
    [ "$(head -n 1 "$lock")" = "$pid" ] || die "$round" "the lock changed hands"
    stop "$pid" || die "$round" "the holder did not end"
    stop "$other" || die "$round" "the other did not end"
    a= b=
    now="$("$driver" inspect "$folder/codicarta.dat")"
    [ "$now" = "$baseline" ] || die "$round" "the library changed: $now (was $baseline)"
done
echo "two programs: $rounds rounds, $handedOver handed over, $refused refused by the lock, 0 failures"
rm -rf "$work"
