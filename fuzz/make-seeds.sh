#!/bin/sh
# make-seeds.sh ROOT DIR SHARED: fills DIR with seed inputs from the shared
# test data in SHARED and from the project's own test data. The seeds live in
# the build directory only, as some of them may not be copied into the project.
set -eu
root=$1
dir=$2
shared=$3
mkdir -p "$dir"
# A clone without the shared test data seeds from its own.
set --
for source in "${shared:+$shared/plist-vectors}" "${shared:+$shared/real-libraries}" \
    "$root/tests/data" "$root/examples"; do
  if [ -d "$source" ]; then set -- "$@" "$source"; fi
done
find "$@" -type f ! -name '*.md' ! -name '.*' | sort | {
  n=0
  while IFS= read -r file; do
    n=$((n + 1))
    cp "$file" "$dir/seed-$n"
  done
  echo "make-seeds: $n seeds in $dir"
}
