#!/usr/bin/env bash
# debian_package.sh BUILD: makes the Debian package from the build and checks it with lintian (an error
# fails; every tag is printed), then the parts lintian only warns about: the manual pages of both programs,
# the importer's name, the maintainer address and the extended description.
set -euo pipefail
BUILD="$1"
WORK="$(mktemp -d)"
MANIFEST="$BUILD/install_manifest.txt"
# cpack installs through the build's install script, which writes its list over the user's own.
[ -e "$MANIFEST" ] && cp -p "$MANIFEST" "$WORK/manifest.saved"
cleanup() {
    if [ -e "$WORK/manifest.saved" ]; then cp -p "$WORK/manifest.saved" "$MANIFEST"; else rm -f "$MANIFEST"; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log"; fail "cpack"; }
DEB="$(find "$WORK/out" -maxdepth 1 -name 'codicarta_*.deb')"
[ -f "$DEB" ] || fail "no package was made: $(cat "$WORK/cpack.log")"

# lintian refuses to run as root without this, and needs no network.
code=0
lintian --allow-root --fail-on error --display-info "$DEB" >"$WORK/lintian.log" 2>&1 || code=$?
cat "$WORK/lintian.log"
[ "$code" -eq 0 ] || fail "lintian reports errors (code $code)"

dpkg-deb -c "$DEB" | awk '{ print $6 }' >"$WORK/files.txt"
for f in ./usr/bin/codicarta ./usr/bin/codicarta-importer ./usr/bin/codicarta-jetreader \
    ./usr/share/man/man1/codicarta.1.gz ./usr/share/man/man1/codicarta-importer.1.gz \
    ./usr/share/man/man1/codicarta-jetreader.1.gz \
    ./usr/share/doc/codicarta/copyright ./usr/share/doc/codicarta/changelog.gz; do
    grep -qxF "$f" "$WORK/files.txt" || fail "$f is not in the package"
done
# Qt's own dialogs speak Chinese only with Qt's translations installed.
dpkg-deb -f "$DEB" Depends | grep -q 'qt6-translations-l10n' || fail "the package does not depend on Qt's translations"
maintainer="$(dpkg-deb -f "$DEB" Maintainer)"
[[ "$maintainer" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\.[a-z]+\>$ ]] || fail "maintainer field: $maintainer"
[[ "$maintainer" != *localhost* ]] || fail "maintainer address on localhost: $maintainer"
# Synopsis, then at least three lines of extended description, none the CPack template's.
description="$(dpkg-deb -f "$DEB" Description)"
[ "$(wc -l <<<"$description")" -ge 4 ] || fail "no extended description: $description"
if grep -qi cpack <<<"$description"; then fail "the description is CPack's template: $description"; fi
# The changelog is the package's own version with its fixed date, and the copyright names the licence.
dpkg-deb -x "$DEB" "$WORK/tree"
version="$(dpkg-deb -f "$DEB" Version)"
zcat "$WORK/tree/usr/share/doc/codicarta/changelog.gz" | head -1 | grep -qF "codicarta ($version) " ||
    fail "the changelog does not start with version $version"
grep -qx 'License: GPL-3.0+' "$WORK/tree/usr/share/doc/codicarta/copyright" || fail "copyright: no GPL-3.0+ licence"
echo "1 passed, 0 failed"
