#!/usr/bin/env python3
"""Times command lines on the benchmark's libraries and prints one Markdown table.

usage: bench.py [--runs N] [--rounds N] [--peer-runs N] [--subject trelmix|plistdump]
                [--shapes SHAPE:N[:pipe]...] BUILD_DIR SIZE...

hyperfine takes the times; build/bench/peak_rss the peak memory of one run per
round, started without a shell, whose pages it would count. Every row is a
command line run on a library with HOME at a directory whose library file is
that library.
"""

import argparse
import base64
import html
import json
import os
import platform
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

MEGA = 1e6

# The rows of the table: a label, the libraries it runs on ("sizes": each
# generated library; "peer": the 100,000-track one, or the largest;
# "distinct": a library of as many tracks whose texts hardly repeat, an
# album and an artist for each track; "both": the peer and that one), and
# the command line. {trelmix}, {plistdump}, {python} and {file} are filled in, and
# {files}, a folder that holds an empty file at each track's path, and
# {scratch}, a folder the command may write in; the command's standard output
# goes to a file. A new command line is one more row.
ROWS = [
    ("trelmix --list", "sizes", "{trelmix} --list"),
    ("trelmix --list", "distinct", "{trelmix} --list"),
    ("trelmix --list --json", "both", "{trelmix} --list --json"),
    ("trelmix --list -format '%{Name}\\t%{Artist}\\t%{path}'", "peer",
     "{trelmix} --list -format '%{{Name}}\\t%{{Artist}}\\t%{{path}}'"),
    ("trelmix --list -playlist 'Road Trip'", "peer", "{trelmix} --list -playlist 'Road Trip'"),
    ("trelmix --playlists", "peer", "{trelmix} --playlists"),
    ("trelmix --list -where 'Play Count >= 5 and Year < 2000 and Genre ~ \"*rock*\"'", "both",
     "{trelmix} --list -where 'Play Count >= 5 and Year < 2000 and Genre ~ \"*rock*\"'"),
    ("trelmix --list -sort 'Artist, Album, Track Number'", "peer", "{trelmix} --list -sort 'Artist, Album, Track Number'"),
    ("trelmix --list -sort 'Artist, Album, Name'", "both", "{trelmix} --list -sort 'Artist, Album, Name'"),
    ("trelmix --list -sort 'Play Count desc' -limit 20", "both", "{trelmix} --list -sort 'Play Count desc' -limit 20"),
    ("trelmix --stats", "both", "{trelmix} --stats"),
    ("trelmix --stats -by Genre", "both", "{trelmix} --stats -by Genre"),
    ("trelmix --stats -by 'Artist, Album'", "both", "{trelmix} --stats -by 'Artist, Album'"),
    ("trelmix --list --duplicates", "both", "{trelmix} --list --duplicates"),
    # Every file of the library there, on this computer's file system.
    ("trelmix --list --missing, every file there", "peer", "{trelmix} --list --missing -pathfrom / -pathto {files}"),
    ("trelmix --list --m3u", "peer", "{trelmix} --list --m3u"),
    ("trelmix --list -csv 'Name, Artist, Album, Play Count, path'", "both",
     "{trelmix} --list -csv 'Name, Artist, Album, Play Count, path'"),
    ("trelmix --list --plist", "both", "{trelmix} --list --plist"),
    ("trelmix --list -m3udir DIR", "peer", "{trelmix} --list -m3udir {scratch}/playlists"),
    # {smart}: the peer with a smart playlist of five rules and a limit, and a
    # stored playlist of the tracks it selects, for the evaluation against a
    # listing of as many stored tracks.
    ("trelmix --list --live -playlist 'Five Rules'", "peer",
     "{trelmix} --list --live -now export -library {smart} -playlist 'Five Rules'"),
    ("trelmix --list -playlist 'Five Rules Stored'", "peer",
     "{trelmix} --list -now export -library {smart} -playlist 'Five Rules Stored'"),
    # {sampled}: the peer's tracks in 50 playlists of 2,000 drawn from all of
    # them, so each file's tracks are read out of file order.
    ("trelmix --list -m3udir DIR, 50 playlists of 2,000 tracks", "peer",
     "{trelmix} --list -library {sampled} -m3udir {scratch}/sampled-playlists"),
    # {earlier}: an export of the peer from before (make_library --earlier):
    # 1% of its tracks added since, 1% removed, 10% played more.
    ("trelmix --changes -since EARLIER", "peer", "{trelmix} --changes -since {earlier}"),
    ("trelmix --changes -since EARLIER -where 'plays > 0' -sort 'plays desc'", "peer",
     "{trelmix} --changes -since {earlier} -where 'plays > 0' -sort 'plays desc'"),
    ("trelmix --changes -since EARLIER --json", "peer", "{trelmix} --changes -since {earlier} --json"),
    ("wc -l", "peer", "wc -l {file}"),
]
# The reading of a large library on 1, 2, 4 and 8 of the machine's cores,
# where taskset can bind it to them.
if shutil.which("taskset"):
    ROWS[1:1] = [(f"trelmix --list on {n} core{'s' if n > 1 else ''} (taskset -c {cores})", "peer",
                  f"taskset -c {cores} {{trelmix}} --list")
                 for n, cores in ((1, "0"), (2, "0-1"), (4, "0-3"), (8, "0-7")) if n <= (os.cpu_count() or 1)]
