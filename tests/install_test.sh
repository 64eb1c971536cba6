#!/bin/sh
# Installs the build with `make install` into a temporary prefix and runs the
# installed program on a small library under a temporary home directory.
# Usage: install_test.sh make source-dir build-dir library.xml
usage="usage: install_test.sh make source-dir build-dir library.xml"
make=${1:?$usage}
source=${2:?$usage}
build=${3:?$usage}
library=${4:?$usage}

tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The make that runs this test must not lend its jobs to the one run here.
unset MAKEFLAGS MFLAGS MAKELEVEL
"$make" -C "$source" BUILD="$build" JOBS=2 PREFIX="$prefix" install >"$tmp/log" 2>&1 ||
    { echo "FAIL: make install:"; cat "$tmp/log"; exit 1; }

installed=$(cd "$prefix" && find . -type f -o -type l | sort)
expected='./bin/trelmix
./share/bash-completion/completions/trelmix
./share/doc/trelmix/changelog.gz
./share/doc/trelmix/copyright
./share/man/man1/trelmix.1.gz
./share/zsh/site-functions/_trelmix'
[ "$installed" = "$expected" ] || fail "installed files:
$installed"
cmp -s "$source/LICENSE" "$prefix/share/doc/trelmix/copyright" || fail "copyright is not the licence"
if command -v readelf >/dev/null 2>&1; then
    readelf -S "$prefix/bin/trelmix" | grep -q '\.symtab' && fail "the installed program is not stripped"
fi

trelmix=$prefix/bin/trelmix
mkdir -p "$tmp/home/Music/iTunes" &&
    cp "$library" "$tmp/home/Music/iTunes/iTunes Music Library.xml" || exit 1

# Runs the installed program with HOME at the fixture home; stdout, stderr and
# the status land in $tmp/out, $tmp/err and $status.
run() {
    HOME=$tmp/home "$trelmix" "$@" >"$tmp/out" 2>"$tmp/err"
    status=$?
}
# check what expected-status expected-stdout expected-stderr
check() {
    [ "$status" = "$2" ] || fail "$1: status $status, expected $2"
    printf '%s' "$3" | cmp -s - "$tmp/out" || fail "$1: standard output:
$(cat "$tmp/out")"
    printf '%s' "$4" | cmp -s - "$tmp/err" || fail "$1: standard error:
$(cat "$tmp/err")"
}

tab=$(printf '\t')
usage="Usage: $trelmix
          --list   [-name search] [-genre search]
                   [-artist search] [-tid trackid]
                   [-purchased y|n]
"
run
check "no arguments" 0 "" "$usage"
run --help
check "--help" 0 "" "$usage"

run --list
check "--list" 0 "Listing contents...
(12)$tab Café del Mar - Energy 52 
(7)$tab Untitled - Unknown 
" ""
run --list -purchased y -name 'caf??*'
check "--list -purchased y -name caf??*" 0 "Listing contents...
(12)$tab Café del Mar - Energy 52 
" ""

exit $((failures > 0))
