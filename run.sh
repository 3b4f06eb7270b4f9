#!/usr/bin/env bash
# Installs what is missing, builds, and starts Codicarta in a library folder
# (default ~/Codicarta; the first run seeds it with a sample library).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/common.sh"

LIBRARY="${1:-$HOME/Codicarta}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Codicarta needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set." >&2
    exit 1
fi

install_missing_packages
BUILD="$ROOT/build"
build_project "$BUILD"
exec "$BUILD/codicarta" "$LIBRARY"
