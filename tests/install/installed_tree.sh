#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the installed files, and starts the installed program
# offscreen with an empty XDG_DATA_HOME: it must set up its library there from the installed data, and a
# second start on the same library must hand over to it.
set -euo pipefail
BUILD="$1"
WORK="$(mktemp -d)"
FIRST=""
cleanup() {
    [ -n "$FIRST" ] && kill "$FIRST" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
for f in bin/codicarta bin/importer bin/codicarta-jetreader share/applications/codicarta.desktop \
    share/metainfo/io.github.codicarta.Codicarta.metainfo.xml \
    share/icons/hicolor/scalable/apps/codicarta.svg share/icons/hicolor/48x48/apps/codicarta.png \
    share/icons/hicolor/256x256/apps/codicarta.png share/codicarta/Syntax.ini share/codicarta/help/Codicarta.html; do
    [ -s "$PREFIX/$f" ] || fail "$f is not installed"
done
# A PNG file keeps its width and height as 4-byte numbers from byte 16 on.
[ "$(od -An -tu1 -j16 -N8 "$PREFIX/share/icons/hicolor/48x48/apps/codicarta.png" | tr -s ' ')" = " 0 0 0 48 0 0 0 48" ] ||
    fail "the 48x48 icon has another size"

"$PREFIX/bin/codicarta" --version | grep -qx 'Codicarta [0-9.]*' || fail "--version"

# The plan of write failures and its SQLite file layer belong to the tests: the programs keep only the file
# layer's seam. The seam's own symbols must be listed, so that a stripped program cannot pass unseen.
for program in codicarta importer; do
    symbols="$(nm -C "$PREFIX/bin/$program")"
    grep -q 'safefile::copyFile' <<<"$symbols" || fail "$program lists no symbols of its file layer"
    ! grep -q 'filefaults::' <<<"$symbols" || fail "$program carries the tests' plan of write failures"
    ! grep -qa 'codicarta-faults' "$PREFIX/bin/$program" || fail "$program carries the tests' SQLite fault layer"
done

mkdir -p "$WORK/home" "$WORK/xdg"
cd "$WORK/home"
# Runs the installed program; exec, so that a background start is the program itself.
run() {
    exec ${LIMIT:-} env -u CODICARTA_DATA_DIR -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/home" XDG_DATA_HOME="$WORK/xdg" \
        XDG_RUNTIME_DIR="$WORK" QT_QPA_PLATFORM=offscreen "$PREFIX/bin/codicarta" "$@"
}
run >"$WORK/first.log" 2>&1 &
FIRST=$!
LIBRARY="$WORK/xdg/Codicarta"
for _ in $(seq 1 100); do
    [ -s "$LIBRARY/codicarta.dat" ] && [ -s "$LIBRARY/help/Codicarta.html" ] && break
    kill -0 "$FIRST" 2>/dev/null || { cat "$WORK/first.log"; fail "the installed program ended at start"; }
    sleep 0.2
done
[ -s "$LIBRARY/Codicarta.ini" ] || fail "no settings were set up in $LIBRARY"
[ -s "$LIBRARY/help/Codicarta.html" ] || fail "the help page was not set up in $LIBRARY"
[ -z "$(ls -A "$WORK/home")" ] || fail "the program wrote into the current folder"
sleep 1
kill -0 "$FIRST" 2>/dev/null || { cat "$WORK/first.log"; fail "the installed program did not keep running"; }

# A second start on the same library hands over to the running program and ends.
second=0
(LIMIT="timeout 30" run) >"$WORK/second.log" 2>&1 || second=$?
[ "$second" -eq 0 ] || fail "the second start ended with code $second: $(cat "$WORK/second.log")"
grep -q 'already running' "$WORK/second.log" || fail "the second start did not hand over: $(cat "$WORK/second.log")"
kill -0 "$FIRST" 2>/dev/null || fail "the first program ended when the second started"

kill -TERM "$FIRST"
for _ in $(seq 1 50); do kill -0 "$FIRST" 2>/dev/null || break; sleep 0.2; done
kill -0 "$FIRST" 2>/dev/null && fail "the program did not end on SIGTERM"
code=0; wait "$FIRST" || code=$?
[ "$code" -eq 0 ] || fail "the program ended with code $code: $(cat "$WORK/first.log")"
FIRST=""
echo "1 passed, 0 failed"
