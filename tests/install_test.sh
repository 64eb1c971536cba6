#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program.
# Usage: install_test.sh cmake build-dir
cmake=${1:?usage: install_test.sh cmake build-dir}
build=${2:?usage: install_test.sh cmake build-dir}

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

"$prefix/bin/trelmix" --help >/dev/null 2>&1 || fail "trelmix --help: status $?"

exit $((failures > 0))
