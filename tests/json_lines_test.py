#!/usr/bin/env python3
"""Reads back the JSON Lines of `trelmix --list --json` on real exports and
compares each line with the track entry as plistlib reads it.

Usage: json_lines_test.py TRELMIX LIBRARY...
"""
import base64
import datetime
import json
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile


def expected(value):
    """The value as the JSON form writes it: dates as UTC text, data as base64."""
    if isinstance(value, dict):
        return [(key, expected(item)) for key, item in value.items()]
    if isinstance(value, list):
        return [expected(item) for item in value]
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%dT%H:%M:%SZ")
    if isinstance(value, bytes):
        return base64.b64encode(value).decode("ascii")
    return value


def same(a, b):
    """Equal, and of one type: a real must read back as a real, 1 is not true."""
    if type(a) is not type(b):
        return False
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, tuple):
        return a[0] == b[0] and same(a[1], b[1])
    return a == b


def pairs_as_lists(pairs):
    return [(key, value) for key, value in pairs]


def check(trelmix, library):
    with open(library, "rb") as f:
        root = plistlib.load(f)
    tracks = [entry for entry in root.get("Tracks", {}).values()
              if isinstance(entry.get("Name"), str) and isinstance(entry.get("Location"), str)]
    home = tempfile.mkdtemp(prefix="trelmix-json-")
    try:
        folder = os.path.join(home, "Music", "iTunes")
        os.makedirs(folder)
        shutil.copy(library, os.path.join(folder, "iTunes Music Library.xml"))
        run = subprocess.run([trelmix, "--list", "--json"], env={"HOME": home}, capture_output=True)
    finally:
        shutil.rmtree(home)
    lines = run.stdout.split(b"\n")
    if run.returncode != 0 or run.stderr or lines[-1] != b"":
        return [f"{library}: exit {run.returncode}, stderr {run.stderr!r}"]
    lines.pop()
    if len(lines) != len(tracks):
        return [f"{library}: {len(lines)} lines for {len(tracks)} tracks"]
    failures = []
    for line, entry in zip(lines, tracks):
        got = json.loads(line.decode("utf-8"), object_pairs_hook=pairs_as_lists)
        want = [tuple(pair) for pair in expected(entry)]
        if not same([tuple(pair) for pair in got], want):
            failures.append(f"{library}: track {entry.get('Track ID')}: {line[:200]!r}")
    return failures


def main():
    trelmix, libraries = sys.argv[1], sys.argv[2:]
    # A glob that found nothing would otherwise pass having checked nothing.
    if not libraries:
        print("FAIL no library to check: the real exports were not found")
        return 1
    failures = [failure for library in libraries for failure in check(trelmix, library)]
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(libraries)} libraries, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
