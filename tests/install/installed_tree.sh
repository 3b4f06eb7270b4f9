#!/usr/bin/env bash
# installed_tree.sh BUILD SOURCE: installs the build into a temporary prefix that already holds other
# programs' files, and checks the installed tree: the files, the menu entry and AppStream file validate,
# both programs answer --help, --version and a wrong option without a display, and the installed program
# started offscreen sets up its library in XDG_DATA_HOME, which is the prefix's share/ as for an install
# into ~/.local, and hands a second start over to the first. Then the README's uninstall command must
# remove everything installed and nothing else, the library included.
set -euo pipefail
BUILD="$1"
SOURCE="$2"
WORK="$(mktemp -d)"
FIRST=""
MANIFEST="$BUILD/install_manifest.txt"
# The install writes its list over the one of the user's own install: kept aside and put back.
[ -e "$MANIFEST" ] && cp -p "$MANIFEST" "$WORK/manifest.saved"
cleanup() {
    [ -n "$FIRST" ] && kill "$FIRST" 2>/dev/null || true
    if [ -e "$WORK/manifest.saved" ]; then cp -p "$WORK/manifest.saved" "$MANIFEST"; else rm -f "$MANIFEST"; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Other programs' files in the prefix, in the folders ours go into too.
PREFIX="$WORK/prefix"
for f in bin/other-tool share/applications/other.desktop share/icons/hicolor/48x48/apps/other.png \
    share/man/man1/other.1.gz share/doc/other/copyright; do
    mkdir -p "$(dirname "$PREFIX/$f")"
    echo "not ours" >"$PREFIX/$f"
done
( cd "$PREFIX" && find . | LC_ALL=C sort ) >"$WORK/before.txt"

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
for f in bin/codicarta bin/codicarta-importer bin/codicarta-jetreader share/applications/codicarta.desktop \
    share/metainfo/io.github.codicarta.Codicarta.metainfo.xml \
    share/icons/hicolor/scalable/apps/codicarta.svg share/icons/hicolor/48x48/apps/codicarta.png \
    share/icons/hicolor/256x256/apps/codicarta.png share/codicarta/Syntax.ini share/codicarta/help/Codicarta.html \
    share/man/man1/codicarta.1.gz share/man/man1/codicarta-importer.1.gz share/man/man1/codicarta-jetreader.1.gz \
    share/doc/codicarta/copyright \
    share/doc/codicarta/changelog.gz; do
    [ -s "$PREFIX/$f" ] || fail "$f is not installed"
done
[ ! -e "$PREFIX/bin/importer" ] || fail "the importer is installed under the bare name importer"
# A PNG file keeps its width and height as 4-byte numbers from byte 16 on.
[ "$(od -An -tu1 -j16 -N8 "$PREFIX/share/icons/hicolor/48x48/apps/codicarta.png" | tr -s ' ')" = " 0 0 0 48 0 0 0 48" ] ||
    fail "the 48x48 icon has another size"
# Shipped files are data: none may be executable.
found="$(find "$PREFIX/share/codicarta" -type f -perm /111)"
[ -z "$found" ] || fail "executable shipped files: $found"

# The validators say nothing at all about the installed menu entry, and find no error or warning in the
# AppStream file.
out="$(desktop-file-validate "$PREFIX/share/applications/codicarta.desktop" 2>&1)" || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
out="$(appstreamcli validate --no-net "$PREFIX/share/metainfo/io.github.codicarta.Codicarta.metainfo.xml" 2>&1)" ||
    fail "AppStream file: $out"
if grep -qE '^[EW]:' <<<"$out"; then fail "appstreamcli: $out"; fi
# Both carry the name and summary in Chinese.
for key in 'Name\[zh_CN\]=' 'Comment\[zh_CN\]='; do
    grep -qE "^$key.*[^ -~]" "$PREFIX/share/applications/codicarta.desktop" || fail "desktop entry without $key"
done
for tag in name summary; do
    grep -qE "<$tag xml:lang=\"zh-CN\">[^<]*[^ -~<]" "$PREFIX/share/metainfo/io.github.codicarta.Codicarta.metainfo.xml" ||
        fail "AppStream file without a Chinese $tag"
done

# Without any display (no platform chosen either, so a Qt application object would abort): help and
# version on standard output with code 0, a wrong command line with the usage on standard error and code 2.
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
while IFS='|' read -r program arguments code pattern; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    got=0; nodisplay "$PREFIX/bin/$program" $arguments >"$WORK/out" 2>"$WORK/err" </dev/null || got=$?
    [ "$got" -eq "$code" ] || fail "$program $arguments: code $got, not $code: $(cat "$WORK/out" "$WORK/err")"
    stream="$WORK/out"; [ "$code" -eq 0 ] || stream="$WORK/err"
    grep -qE "$pattern" "$stream" || fail "$program $arguments: '$pattern' not in: $(cat "$stream")"
done <<'EOF'
codicarta|--help|0|^Usage: codicarta
codicarta|-platform xcb --version|0|^Codicarta [0-9.]+$
codicarta|--bogus|2|^Usage: codicarta
codicarta|-x lib|2|Unknown option: -x
codicarta|a b|2|Only one library folder
codicarta-importer|--help|0|^Usage: codicarta-importer
codicarta-importer|-v|0|^codicarta-importer \(Codicarta\) [0-9.]+$
codicarta-importer|--bogus|2|^Usage: codicarta-importer
codicarta-importer|a b|2|Only one library folder
EOF
# The manual pages are well-formed for man.
for page in codicarta codicarta-importer codicarta-jetreader; do
    out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$PREFIX/share/man/man1/$page.1.gz" 2>&1 >/dev/null)" ||
        fail "man $page"
    [ -z "$out" ] || fail "man $page: $out"
done

# The plan of write failures and its SQLite file layer belong to the tests: the programs keep only the file
# layer's seam. The seam's own symbols must be listed, so that a stripped program cannot pass unseen.
for program in codicarta codicarta-importer; do
    symbols="$(nm -C "$PREFIX/bin/$program")"
    grep -q 'safefile::copyFile' <<<"$symbols" || fail "$program lists no symbols of its file layer"
    ! grep -q 'filefaults::' <<<"$symbols" || fail "$program carries the tests' plan of write failures"
    ! grep -qa 'codicarta-faults' "$PREFIX/bin/$program" || fail "$program carries the tests' SQLite fault layer"
done

mkdir -p "$WORK/home" "$WORK/xdg"
cd "$WORK/home"
# Runs the installed program; exec, so that a background start is the program itself.
run() {
    exec ${LIMIT:-} env -u CODICARTA_DATA_DIR -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/home" XDG_DATA_HOME="$PREFIX/share" \
        XDG_RUNTIME_DIR="$WORK" QT_QPA_PLATFORM=offscreen "$PREFIX/bin/codicarta" "$@"
}
run >"$WORK/first.log" 2>&1 &
FIRST=$!
LIBRARY="$PREFIX/share/codicarta-library"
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
# The library beside the installed files: no two names there differ in letter case only.
same="$(cd "$PREFIX" && find . | tr '[:upper:]' '[:lower:]' | LC_ALL=C sort | uniq -d)"
[ -z "$same" ] || fail "names that differ in letter case only: $same"
library_sum="$(cd "$LIBRARY" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum)"

# The README's uninstall command, run as written from a source folder that also holds files named like the
# words of the installed names (a command splitting the names at blanks would remove them).
uninstall="$(awk '/^<!-- uninstall -->$/ { armed = 1; next }
                  armed && /^```sh$/ { inside = 1; next }
                  inside && /^```$/ { exit }
                  inside { print }' "$SOURCE/README.md")"
[ -n "$uninstall" ] || fail "no uninstall command in the README"
CHECKOUT="$WORK/checkout"
mkdir -p "$CHECKOUT"
ln -s "$BUILD" "$CHECKOUT/build"
for word in a and file with in delete update; do echo "not ours" >"$CHECKOUT/$word"; done
(cd "$CHECKOUT" && bash -euo pipefail -c "$uninstall") || fail "the README's uninstall command failed"
for word in a and file with in delete update; do
    [ "$(cat "$CHECKOUT/$word")" = "not ours" ] || fail "the uninstall command removed $word in the current folder"
done
( cd "$PREFIX" && find . | grep -v '^\./share/codicarta-library' | LC_ALL=C sort ) >"$WORK/after.txt"
diff "$WORK/before.txt" "$WORK/after.txt" >&2 || fail "the prefix differs from before the install (> left, < removed)"
[ "$(cd "$LIBRARY" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum)" = "$library_sum" ] ||
    fail "the uninstall command changed the library"
while IFS= read -r f; do
    [ -d "$PREFIX/$f" ] || [ "$(cat "$PREFIX/$f")" = "not ours" ] || fail "$f was changed"
done <"$WORK/before.txt"
echo "1 passed, 0 failed"
