#!/bin/sh
# Unpacks Debian's source of utf8proc, the version the -dev package has, into
# $1/utf8proc-<version>. apt reads a sources folder of its own in $1, made
# from the machine's deb entries as deb-src, with lists and caches there too:
# apt's own configuration and state are left as they are, and no archive's
# address is written outside the build.
set -eu
dir=$1
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
version=$(dpkg-query -W -f='${Version}' libutf8proc-dev 2>/dev/null || true)
if test -z "$version"; then
  echo "utf8proc-source: libutf8proc-dev is not installed; apt-get install libutf8proc-dev" >&2
  exit 1
fi
upstream=${version#*:}
upstream=${upstream%-*}
if test -f "$dir/utf8proc-$upstream/utf8proc.c"; then exit 0; fi

parts=$dir/apt/sources.list.d
rm -rf "$dir/apt"
mkdir -p "$parts" "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial"
# One-line entries: each deb line again as deb-src.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  test -f "$list" || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$parts/deb-src.list"
done
# deb822 stanzas: those whose Types name deb, with Types: deb-src.
for sources in /etc/apt/sources.list.d/*.sources; do
  test -f "$sources" || continue
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       { n = split($0, lines, "\n"); keep = 0; out = ""
         for (i = 1; i <= n; i++) {
           line = lines[i]
           if (line ~ /^[Tt]ypes:/) {
             if (line ~ /[[:space:]]deb([[:space:]]|$)/) keep = 1
             line = "Types: deb-src"
           }
           out = out line "\n"
         }
         if (keep) printf "%s\n", out }' "$sources" >"$parts/$(basename "$sources")"
done

set -- -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$parts" \
  -o Dir::State::Lists="$dir/apt/lists" -o Dir::Cache="$dir/apt/cache" -o Debug::NoLocking=1
apt-get "$@" -qq update
cd "$dir"
apt-get "$@" -q source "utf8proc=$version"
test -f "$dir/utf8proc-$upstream/utf8proc.c"
