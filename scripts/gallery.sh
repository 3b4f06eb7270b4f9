#!/usr/bin/env bash
# The picture gallery: scripts/gallery.sh [folder]. Builds the gallery program and writes a PNG of every
# window in each of the five skins (English) and of each window in Chinese, into docs/gallery/ by default.
# The windows are drawn off screen (QT_QPA_PLATFORM=offscreen), so no display is needed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
OUT="${1:-$ROOT/docs/gallery}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target codicarta_gallery >/dev/null
rm -f "$OUT"/*.png "$OUT"/README.md
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" CODICARTA_DATA_DIR="$BUILD/data" \
    "$BUILD/tests/gallery/codicarta_gallery" "$OUT"
# A page that shows them: each window in the five skins, then in Chinese.
{
    echo "# Gallery"
    echo
    echo "Every window of Codicarta and its Importer in the five skins (English) and in Chinese, drawn from the"
    echo "real windows by \`scripts/gallery.sh\`. Click a picture for its full size."
    echo
    echo "| Window | MacOS | WinXP | DeepBlue | Protein | BlueGlass | Chinese (WinXP) |"
    echo "|---|---|---|---|---|---|---|"
    for window in $(ls "$OUT" | sed -n 's/-winxp-chinese\.png$//p' | sort); do
        row="| $window |"
        for look in macos winxp deepblue protein blueglass winxp-chinese; do
            file="$window-$look.png"
            [ -e "$OUT/$file" ] && row="$row [<img src=\"$file\" width=\"120\">]($file) |" || row="$row |"
        done
        echo "$row"
    done
    echo
    echo "The start-up picture: [<img src=\"splash.png\" width=\"240\">](splash.png)"
} >"$OUT/README.md"
# Smaller files, the same pictures, where optipng is installed.
if command -v optipng >/dev/null; then
    optipng -quiet -o2 "$OUT"/*.png
fi