SUBJECTS = {
    "trelmix": ROWS[0],
    "plistdump": ("plistdump", "sizes", "{plistdump} {file}"),
}
# Libraries of unusual shapes that build/bench/make_shape writes, the bound
# of peak memory the program keeps on any input of that form, and the
# options it is run with. A shape given as SHAPE:N:pipe is read through a
# pipe from cat, within the bound of a stream.
SHAPES = {
    "shared-playlists": ("references to one playlist, a byte each (binary)", "bplist", 4, "--list"),
    "name-location": ("tracks of Name and Location only (XML)", "xml", 2, "--list"),
    "empty-playlists": ("empty playlists (XML)", "xml", 2, "--list"),
    "booleans": ("an array of true values (XML)", "xml", 2, "--list"),
    "utf16-names": ("tracks with names of 1,000 CJK characters (UTF-16 XML)", "xml", 2, "--list"),
    "shared-text": ("one track's references to one 100 KB text (binary)", "bplist", 4, "--list --json"),
    "long-name": ("one track whose name is N bytes of 0x01 (XML)", "xml", 2, "--list --json"),
}
STREAM_BOUND = 2.5
BOUND_FLOOR = 16e6
# A hundred times slower than the rest: it runs on its own, fewer times.
PLISTLIB = ("python3 {version} plistlib.load", "peer",
            "{python} -c 'import plistlib, sys; plistlib.load(open(sys.argv[1], \"rb\"))' {file}")


def fail(message):
    sys.exit(f"bench: {message}")


class Library:
    def __init__(self, bench_dir, tracks, name=None):
        self.tracks = tracks
        name = name or f"library-{tracks}.xml"
        self.file = os.path.abspath(f"{bench_dir}/{name}")
        self.home = os.path.abspath(f"{bench_dir}/home-{name}")
        if not os.path.exists(self.file):
            fail(f"{self.file}: no such file")
        self.bytes = os.path.getsize(self.file)
        folder = f"{self.home}/Music/iTunes"
        os.makedirs(folder, exist_ok=True)
        link = f"{folder}/iTunes Music Library.xml"
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(self.file, link)

    def listable(self):
        """Every generated track has a name, and all but those kept only in the
        cloud a location: the tracks a full listing must show."""
        with open(self.file, "rb") as f:
            return f.read().count(b"<key>Location</key>")


class Command:
    def __init__(self, label, library, line, output, home=None, piped=None):
        """`piped`, a file, is what cat writes to the command's standard input."""
        self.label = label
        self.library = library
        self.home = home or library.home
        self.argv = shlex.split(line)
        self.piped = piped
        feed = f"cat {shlex.quote(piped)} | " if piped else ""
        self.shell = f"{feed}HOME={shlex.quote(self.home)} {line} > {shlex.quote(output)}"
        self.output = output
        self.times = []
        self.peak_rss = 0
        self.failure = None

    def median(self):
        times = sorted(self.times)
        middle = len(times) // 2
        return times[middle] if len(times) % 2 else (times[middle - 1] + times[middle]) / 2


