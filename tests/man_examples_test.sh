#!/bin/sh
# Runs the examples of the manual page's EXPRESSIONS, ANALYSES and CHANGES sections
# against the sample library and compares what each writes with what the
# page shows: a
# `$ trelmix ...` line (continued with a backslash where it is long), then
# its output, between .nf and .fi. The page drops
# the space that ends a default line; so does the comparison.
# Usage: man_examples_test.sh path/to/trelmix.1.in path/to/trelmix path/to/examples/home
page=${1:?usage: man_examples_test.sh page trelmix home}
trelmix=${2:?usage: man_examples_test.sh page trelmix home}
home=${3:?usage: man_examples_test.sh page trelmix home}
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT

. "$(dirname "$0")/example_runs.sh"

# Each example into a file of its own, roff's escapes undone.
awk '/^\.SH / { keep = $2 == "EXPRESSIONS" || $2 == "ANALYSES" || $2 == "CHANGES" } keep' "$page" | awk '{
    gsub(/\\-/, "-"); gsub(/\\\(aq/, "\047"); gsub(/\\\(dq/, "\""); gsub(/\\e/, "\\"); gsub(/\\&/, "")
    gsub(/\\\[u2588\]/, "\342\226\210"); gsub(/\\\[->\]/, "\342\206\222")
    print
  }' | extract_examples '^\.nf' '^\.fi' "$tmp"

# The command after `trelmix `, run with HOME at the sample home.
run_example() {
    (HOME=$home eval "\"\$trelmix\" ${1#trelmix }")
}
compare_examples "$tmp"
