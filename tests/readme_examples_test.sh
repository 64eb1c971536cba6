#!/bin/sh
# Runs the examples of the README, in order, as a reader pastes them at the
# root of a checkout, and compares what each writes (standard output and
# error together) with what the README shows: a `$ ` line inside a fenced
# block (continued with a backslash where it is long), then its output up to
# the next `$ ` line or the end of the block.
# Usage: readme_examples_test.sh path/to/README.md path/to/trelmix path/to/examples
readme=${1:?usage: readme_examples_test.sh README trelmix examples}
trelmix=${2:?usage: readme_examples_test.sh README trelmix examples}
examples=${3:?usage: readme_examples_test.sh README trelmix examples}
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT

# A checkout of its own: the program where the README runs it from.
root=$tmp/root
mkdir -p "$root/build" "$tmp/examples"
ln -s "$trelmix" "$root/build/trelmix"
ln -s "$examples" "$root/examples"

. "$(dirname "$0")/example_runs.sh"
extract_examples '^```' '^```' "$tmp/examples" < "$readme"

# At the root of the checkout; an example that pipes into jq, where jq is
# missing, is skipped.
run_example() {
    if printf '%s\n' "$1" | grep -q '| *jq ' && ! command -v jq >/dev/null 2>&1; then return 77; fi
    (cd "$root" && eval "$1")
}
compare_examples "$tmp/examples"
