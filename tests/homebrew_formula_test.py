#!/usr/bin/env python3
"""Checks the Homebrew formula against the build: it names the project's
version and its build dependencies, and the command lines of its `test do`
block, run on the library it writes, give what its assert_match lines expect.

usage: homebrew_formula_test.py FORMULA VERSION TRELMIX
"""

import os
import re
import subprocess
import sys
import tempfile

RUBY_ESCAPES = {"t": "\t", "n": "\n", "\\": "\\", '"': '"', "'": "'"}


def ruby_string(body, values):
    """The text of a Ruby double-quoted string's body: its escapes read and
    #{...} filled in from `values`."""
    body = re.sub(r"#\{(\w+)\}", lambda m: values[m.group(1)], body)
    return re.sub(r"\\(.)", lambda m: RUBY_ESCAPES.get(m.group(1), m.group(1)), body)


def strings_at(text, at, values):
    """The Ruby strings from `at` on, joined as adjacent literals are (split
    over lines with a backslash), up to the first character that is neither."""
    parts = []
    literal = re.compile(r'\s*"((?:[^"\\]|\\.)*)"\s*(\\\n)?')
    while True:
        match = literal.match(text, at)
        if not match:
            break
        parts.append(ruby_string(match.group(1), values))
        at = match.end()
        if not match.group(2):
            break
    return "".join(parts), at


def main():
    formula_path, version, trelmix = sys.argv[1:4]
    formula = open(formula_path, encoding="utf-8").read()
    failures = []

    url = re.search(r'^\s*url "([^"]+)"', formula, re.M)
    if not url or not url.group(1).endswith(f"trelmix-{version}.tar.gz"):
        failures.append(f"the formula's url names no release {version}: {url.group(1) if url else None}")
    for dependency in ('depends_on "cmake" => :build', 'depends_on "utf8proc"'):
        if dependency not in formula:
            failures.append(f"the formula lacks {dependency}")

    test_block = formula[formula.index("test do"):]
    written = re.search(r'\(testpath/"([^"]+)"\)\.write <<~(\w+)\n(.*?)\n\s*\2\n', test_block, re.S)
    if not written:
        failures.append("the test block writes no library")
        print("\n".join(failures))
        return 1
    lines = written.group(3).split("\n")
    indent = min(len(line) - len(line.lstrip()) for line in lines if line.strip())
    with tempfile.TemporaryDirectory() as testpath:
        with open(os.path.join(testpath, written.group(1)), "w", encoding="utf-8") as library:
            library.write("\n".join(line[indent:] for line in lines) + "\n")
        values = {"bin": os.path.dirname(os.path.abspath(trelmix)), "testpath": testpath}
        asserts = 0
        for match in re.finditer(r"assert_match\s*", test_block):
            pattern, at = strings_at(test_block, match.end(), values)
            call = re.compile(r",\s*shell_output\(").match(test_block, at)
            if not call:
                failures.append(f"assert_match {pattern!r} checks no shell_output")
                continue
            command, _ = strings_at(test_block, call.end(), values)
            run = subprocess.run(["sh", "-c", command], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            asserts += 1
            if run.returncode != 0:
                failures.append(f"{command}: exit status {run.returncode}: {run.stderr}")
            elif pattern not in run.stdout:
                failures.append(f"{command}: no {pattern!r} in {run.stdout!r}")
        if asserts < 2:
            failures.append(f"the test block checks {asserts} command lines; a listing and a -where query are its own")
        if "-where" not in test_block or "--version" in test_block:
            failures.append("the test block checks a -where query, not --version")
    print("\n".join(failures) if failures else "the formula names version " + version + " and its tests pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
