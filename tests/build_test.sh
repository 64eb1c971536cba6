#!/bin/sh
# Builds the sources afresh without GoogleTest, as on a machine that lacks it:
# `make package` builds the program alone and a package that lintian passes,
# a test run says which package the tests need, and a build directory whose
# build files are gone, as a failed configure leaves it, is configured again,
# as is one whose CMAKE_FLAGS or compiler changed.
# Usage: build_test.sh make source-dir version
make=${1:?usage: build_test.sh make source-dir version}
source=${2:?usage: build_test.sh make source-dir version}
version=${3:?usage: build_test.sh make source-dir version}

tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
build=$tmp/build
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The make that runs this test must not lend its jobs to the one run here.
unset MAKEFLAGS MFLAGS MAKELEVEL
build_make() {
    "$make" -C "$source" BUILD="$build" JOBS=4 CMAKE_FLAGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@" \
        >"$tmp/log" 2>&1 || fail "make $*:
$(cat "$tmp/log")"
}

build_make package
grep -q 'libgtest-dev' "$tmp/log" || fail "configure does not name libgtest-dev"
for tool in tests/model_tests fuzz/reader_fuzzer bench/make_library plistdump; do
    [ ! -e "$build/$tool" ] || fail "make package built $tool"
done
deb=$build/trelmix_${version}_$(dpkg --print-architecture 2>/dev/null).deb
[ -f "$build/trelmix-$version-Linux.tar.gz" ] || [ -f "$deb" ] || fail "no package in $build"

(cd "$build" && ctest --output-on-failure) >"$tmp/ctest" 2>&1 && fail "ctest passes without GoogleTest"
grep -q 'the tests need the package libgtest-dev' "$tmp/ctest" || fail "ctest does not say what it needs:
$(cat "$tmp/ctest")"

head -n 1 "$source/docs/changelog" | grep -qF "trelmix ($version)" ||
    fail "the latest entry of docs/changelog is not version $version"

if ! command -v lintian >/dev/null 2>&1; then
    echo "lintian not installed: the package is not checked"
elif [ -f "$deb" ]; then
    # Info tags (I:) are advice; errors and warnings are not.
    lintian "$deb" >"$tmp/lintian" 2>/dev/null
    grep '^[EW]:' "$tmp/lintian" && fail "lintian reports the package"
fi

# Configured only, in a directory of its own: each line gives the arguments
# of make and what the cache must then hold.
stamped=$tmp/stamped
{
    echo 'CMAKE_FLAGS=-DTRELMIX_STATIC_RUNTIME=OFF|TRELMIX_STATIC_RUNTIME:BOOL=OFF'
    echo '|TRELMIX_STATIC_RUNTIME:BOOL=ON'
    echo 'CXX=g++|CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)*g++$'
    if command -v clang++ >/dev/null 2>&1; then echo 'CXX=clang++|CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)*clang++$'; fi
} >"$tmp/cases"
while IFS='|' read -r arguments holds; do
    build_make BUILD="$stamped" $arguments configure
    grep -q "^$holds" "$stamped/CMakeCache.txt" || fail "make configure $arguments: the cache does not hold $holds"
done <"$tmp/cases"

rm "$build/build.ninja"
build_make demo
grep -q '^Listing contents\.\.\.$' "$tmp/log" || fail "make demo after the build files were lost:
$(cat "$tmp/log")"

exit $((failures > 0))