def present_files(bench_dir, library):
    """A folder that holds an empty file at the path of each file: Location of
    `library`, made once: what --missing finds where every file is there."""
    root = f"{bench_dir}/files-{library.tracks}"
    made = f"{root}/.made"
    if os.path.exists(made) and os.path.getmtime(made) >= os.path.getmtime(library.file):
        return root
    with open(library.file, "rb") as f:
        locations = re.findall(rb"<key>Location</key><string>file://(?:localhost)?(/[^<]*)</string>", f.read())
    folders = set()
    for location in locations:
        path = root + urllib.parse.unquote_to_bytes(html.unescape(location.decode())).decode(errors="surrogateescape")
        folder = os.path.dirname(path)
        if folder not in folders:
            os.makedirs(folder, exist_ok=True)
            folders.add(folder)
        open(path, "wb").close()
    open(made, "wb").close()
    return root


def time_in_turns(commands, rounds, runs, scratch, peak_rss, may_fail=False):
    """Runs hyperfine `rounds` times over all the commands, `runs` runs each:
    the machine's load drifts, and taking turns gives every command its share.
    The previous output is emptied before each run, outside the timing.
    Commands that `may_fail` keep their exit status and diagnostic."""
    export = f"{scratch}/hyperfine.json"
    for _ in range(rounds):
        argv = ["hyperfine", "--style", "none", "--warmup", "1", "--runs", str(runs), "--export-json", export]
        if may_fail:
            argv.append("--ignore-failure")
        for command in commands:
            argv += ["--prepare", f": > {shlex.quote(command.output)}", "-n", command.label, command.shell]
        # Its warnings of runs shorter than it can correct for the shell are
        # noise here; they are shown when it fails.
        timed = subprocess.run(argv, stderr=subprocess.PIPE, text=True)
        if timed.returncode != 0:
            fail(f"hyperfine failed:\n{timed.stderr}")
        with open(export) as f:
            for command, result in zip(commands, json.load(f)["results"]):
                command.times += result["times"]
        for command in commands:
            with open(command.output, "wb") as output:
                feed = subprocess.Popen(["cat", command.piped], stdout=subprocess.PIPE) if command.piped else None
                measured = subprocess.run([peak_rss] + command.argv, stdin=feed.stdout if feed else None, stdout=output,
                                          stderr=subprocess.PIPE, text=True, env=dict(os.environ, HOME=command.home))
                if feed:
                    feed.stdout.close()
                    feed.wait()
            if measured.returncode != 0 and not (may_fail and measured.returncode == 1):
                fail(f"{command.label}: exit status {measured.returncode}\n{measured.stderr}")
            *diagnostic, rss = measured.stderr.splitlines()
            command.peak_rss = max(command.peak_rss, int(rss))
            command.failure = diagnostic[-1] if measured.returncode != 0 and diagnostic else None


def made_by(path, argv, after=()):
    """Writes `path` with the generator argv[0], given argv[1:], the path and
    `after`, unless it was written since the generator was built."""
    if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(argv[0]):
        subprocess.run([*argv, path + ".part", *after], check=True)
        os.replace(path + ".part", path)


def smart_rules():
    """Smart Info and Smart Criteria of a playlist of music from 1960 to 2020,
    played, not spoken, added in the last 1,000 months, at most 20,000 tracks
    by plays."""
    def rule(field, action, data):
        return struct.pack(">II", field, action) + bytes(44) + struct.pack(">I", len(data)) + data

    def numbers(low, high, date=0, units=1):
        return struct.pack(">QqQQqQ", low, date, units, high, 0, 1) + bytes(20)

    marker = 0x2DAE2DAE2DAE2DAE
    rules = [rule(0x3C, 0x400, numbers(1, 1)), rule(0x07, 0x100, numbers(1960, 2020)),
             rule(0x16, 0x10, numbers(0, 0)), rule(0x08, 0x03000002, "Spoken".encode("utf-16-be")),
             rule(0x10, 0x200, numbers(marker, marker, -1000, 2628000))]
    criteria = b"SLst" + struct.pack(">III", 0x00010001, len(rules), 0) + bytes(120) + b"".join(rules)
    info = bytes([1, 1, 1, 3]) + struct.pack(">II", 0x19, 20000) + bytes(100)
    return info, criteria


