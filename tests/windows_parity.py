#!/usr/bin/env python3
"""Runs command lines on trelmix.exe under wine and on the build for this
machine, and compares their standard output and exit status byte for byte.

usage: windows_parity.py --native BUILD --program EXE --emulator CMD... --source DIR
                         --shared DIR --scratch DIR

Each command line of the table runs on each library: the sample library, the
shared real exports, a library the Windows player wrote (CRLF line ends,
file://localhost/C:/ locations) and a generated one. The outputs must be the
same, apart from the differences named in DIFFERENCES, each applied to the
native output where a row names it.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

# The command lines, as the command-line tests of the native build run them;
# {library} is the library file, {scratch} a folder of the run's own. A row
# may name differences (keys of DIFFERENCES) that hold on a library whose
# tracks are on a Windows drive.
ROWS = [
    (["--list"], ()),
    (["--list", "--all"], ()),
    (["--list", "-name", "*e*"], ()),
    (["--list", "-name", "[a-m]*"], ()),
    (["--list", "-artist", "*ü*"], ()),
    (["--list", "-genre", "jazz"], ()),
    (["--list", "-album", "*"], ()),
    (["--list", "-purchased", "y"], ()),
    (["--list", "-tid", "2101"], ()),
    (["--list", "-playlist", "*"], ()),
    (["--playlists"], ()),
    (["--playlists", "--json"], ()),
    (["--list", "-format", "%{Track ID}\t%{Name}\t%{Artist}\t%{path}"], ("drive paths",)),
    (["--list", "--json"], ()),
    (["--list", "--m3u"], ("drive paths",)),
    (["--list", "-csv", "Name, Artist, Album, Play Count, path"], ("drive paths",)),
    (["--list", "-where", "Play Count >= 5 and Year < 2010"], ()),
    (["--list", "-where", 'Name ~ "*a*"', "-sort", "Name desc"], ()),
    (["--list", "-where", 'path ~ "*Music*"'], ()),
    (["--list", "-sort", "Artist, Album, Track Number"], ()),
    (["--list", "-sort", "path", "-format", "%{path}"], ("drive paths", "drive paths sort")),
    (["--list", "-sort", "Play Count desc", "-limit", "3"], ()),
    (["--stats"], ()),
    (["--stats", "--json"], ()),
    (["--stats", "-by", "Genre"], ()),
    (["--stats", "-by", "Artist, Album", "--json"], ()),
    (["--list", "--duplicates"], ()),
    (["--list", "--plist"], ()),
    (["--list", "-pathfrom", "/Users", "-pathto", "/home", "-format", "%{path}"], ("drive paths",)),
    (["--list", "-pathfrom", "C:/Users/Ana", "-pathto", "/home/ana", "-format", "%{path}"],
     ("drive paths", "moved drive paths")),
    (["--list", "-pathfrom", "c:\\users\\ana", "-pathto", "E:\\Ana", "-format", "%{path}"],
     ("drive paths", "pathfrom either slash and case")),
    (["--list", "-pathfrom", "C:/Users/Ana", "-pathto", "/home/ana", "--plist"], ()),
    (["--list", "-m3udir", "{scratch}/lists"], ("device names",)),
    (["--info"], ("drive paths",)),
    (["--info", "--json"], ("drive paths in JSON",)),
    (["--list", "-library", "{library}.absent"], ()),
    (["--list", "-where", "Year <"], ()),
    (["--list", "-bogus"], ()),
    (["--list", "--missing"], ("drive paths checked",)),
    # The library on standard input, read in binary mode: CRLF line ends
    # and all.
    (["--list", "-library", "-", "-format", "%{Track ID} %{Name}"], ()),
    (["--stats", "-library", "-"], ()),
]


def drive_paths(native, run):
    """A drive's path written as Windows writes its own: C:\\Users\\... for
    C:/Users/..., wherever a path is written (JSON and CSV escape nothing in
    the forms the table writes paths in)."""
    return re.sub(rb"(?<![A-Za-z0-9/])([A-Za-z]:)(/[^\t\n,\"]*)",
                  lambda m: m.group(1) + m.group(2).replace(b"/", b"\\"), native)


def drive_paths_in_json(native, run):
    """The same in a JSON string, whose backslashes are escaped."""
    return re.sub(rb'"([A-Za-z]:)(/[^"]*)"', lambda m: b'"' + m.group(1) + m.group(2).replace(b"/", b"\\\\") + b'"',
                  native)


def moved_drive_paths(native, run):
    """The part of a drive's path that -pathto keeps is written as Windows
    writes it: -pathto /home/ana gives /home/ana\\Music\\... for C:/Users/Ana/Music/..."""
    return re.sub(rb"(?m)^(/home/ana)(/.*)$", lambda m: m.group(1) + m.group(2).replace(b"/", b"\\"), native)


def drive_paths_sort(native, run):
    """-sort path compares the paths as written: a backslash sorts before the
    letters where a slash sorts before the digits too; the lines are the same
    ones."""
    return b"".join(sorted(native.splitlines(keepends=True))) if run == "sorted" else native


def pathfrom_either_slash_and_case(native, run):
    """-pathfrom matches with either slash and ASCII case ignored: on Windows
    c:\\users\\ana moves C:/Users/Ana/... to the -pathto given."""
    return re.sub(rb"(?m)^C:\\Users\\Ana", rb"E:\\Ana", native)


def drive_paths_checked(native, run):
    """--missing looks a drive's paths up on Windows, where Linux cannot: the
    tracks at C: and D: of the Windows player's library are missing there
    too (its share's and its Mac path's are missing on both)."""
    if b"(307)\t Shared Song - Net Band" not in native:
        return native
    on_drives = "(301)\t Morning Light - Aurora Fields \n(303)\t Café du Matin - Les Trois Chats \n(305)\t 東京の夜 - Kazu \n"
    return native.replace(b"Listing contents...\n", b"Listing contents...\n" + on_drives.encode(), 1)


def device_names(native, run):
    """-m3udir names a playlist's file as no device of Windows is named."""
    return re.sub(rb"(?mi)/(con|prn|aux|nul|com[0-9]|lpt[0-9])(\.m3u8| \()", rb"/\1_\2", native)


