# Sourced by the tests of the examples that the manual page and the README
# show.

# extract_examples START END DIR: the `$ ` commands of standard input
# between a line that matches START and the next that matches END, each into
# a file of DIR, the output shown after it; a command continued with a
# backslash at the end of its line is one line.
extract_examples() {
    awk -v start="$1" -v end="$2" -v dir="$3" '
      !inside && $0 ~ start { inside = 1; file = ""; next }
      inside && $0 ~ end { inside = 0; if (file != "") close(file); file = ""; next }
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
      }'
}

# compare_examples DIR runs each file of DIR, in order: its first line
# is a `$ ` command, the rest the output shown for it (standard output and
# error together). run_example, defined by the caller, runs the command
# without its `$ `; it may give 77 to skip it. Trailing spaces and carriage
# returns are not compared: a page drops the one, an editor the other.
# Says the counts, and fails unless an example ran and none failed.
compare_examples() {
    count=0
    failures=0
    skipped=0
    for example in "$1"/example*; do
        [ -f "$example" ] || continue
        line=$(head -n 1 "$example")
        tail -n +2 "$example" | tr -d '\r' | sed 's/ *$//' > "$1/expected"
        run_example "${line#\$ }" > "$1/actual" 2>&1
        if [ $? -eq 77 ]; then
            skipped=$((skipped + 1))
            continue
        fi
        count=$((count + 1))
        tr -d '\r' < "$1/actual" | sed 's/ *$//' > "$1/compared"
        if ! cmp -s "$1/expected" "$1/compared"; then
            failures=$((failures + 1))
            echo "$line"
            diff "$1/expected" "$1/compared"
        fi
    done
    echo "$count examples, $failures failures, $skipped skipped"
    [ "$count" -gt 0 ] && [ "$failures" -eq 0 ]
}
