#!/usr/bin/env bash
# The long kill soak: scripts/soak.sh [cycles] [documents]. Builds the driver, then kills and checks it
# that many times (default 1000 cycles on 3000 documents) in the system's temporary folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target soak_driver >/dev/null
exec bash "$ROOT/tests/soak/kill_soak.sh" "$BUILD/tests/soak/soak_driver" "${1:-1000}" "${2:-3000}" 700