DIFFERENCES = {
    "drive paths": drive_paths,
    "drive paths in JSON": drive_paths_in_json,
    "moved drive paths": moved_drive_paths,
    "drive paths sort": drive_paths_sort,
    "pathfrom either slash and case": pathfrom_either_slash_and_case,
    "drive paths checked": drive_paths_checked,
    "device names": device_names,
}


def run(command, cwd, stdin):
    with open(stdin, "rb") as given:
        done = subprocess.run(command, stdin=given, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd)
    return done.stdout, done.returncode, done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", nargs="+", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--shared", required=True)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    # Each run has a folder of its own to start in.
    args.native, args.program, args.source, args.scratch = (
        os.path.abspath(p) for p in (args.native, args.program, args.source, args.scratch))
    args.emulator = [os.path.abspath(w) if os.path.exists(w) else w for w in args.emulator]

    native = os.path.join(args.native, "trelmix")
    make_library = os.path.join(args.native, "bench", "make_library")
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    generated = os.path.join(args.scratch, "generated.xml")
    subprocess.run([make_library, "3000", "7", generated], check=True, stdout=subprocess.DEVNULL)
    libraries = [os.path.join(args.source, "examples/home/Music/iTunes/iTunes Music Library.xml"),
                 os.path.join(args.source, "tests/data/windows/windows-library.xml"), generated]
    libraries += sorted(glob.glob(os.path.join(args.shared, "real-libraries", "*.xml")))
    libraries += sorted(glob.glob(os.path.join(args.source, "tests/data/real-libraries", "*.xml")))

    failures = 0
    runs = 0
    for library in libraries:
        for number, (words, differences) in enumerate(ROWS):
            outputs = []
            for side in ("native", "windows"):
                scratch = os.path.join(args.scratch, f"{side}-{number}")
                os.makedirs(scratch, exist_ok=True)
                # The same folder name on both sides: the lines that name it match.
                folder = os.path.join(args.scratch, "run")
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                line = [w.replace("{library}", library).replace("{scratch}", folder) for w in words]
                if "-library" not in line:
                    line += ["-library", library]
                command = [native] + line if side == "native" else args.emulator + [args.program] + line
                outputs.append(run(command, scratch, library))
            (expected, status, _), (got, got_status, got_err) = outputs
            for name in differences:
                expected = DIFFERENCES[name](expected, "sorted" if name == "drive paths sort" else None)
            if "drive paths sort" in differences:
                got = b"".join(sorted(got.splitlines(keepends=True)))
            runs += 1
            if (got, got_status) != (expected, status):
                failures += 1
                print(f"DIFFERS: {os.path.basename(library)}: {words}: status {got_status} for {status}")
                print(f"  its standard error: {got_err[:300]!r}")
                for a, b in zip(expected.splitlines(), got.splitlines()):
                    if a != b:
                        print(f"  native  {a[:160]!r}\n  windows {b[:160]!r}")
                        break
                else:
                    print(f"  lengths {len(expected)} and {len(got)}")
    print(f"{runs - failures} of {runs} runs alike")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
