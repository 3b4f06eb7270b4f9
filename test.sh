#!/usr/bin/env bash
# Installs what is missing, builds everything (programs, tests, benchmarks), and runs every test headless.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/common.sh"

install_missing_packages
check_packages_installed
BUILD="$ROOT/build"
build_project "$BUILD"
# The benchmark runs once on the smallest library, so that it keeps building and working.
"$BUILD/bench/codicarta_bench" --smoke
cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2
# Every reader of outside bytes under libFuzzer with the address and undefined-behaviour sanitizers, 20 s
# each with a fixed seed, built once with clang in build-fuzz; scripts/fuzz.sh runs them longer.
FUZZ_SEED=1 "$ROOT/scripts/fuzz.sh" 20
