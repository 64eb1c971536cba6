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

# Each example into a file of its own: the command on the first line, the
# output after it, roff's escapes undone.
awk '/^\.SH / { keep = $2 == "EXPRESSIONS" || $2 == "ANALYSES" || $2 == "CHANGES" } keep' "$page" | awk -v dir="$tmp" '
  /^\.nf/ { inside = 1; file = ""; next }
  /^\.fi/ { inside = 0; if (file != "") close(file); next }
  inside && /^\$ trelmix / { file = sprintf("%s/example%03d", dir, ++n); command = "" }
  inside && file != "" {
    gsub(/\\-/, "-"); gsub(/\\\(aq/, "\047"); gsub(/\\\(dq/, "\""); gsub(/\\e/, "\\"); gsub(/\\&/, "")
    gsub(/\\\[u2588\]/, "\342\226\210"); gsub(/\\\[->\]/, "\342\206\222")
    # A command continued on the next line with a backslash is one line.
    if (command != "" || /^\$ trelmix /) {
      command = command $0
      if (sub(/\\$/, "", command)) next
      print command > file
      command = ""
      next
    }
    print > file
  }'

count=0
failures=0
for example in "$tmp"/example*; do
    [ -f "$example" ] || continue
    count=$((count + 1))
    line=$(head -n 1 "$example")
    command=${line#\$ trelmix }
    tail -n +2 "$example" > "$tmp/expected"
    (HOME=$home eval "\"\$trelmix\" $command") 2>&1 | sed 's/ *$//' > "$tmp/actual"
    if ! cmp -s "$tmp/expected" "$tmp/actual"; then
        failures=$((failures + 1))
        echo "$line"
        diff "$tmp/expected" "$tmp/actual"
    fi
done
echo "$count examples, $failures failures"
[ "$count" -gt 0 ] && [ "$failures" -eq 0 ]
