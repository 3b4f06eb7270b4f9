#!/usr/bin/env bash
# Two programs, one library, many times: scripts/two_programs.sh [rounds] (default 100).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target codicarta soak_driver >/dev/null
exec bash "$ROOT/tests/soak/two_programs.sh" "$BUILD/codicarta" "$BUILD/tests/soak/soak_driver" "${1:-100}"
