#!/bin/sh
# Runs the examples of the README, in order, as a reader pastes them at the
# root of a checkout, and compares what each writes (standard output and
# error together) with what the README shows: a `$ ` line inside a fenced
# block (continued with a backslash where it is long), then its output up to
# the next `$ ` line or the end of the block. Trailing spaces are not
# compared, nor the carriage returns of CSV, as an editor may drop them. An example that needs a program that
# is not installed is skipped.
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

awk -v dir="$tmp/examples" '
  /^```/ { inside = !inside; if (file != "") close(file); file = ""; next }
  inside && /^\$ / { file = sprintf("%s/example%03d", dir, ++n); command = "" }
  inside && file != "" {
    if (command != "" || /^\$ /) {
      command = command $0
      if (sub(/\\$/, "", command)) next
      print command > file
      command = ""
      next
    }
    print > file
  }' "$readme"

count=0
failures=0
skipped=0
for example in "$tmp"/examples/example*; do
    [ -f "$example" ] || continue
    line=$(head -n 1 "$example")
    command=${line#\$ }
    if printf '%s\n' "$command" | grep -q '| *jq ' && ! command -v jq >/dev/null 2>&1; then
        skipped=$((skipped + 1))
        continue
    fi
    count=$((count + 1))
    tail -n +2 "$example" | tr -d '\r' | sed 's/ *$//' > "$tmp/expected"
    (cd "$root" && eval "$command") 2>&1 | tr -d '\r' | sed 's/ *$//' > "$tmp/actual"
    if ! cmp -s "$tmp/expected" "$tmp/actual"; then
        failures=$((failures + 1))
        echo "$line"
        diff "$tmp/expected" "$tmp/actual"
    fi
done
echo "$count examples, $failures failures, $skipped skipped without jq"
[ "$count" -gt 0 ] && [ "$failures" -eq 0 ]
