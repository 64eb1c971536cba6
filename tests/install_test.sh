#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program on
# a small library under a temporary home directory.
# Usage: install_test.sh cmake build-dir library.xml
cmake=${1:?usage: install_test.sh cmake build-dir library.xml}
build=${2:?usage: install_test.sh cmake build-dir library.xml}
library=${3:?usage: install_test.sh cmake build-dir library.xml}

tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }

installed=$(cd "$prefix" && find . -type f -o -type l | sort)
expected='./bin/trelmix
./share/bash-completion/completions/trelmix
./share/man/man1/trelmix.1
./share/zsh/site-functions/_trelmix'
[ "$installed" = "$expected" ] || fail "installed files:
$installed"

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
