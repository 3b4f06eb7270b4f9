#!/usr/bin/env bash
# The long run of damaged libraries: scripts/mutate.sh [count] (default 1000) builds the test and opens that
# many mutated copies of a library the way the program does, checking each is refused or opened, untouched.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target test_mutated codicarta_data >/dev/null
CODICARTA_MUTATIONS="${1:-1000}" CODICARTA_DATA_DIR="$BUILD/data" QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/soak/test_mutated" | grep -E "QINFO|FAIL|Totals"
