#!/bin/sh
# run.sh BUILD TARGET SECONDS JOBS: fuzzes TARGET for SECONDS with JOBS
# processes. New inputs collect in BUILD/fuzz-corpus/TARGET; crashes, leaks and
# timeouts are written to tests/data/fuzz-regressions/TARGET, which the tests replay.
set -eu
build=$1
target=$2
seconds=$3
jobs=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seeds=$build/fuzz-seeds/$target
corpus=$build/fuzz-corpus/$target
regressions=$root/tests/data/fuzz-regressions/$target
# The shared test data is where the build's cache says.
shared=$(sed -n 's/^TRELMIX_SHARED_TESTDATA:PATH=//p' "$build/CMakeCache.txt")
"$here/make-seeds.sh" "$root" "$seeds" "$shared"
mkdir -p "$corpus" "$regressions"
fork=
if [ "$jobs" -gt 1 ]; then fork=-fork=$jobs; fi
exec "$build/fuzz/${target}_fuzzer" $fork -max_total_time="$seconds" -dict="$here/plist.dict" \
  -max_len=65536 -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
  -artifact_prefix="$regressions/" "$corpus" "$seeds" "$regressions"