def made_smart(path, library, trelmix):
    """Writes `path`: `library` with the smart playlist of smart_rules(), then
    a stored one of what it selects, unless written since `library`."""
    if os.path.exists(path) and os.path.getmtime(path) >= os.path.getmtime(library):
        return
    info, criteria = smart_rules()
    with open(library, "rb") as f:
        text = f.read()
    end = text.rindex(b"\t</array>")

    def playlist(name, blobs, ids):
        entry = f"\t\t<dict>\n\t\t\t<key>Name</key><string>{name}</string>\n"
        for key, blob in blobs:
            entry += f"\t\t\t<key>{key}</key><data>{base64.b64encode(blob).decode()}</data>\n"
        entry += "\t\t\t<key>Playlist Items</key><array>\n"
        entry += "".join(f"\t\t\t\t<dict><key>Track ID</key><integer>{i}</integer></dict>\n" for i in ids)
        return (entry + "\t\t\t</array>\n\t\t</dict>\n").encode()

    smart = playlist("Five Rules", [("Smart Info", info), ("Smart Criteria", criteria)], [])
    with open(path + ".part", "wb") as f:
        f.write(text[:end] + smart + text[end:])
    selected = subprocess.run([trelmix, "--list", "--live", "-now", "export", "-library", path + ".part",
                               "-playlist", "Five Rules", "-format", "%{Track ID}"],
                              check=True, capture_output=True, text=True).stdout.split()
    with open(path + ".part", "wb") as f:
        f.write(text[:end] + smart + playlist("Five Rules Stored", [], selected) + text[end:])
    os.replace(path + ".part", path)


def compiler(build):
    found = {}
    for root, _, files in os.walk(f"{build}/CMakeFiles"):
        if "CMakeCXXCompiler.cmake" in files:
            with open(f"{root}/CMakeCXXCompiler.cmake") as f:
                found = dict(re.findall(r'set\(CMAKE_CXX_COMPILER_(ID|VERSION) "([^"]*)"\)', f.read()))
            break
    return f"{found.get('ID', 'unknown')} {found.get('VERSION', '')}".strip()


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    found = subprocess.run(["sysctl", "-n", "machdep.cpu.brand_string"], capture_output=True, text=True)
    return found.stdout.strip() or "unknown CPU"


def row(command, wc):
    megabytes = command.library.bytes / MEGA
    seconds = command.median()
    ratio = f" {seconds / wc.median():.1f}× |" if wc else "  |"
    return (f"| {command.label} | {command.library.tracks} | {megabytes:.1f} | {seconds:.3f} | "
            f"{megabytes / seconds:.0f} | {command.peak_rss / MEGA:.1f} | {command.peak_rss / command.library.bytes:.2f} |"
            + ratio)


