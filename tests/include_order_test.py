#!/usr/bin/env python3
"""Fails on an include of the project's sources that points up the layers.

The layers are read, top to bottom, from the ```layers block of
ARCHITECTURE.md: one layer a line, each a list of folders (ending in '/') or
file patterns. An include may point down that list or within its own layer,
and the includes within a layer form no cycle. The sources of tests/, bench/,
fuzz/ and tools/ stand above every layer and are not read.

    include_order_test.py SOURCE_DIR   checks the tree
    include_order_test.py --self-test  checks that the check refuses what it should
"""

import fnmatch
import os
import re
import sys
import tempfile

# Folders whose sources may include anything of the layers, and those that hold none.
OUTSIDE_LAYERS = {"tests", "bench", "fuzz", "tools", "docs", "examples", "completions"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def read_layers(root):
    with open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"^```layers\n(.*?)^```", text, re.MULTILINE | re.DOTALL)
    if block is None:
        raise SystemExit("ARCHITECTURE.md has no ```layers block")
    return [line.split() for line in block.group(1).splitlines() if line.strip()]


def layer_of(path, layers):
    """The index of the layer `path` (relative to the root) belongs to, or None."""
    for index, entries in enumerate(layers):
        for entry in entries:
            if entry.endswith("/") and path.startswith(entry):
                return index
            if not entry.endswith("/") and fnmatch.fnmatchcase(path, entry):
                return index
    return None


def sources(root):
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative == ".":
            folders[:] = [d for d in folders if d not in OUTSIDE_LAYERS and not d.startswith(("build", "."))]
        for name in files:
            if name.endswith((".cpp", ".h")):
                yield os.path.normpath(os.path.join(relative, name))


def find_cycle(graph):
    """A cycle of `graph` (file -> files it includes) as a list of files, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        path.append(node)
        for next_node in sorted(graph.get(node, ())):
            if state.get(next_node) == "open":
                return path[path.index(next_node):] + [next_node]
            if next_node not in state:
                cycle = visit(next_node, path)
                if cycle:
                    return cycle
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node, [])
            if cycle:
                return cycle
    return None


def problems(root):
    layers = read_layers(root)
    found = []
    within = {}  # per layer: file -> the files of the same layer it includes
    for path in sorted(sources(root)):
        layer = layer_of(path, layers)
        if layer is None:
            found.append(f"{path}: in no layer of ARCHITECTURE.md")
            continue
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            target = layer_of(included, layers)
            if not os.path.exists(os.path.join(root, included)):
                found.append(f'{path}: #include "{included}" names no file of the project')
            elif target is None:
                found.append(f'{path}: #include "{included}" is in no layer')
            elif target < layer:
                found.append(f'{path}: #include "{included}" points up, from {" ".join(layers[layer])}'
                             f' to {" ".join(layers[target])}')
            elif target == layer:
                within.setdefault(layer, {}).setdefault(path, set()).add(included)
    for layer, graph in sorted(within.items()):
        cycle = find_cycle(graph)
        if cycle:
            found.append("a cycle of includes: " + " -> ".join(cycle))
    return found


def self_test():
    """A small tree, clean first, then with an upward include and a cycle planted."""
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)

        write("ARCHITECTURE.md", "# Map\n\n```layers\nmain.cpp\nhigh/\nlow/ Record.*\n```\n")
        write("main.cpp", '#include "high/a.h"\n')
        write("high/a.h", '#include "low/b.h"\n#include "Record.h"\n')
        write("low/b.h", '#include "Record.h"\n')
        write("Record.h", "#pragma once\n")
        write("tests/t.cpp", '#include "main.cpp"\n')  # above every layer, not read
        failures = []
        if problems(root):
            failures.append(f"a clean tree is refused: {problems(root)}")
        write("low/b.h", '#include "high/a.h"\n')
        found = problems(root)
        if not any("low/b.h" in p and "points up" in p for p in found):
            failures.append(f"an upward include is let through: {found}")
        write("low/b.h", '#include "Record.h"\n')
        write("Record.h", '#include "low/b.h"\n')
        found = problems(root)
        if not any(p.startswith("a cycle of includes") for p in found):
            failures.append(f"a cycle within a layer is let through: {found}")
        write("Record.h", "#pragma once\n")
        write("stray.cpp", "\n")
        if not any(p.startswith("stray.cpp: in no layer") for p in problems(root)):
            failures.append("a unit outside the layers is let through")
    return failures


def main():
    if sys.argv[1:] == ["--self-test"]:
        found = self_test()
    elif len(sys.argv) == 2:
        found = problems(sys.argv[1])
    else:
        raise SystemExit(__doc__)
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
