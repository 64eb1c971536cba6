#!/bin/sh
# Checks that the manual page names the program's version, renders without a
# warning and that no rendered line runs past 80 columns. Exits 77 (skipped)
# without groff, after the version check.
# Usage: man_page_test.sh path/to/trelmix.1 version
page=${1:?usage: man_page_test.sh path/to/trelmix.1 version}
version=${2:?usage: man_page_test.sh path/to/trelmix.1 version}

if ! grep -q "^\.TH TRELMIX 1 [0-9-]* \"trelmix $version\" " "$page"; then
    echo "the .TH line does not name trelmix $version:"
    grep '^\.TH' "$page"
    exit 1
fi
command -v groff >/dev/null 2>&1 || { echo "groff not installed"; exit 77; }

warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings"
    exit 1
fi

long=$(groff -man -Tutf8 -rLL=80n -P-cbou "$page" 2>&1 | LC_ALL=C.UTF-8 grep -n '.\{81,\}')
if [ -n "$long" ]; then
    echo "lines longer than 80 columns:"
    printf '%s\n' "$long"
    exit 1
fi

# The FILES section holds a long path, which leaves wide gaps in justified
# lines; two spaces stand only after a sentence.
gaps=$(groff -man -Tutf8 -rLL=80n -P-cbou "$page" 2>&1 | sed -n '/^FILES/,/^[A-Z]/p' | grep -n '[^ .]  ')
if [ -n "$gaps" ]; then
    echo "stretched lines in FILES:"
    printf '%s\n' "$gaps"
    exit 1
fi
