#!/usr/bin/env bash
# docs_links.sh SOURCE: every relative link and picture in README.md and docs/*.md names a file of the source
# tree, and a link to a heading (file#heading) names a heading that file has, spelled as GitHub makes anchors.
set -euo pipefail
SOURCE="$1"
failures=0

# A heading's anchor: lower case, punctuation but '-' and '_' dropped, each blank a '-'.
anchors() {
    sed -n 's/^#\{1,6\} \(.*\)$/\1/p' "$1" | tr '[:upper:]' '[:lower:]' |
        sed -e 's/[^[:alnum:][:space:]_-]//g' -e 's/ /-/g'
}

checked=0
for doc in "$SOURCE/README.md" "$SOURCE"/docs/*.md; do
    dir="$(dirname "$doc")"
    # Links and pictures: ](target) or ](target "title"); code spans cannot hold one.
    while IFS= read -r target; do
        case "$target" in
        http://* | https://* | mailto:*) continue ;;
        esac
        checked=$((checked + 1))
        path="${target%%#*}"
        anchor=""
        [[ "$target" == *"#"* ]] && anchor="${target#*#}"
        file="$doc"
        if [ -n "$path" ]; then
            file="$dir/$path"
            if [ ! -e "$file" ]; then
                echo "FAIL: ${doc#"$SOURCE"/} links to $target, which does not exist" >&2
                failures=$((failures + 1))
                continue
            fi
        fi
        if [ -n "$anchor" ] && [[ "$file" == *.md ]] && ! anchors "$file" | grep -qxF -- "$anchor"; then
            echo "FAIL: ${doc#"$SOURCE"/} links to $target: no such heading" >&2
            failures=$((failures + 1))
        fi
    done < <(sed 's/`[^`]*`//g' "$doc" | grep -oE '\]\([^) ]+( "[^"]*")?\)' | sed -E 's/^\]\(([^) ]+).*/\1/')
done
[ "$checked" -gt 0 ] || { echo "FAIL: no relative link found at all" >&2; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "$checked relative links checked"
