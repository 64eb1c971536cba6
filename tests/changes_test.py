#!/usr/bin/env python3
"""--changes on pairs of libraries made from real ones, in every file form.

usage: changes_test.py TRELMIX LIBRARY...

Each library is read with plistlib and written again with known changes: a
track removed, one added, the Track IDs renumbered, tracks re-rated, played
more and reset, a key removed, a value of another kind, tracks without a
Persistent ID, a Persistent ID on two tracks. Both sides are written as XML,
UTF-16 and binary, and the change list that --json gives must be the one
made. A library compared with its own copy in another form has no change,
and two libraries whose Track IDs overlap share no changed track.
"""

import copy
import json
import os
import plistlib
import subprocess
import sys
import tempfile

TRELMIX = sys.argv[1]
failures = []


def write(path, library, form):
    if form == "binary":
        data = plistlib.dumps(library, fmt=plistlib.FMT_BINARY, sort_keys=False)
    else:
        data = plistlib.dumps(library, sort_keys=False)
        if form == "utf16":
            text = data.decode("utf-8").replace('encoding="UTF-8"', 'encoding="UTF-16"', 1)
            data = text.encode("utf-16")
    with open(path, "wb") as out:
        out.write(data)


def run(arguments, stdin=None):
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as given:
        result = subprocess.run([TRELMIX, *arguments], stdin=given, capture_output=True, env={"HOME": "/nonexistent"})
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def identity(track):
    return track.get("Persistent ID", "").upper() or ("Track ID", track["Track ID"])


def change_list(stdout):
    """The changes of --json lines: (change, ID) -> the keys that differ."""
    changes = {}
    for line in stdout.splitlines():
        change = json.loads(line)
        keys = frozenset(change.get("before", {}))
        assert keys == frozenset(change.get("after", {})), line
        changes[(change["change"], identity(change["track"]))] = keys
    return changes


def check(label, actual, expected):
    if actual != expected:
        failures.append(label)
        print(f"{label}:\n  expected {expected}\n  actual   {actual}")


def modified(old_library):
    """The library as it was (the last two tracks without their Persistent
    IDs) and as it is now, the changes between them, and whether a
    Persistent ID stands on two tracks now."""
    old = copy.deepcopy(old_library)
    entries = list(old["Tracks"].values())
    for track in entries[-2:]:
        del track["Persistent ID"]
    new = copy.deepcopy(old)
    tracks = {identity(t): t for t in new["Tracks"].values()}
    unused = [identity(t) for t in entries]
    expected = {}

    def take(test):
        for ident in unused:
            if test(tracks[ident]):
                unused.remove(ident)
                return tracks[ident]
        return None

    def persistent(track):
        return "Persistent ID" in track

    def played(track):
        return persistent(track) and isinstance(track.get("Play Count"), int) and track["Play Count"] > 0

    def changed(track, key):
        expected[("changed", identity(track))] = frozenset([key])

    gone = take(persistent)
    del tracks[identity(gone)]
    expected[("removed", identity(gone))] = frozenset()
    added = copy.deepcopy(entries[1])
    added["Persistent ID"] = "00ADDED000000001"
    added["Track ID"] = max(t["Track ID"] for t in entries) + 1
    tracks["00ADDED000000001"] = added
    expected[("added", "00ADDED000000001")] = frozenset()
    # Two tracks on one Persistent ID, in another case: both left out, and
    # the old entry of the one that took it is removed.
    taker, owner = take(persistent), take(persistent)
    twice = owner is not None
    if twice:
        expected[("removed", identity(taker))] = frozenset()
        taker["Persistent ID"] = owner["Persistent ID"].lower()
    elif taker is not None:
        unused.insert(0, identity(taker))
    rated = take(persistent)
    if rated is not None:
        rated["Rating"] = 60
        changed(rated, "Rating")
    more, reset = take(played), take(played)
    if more is not None:
        more["Play Count"] += 4
        changed(more, "Play Count")
    if reset is not None:
        reset["Play Count"] = 0
        changed(reset, "Play Count")
    cut = take(persistent)
    if cut is not None:
        key = next(k for k in cut if k not in ("Track ID", "Persistent ID"))
        del cut[key]
        changed(cut, key)
    # Matched by Track ID: an integer that becomes a real of the same value.
    other = take(lambda track: not persistent(track))
    other["Total Time"] = float(other.get("Total Time", 1000))
    changed(other, "Total Time")
    # Renumbered: the player's Track IDs match nothing, but among the tracks
    # without a Persistent ID.
    renumbered = {}
    for track in tracks.values():
        if persistent(track):
            track["Track ID"] += 100000
        renumbered[str(track["Track ID"])] = track
    new["Tracks"] = renumbered
    return old, new, expected, twice


def compare_pairs(path, scratch):
    with open(path, "rb") as f:
        library = plistlib.load(f)
    name = os.path.basename(path)
    old, new, expected, twice = modified(library)
    for old_form in ("xml", "utf16", "binary"):
        for new_form in ("xml", "utf16", "binary"):
            old_path = os.path.join(scratch, f"old.{old_form}")
            new_path = os.path.join(scratch, f"new.{new_form}")
            write(old_path, old, old_form)
            write(new_path, new, new_form)
            label = f"{name}: {old_form} -> {new_form}"
            # OLDFILE from standard input once in each row.
            if new_form == "utf16":
                status, out, err = run(["--changes", "--json", "-library", new_path, "-since", "-"], stdin=old_path)
            else:
                status, out, err = run(["--changes", "--json", "-library", new_path, "-since", old_path])
            check(label + " status", status, 0)
            check(label, change_list(out), expected)
            leftOut = [line for line in err.splitlines() if line.endswith("is on two tracks; left out")]
            check(label + " left out", len(leftOut), 1 if twice else 0)

    # The file against its own copy in another form: nothing changed.
    for form in ("utf16", "binary"):
        copy_path = os.path.join(scratch, f"copy.{form}")
        write(copy_path, library, form)
        status, out, err = run(["--changes", "-library", copy_path, "-since", path])
        check(f"{name}: as {form}", (status, out, err), (0, f"Changes since {path}: 0 added, 0 removed, 0 changed\n", ""))


def compare_unrelated(paths, scratch):
    """Two libraries of other songs whose Track IDs overlap: every track
    added or removed, none changed."""
    with open(paths[0], "rb") as f:
        one = plistlib.load(f)
    with open(paths[1], "rb") as f:
        other = plistlib.load(f)
    ids = [t["Track ID"] for t in one["Tracks"].values()]
    renumbered = {}
    for i, track in enumerate(other["Tracks"].values()):
        track["Track ID"] = ids[i % len(ids)] if i < len(ids) else 10**6 + i
        renumbered[str(track["Track ID"])] = track
    other["Tracks"] = renumbered
    other_path = os.path.join(scratch, "other.xml")
    write(other_path, other, "xml")
    status, out, _ = run(["--changes", "--json", "-library", paths[0], "-since", other_path])
    kinds = [json.loads(line)["change"] for line in out.splitlines()]
    check("unrelated", (status, kinds.count("added"), kinds.count("removed"), kinds.count("changed")),
          (0, len(one["Tracks"]), len(other["Tracks"]), 0))


with tempfile.TemporaryDirectory() as scratch:
    libraries = sys.argv[2:]
    for library in libraries:
        compare_pairs(library, scratch)
    compare_unrelated(libraries[:2], scratch)
print(f"{len(sys.argv) - 2} libraries, {len(failures)} failures")
sys.exit(1 if failures else 0)