def spread_percent(values):
    return (max(values) / min(values) - 1) * 100


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--peer-runs", type=int, default=3)
    parser.add_argument("--subject", choices=SUBJECTS, default="trelmix")
    parser.add_argument("--shapes", nargs="*", default=[], metavar="SHAPE:N[:pipe]")
    # trelmix.exe and the command that runs it (cmake/wine-run.sh and its
    # folder): a row of the emulator's cost beside the 4-core row.
    parser.add_argument("--windows", nargs="+", metavar="EXE EMULATOR...")
    parser.add_argument("build")
    parser.add_argument("sizes", type=int, nargs="+")
    args = parser.parse_args()
    if args.runs < 1 or args.rounds < 1 or args.peer_runs < 1:
        parser.error("runs, rounds and peer runs must be at least 1")
    rounds = min(args.rounds, args.runs)
    runs_per_round = -(-args.runs // rounds)

    build = os.path.abspath(args.build)
    bench_dir = f"{build}/bench"
    peak_rss = f"{bench_dir}/peak_rss"
    libraries = [Library(bench_dir, tracks) for tracks in args.sizes]
    shapes = []
    make_shape = f"{bench_dir}/make_shape"
    for shape_arg in args.shapes:
        shape, _, count = shape_arg.partition(":")
        count, _, means = count.partition(":")
        if shape not in SHAPES or not count.isdigit() or means not in ("", "pipe"):
            parser.error(f"{shape_arg}: not SHAPE:N or SHAPE:N:pipe with a SHAPE of {', '.join(SHAPES)}")
        name = f"shape-{shape}-{count}.{SHAPES[shape][1]}"
        made_by(f"{bench_dir}/{name}", [make_shape, shape, count])
        shapes.append((shape, Library(bench_dir, int(count), name), means == "pipe"))
    peer = next((lib for lib in libraries if lib.tracks == 100000), max(libraries, key=lambda lib: lib.tracks))
    sampled = f"{bench_dir}/library-{peer.tracks}-sampled-playlists.xml"
    made_by(sampled, [f"{bench_dir}/make_library", str(peer.tracks), "1"], ["50", "2000"])
    earlier = f"{bench_dir}/library-{peer.tracks}-earlier.xml"
    made_by(earlier, [f"{bench_dir}/make_library", "--earlier", str(peer.tracks), "1"])
    smart = f"{bench_dir}/library-{peer.tracks}-smart-playlist.xml"
    made_smart(smart, peer.file, f"{build}/trelmix")
    distinct_name = f"library-{peer.tracks}-distinct.xml"
    made_by(f"{bench_dir}/{distinct_name}", [f"{bench_dir}/make_library", "--distinct", str(peer.tracks), "1"])
    distinct = Library(bench_dir, peer.tracks, distinct_name)
    fill = {"trelmix": f"{build}/trelmix", "plistdump": f"{build}/plistdump", "python": sys.executable,
            "files": shlex.quote(present_files(bench_dir, peer)), "scratch": shlex.quote(bench_dir),
            "sampled": shlex.quote(sampled), "earlier": shlex.quote(earlier),
            "smart": shlex.quote(smart)}

    def commands_of(rows):
        made = []
        for label, on, line in rows:
            on_libraries = {"sizes": libraries, "peer": [peer], "distinct": [distinct], "both": [peer, distinct]}[on]
            for library in on_libraries:
                output = f"{bench_dir}/output-{len(made)}-{library.tracks}.txt"
                shown = f"{label}, distinct texts" if library is distinct else label
                made.append(Command(shown, library, line.format(file=shlex.quote(library.file), **fill), output))
        return made

    rows = [SUBJECTS[args.subject]] + ROWS[1:]
    if args.windows and shutil.which("taskset"):
        fill["windows"] = " ".join(shlex.quote(w) for w in args.windows[1:] + args.windows[:1])
        # Its own library option: under wine the default library is the one in %USERPROFILE%.
        rows.insert(1, ("trelmix.exe --list under wine on 4 cores (taskset -c 0-3)", "peer",
                        "taskset -c 0-3 {windows} --list -library {file}"))
    commands = commands_of(rows)
    # A listing cut short would time well and mean nothing.
    for command in commands:
        if command.label != "trelmix --list":
            continue
        subprocess.run(["sh", "-c", command.shell], check=True)
        with open(command.output, "rb") as f:
            lines = f.read().count(b"\n")
        if lines != command.library.listable() + 1:
            fail(f"trelmix --list wrote {lines} lines, not a header and the "
                 f"{command.library.listable()} tracks of {command.library.file}")

    sample_home = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "examples", "home"))
    floors = [Command("sample", None, f"{build}/trelmix --list", f"{bench_dir}/output-sample.txt", sample_home),
              Command("true", None, "/bin/true", f"{bench_dir}/output-true.txt", sample_home)]

    with tempfile.TemporaryDirectory() as scratch:
        time_in_turns(commands + floors, rounds, runs_per_round, scratch, peak_rss)
        plistlib = commands_of([(PLISTLIB[0].format(version=platform.python_version()), *PLISTLIB[1:])])
        time_in_turns(plistlib, 1, args.peer_runs, scratch, peak_rss)
        shaped = [Command(f"trelmix {SHAPES[shape][3]} -library - from cat: {SHAPES[shape][0]}", library,
                          f"{build}/trelmix {SHAPES[shape][3]} -library -", f"{bench_dir}/output-{shape}-pipe.txt",
                          piped=library.file) if piped else
                  Command(f"trelmix {SHAPES[shape][3]}: {SHAPES[shape][0]}", library,
                          f"{build}/trelmix {SHAPES[shape][3]}", f"{bench_dir}/output-{shape}.txt")
                  for shape, library, piped in shapes]
        if shaped:
            time_in_turns(shaped, 1, args.peer_runs, scratch, peak_rss, may_fail=True)
    commands += plistlib
    sample, nothing = floors
    wc = next((c for c in commands if c.label == "wc -l"), None)
    subject = [c for c in commands if c.label == rows[0][0]]

    stamp = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    print(f"\n{stamp}; {os.cpu_count()} cores, {cpu_model()}; built with {compiler(build)}, Release")
    print(f"Median wall time (hyperfine) of {rounds * runs_per_round} runs in {rounds} rounds, the commands taking "
          f"turns (python3: {args.peer_runs} runs), after a warm-up run;\npeak RSS is the largest of one run per round.")
    print(f"Each command runs with HOME={bench_dir}/home-N; its output goes to a file in {bench_dir}.")
    print(f"A child that does nothing (`true`) shows {nothing.peak_rss / MEGA:.1f} MB peak RSS and "
          f"{nothing.median():.4f} s beyond the shell's start here.\nMB = 10^6 bytes.\n")
    print("| command | tracks | file MB | median s | MB/s | peak RSS MB | RSS ÷ file | time ÷ wc -l |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for command in commands:
        print(row(command, wc if wc and command.library is peer else None))
    for command in shaped:
        if command.failure:
            command.label += f"; refused: {command.failure.rsplit(': ', 1)[-1]}"
        print(row(command, None))
    if shaped:
        print("\nPeak memory against its bound (XML: 2× the file + 16 MB; binary: 4× + 16 MB; "
              f"through a pipe: {STREAM_BOUND}× + 16 MB):")
    for (shape, library, piped), command in zip(shapes, shaped):
        bound = (STREAM_BOUND if piped else SHAPES[shape][2]) * library.bytes + BOUND_FLOOR
        verdict = "within" if command.peak_rss <= bound else "OVER"
        print(f"- {shape} {library.tracks}{' through a pipe' if piped else ''}: "
              f"{command.peak_rss / MEGA:.1f} MB of {bound / MEGA:.1f} MB, {verdict}")

    for library, listed in ((peer, "trelmix --list"), (distinct, "trelmix --list, distinct texts")):
        listing = next((c for c in commands if c.library is library and c.label == listed), None)
        variants = [c for c in commands if listing and c is not listing and c.library is library
                    and c.label.startswith(("trelmix --list ", "trelmix --playlists", "trelmix --stats"))]
        if variants:
            print(f"\nOn the {library.tracks}-track library{' of distinct texts' if library is distinct else ''}, "
                  f"as a share of {listed}'s time and peak RSS in this run:")
        for command in variants:
            print(f"- {command.label}: {command.median() / listing.median():.2f}×, "
                  f"{command.peak_rss / listing.peak_rss:.2f}× the memory")

    if len(subject) > 1:
        def spreads(seconds, rss):
            return (spread_percent([(c.median() - seconds) / c.library.bytes for c in subject]),
                    spread_percent([(c.peak_rss - rss) / c.library.bytes for c in subject]))
        time_spread, rss_spread = spreads(0, 0)
        print(f"\nAcross the sizes, {rows[0][0]}'s time per MB varies by {time_spread:.0f}% "
              f"and its peak RSS per MB by {rss_spread:.0f}%.")
        time_spread, rss_spread = spreads(sample.median(), sample.peak_rss)
        print(f"Listing the 20-track sample library takes {sample.median():.4f} s and {sample.peak_rss / MEGA:.1f} MB "
              f"peak RSS, the program's own floor;\nabove it, the time per MB varies by {time_spread:.0f}% "
              f"and the peak RSS per MB by {rss_spread:.0f}%.")


if __name__ == "__main__":
    main()
