#!/usr/bin/env bash
# Installs what is missing, builds the programs, and starts Codicarta in a library folder: the one named,
# else the one the menu entry uses ($XDG_DATA_HOME/codicarta-library, or ~/.local/share/codicarta-library).
# The first start in a folder without a library sets it up with the shipped settings and samples.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/common.sh"

if [ $# -gt 1 ]; then
    echo "Usage: ./run.sh [LIBRARY_FOLDER]" >&2
    exit 2
fi
if [ $# -eq 1 ]; then
    LIBRARY="$1"
else
    # The same rule as the program's own: a relative or empty XDG_DATA_HOME is ignored.
    DATA_HOME="${XDG_DATA_HOME:-}"
    [[ "$DATA_HOME" == /* ]] || DATA_HOME="$HOME/.local/share"
    LIBRARY="$DATA_HOME/codicarta-library"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Codicarta needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set." >&2
    exit 1
fi

install_missing_packages
BUILD="$ROOT/build"
build_project "$BUILD" "${CODICARTA_PROGRAM_TARGETS[@]}"
echo "Library folder: $LIBRARY"
exec "$BUILD/codicarta" "$LIBRARY"
