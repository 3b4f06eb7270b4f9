#!/usr/bin/env bash
# Runs every libFuzzer target: scripts/fuzz.sh [SECONDS] [TARGET...] (default 600 seconds each, all targets).
# Builds them once with clang in build-fuzz (or $FUZZ_BUILD); each starts from its seeds in fuzz/corpus/<target>
# and keeps what it finds in a scratch corpus, so that the seeds stay as committed. A crash, hang, leak or
# sanitizer report stops the run with its input saved in the scratch folder, and the script fails.
# FUZZ_SEED fixes libFuzzer's random seed (./test.sh sets it, so that a short run is the same every time).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-600}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(catalogue settings syncolor language textimport library jetreader)

CC=clang CXX=clang++ cmake -S "$ROOT/fuzz" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 >/dev/null

WORK="$(mktemp -d "${TMPDIR:-/tmp}/codicarta-fuzz.XXXXXX")"
echo "Scratch corpora and findings: $WORK"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
SEED_ARG=()
[ -n "${FUZZ_SEED:-}" ] && SEED_ARG=(-seed="$FUZZ_SEED")
failed=()
for target in "${TARGETS[@]}"; do
    mkdir -p "$WORK/$target"
    SEEDS=("$ROOT/fuzz/corpus/$target")
    # A target whose seeds are binary files made by the tests' writers gets them made here.
    if [ -x "$BUILD/make_${target}_seeds" ]; then
        "$BUILD/make_${target}_seeds" "$WORK/$target-seeds"
        SEEDS=("$WORK/$target-seeds")
    fi
    echo "== fuzz_$target for $SECONDS_EACH s"
    if (cd "$WORK/$target" && TMPDIR="$WORK/$target" "$BUILD/fuzz_$target" -max_total_time="$SECONDS_EACH" \
        -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 "${SEED_ARG[@]}" "$WORK/$target" \
        "${SEEDS[@]}" >"$WORK/$target.log" 2>&1); then
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb|stat::reader_)' "$WORK/$target.log" || true
    else
        failed+=("$target")
        tail -n 40 "$WORK/$target.log"
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]} (inputs and logs in $WORK)"
    exit 1
fi
rm -rf "$WORK"
