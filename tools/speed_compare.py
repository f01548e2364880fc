#!/usr/bin/env python3
"""Side-by-side speed of two builds of the engine: bench (nodes per second)
and perft (leaves per second), each build run in turn, several rounds, so
that the load of a shared machine falls on both alike.

usage: speed_compare.py [--rounds N] [--bench-depth D] [--perft-depth D] OLD [NEW]

Each figure comes twice: as the tool prints it (counted over the time on the
wall clock) and counted over the processor time the run took, which the other
work of a busy machine disturbs less.

OLD and NEW are each a build folder (one holding tools/bench and tools/perft)
or a git revision of this repository, which is built in Release into a
folder under build/speed-compare/ (kept, so that a second run starts at
once). NEW defaults to build/release. Prints every run's figure, each
round's ratio NEW / OLD and the median ratio; fails when the two builds
disagree on the bench signature or the perft count, since a faster engine
must search exactly the same tree.
"""
import argparse
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(command, **kwargs):
    return subprocess.run(command, check=True, text=True, **kwargs)


def build_revision(revision):
    """The tools of a git revision, built once into build/speed-compare/<commit>."""
    commit = run(["git", "-C", ROOT, "rev-parse", "--verify", revision + "^{commit}"],
                 capture_output=True).stdout.strip()
    folder = os.path.join(ROOT, "build", "speed-compare", commit[:12])
    build = os.path.join(folder, "build")
    if all(os.access(os.path.join(build, "tools", tool), os.X_OK) for tool in ("bench", "perft")):
        return build
    source = os.path.join(folder, "source")
    os.makedirs(source, exist_ok=True)
    with tempfile.TemporaryFile() as archive:
        run(["git", "-C", ROOT, "archive", commit], stdout=archive)
        archive.seek(0)
        run(["tar", "-x", "-C", source], stdin=archive)
    print(f"building {revision} ({commit[:12]}) in {build}", flush=True)
    run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DKAVRIN_BUILD_APP=OFF"], stdout=subprocess.DEVNULL)
    run(["cmake", "--build", build, "-j", str(os.cpu_count() or 2), "--target", "bench", "perft"],
        stdout=subprocess.DEVNULL)
    return build


def resolve(where):
    if os.path.isdir(where):
        return os.path.abspath(where)
    return build_revision(where)


def timed(command, build):
    """The tool's output and the processor seconds (user and system) it used.
    The build's own libquillon.so is loaded, even by a copy of the tools."""
    env = dict(os.environ, LD_LIBRARY_PATH=build)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = run(command, capture_output=True, env=env).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return out, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def bench(build, depth):
    out, cpu = timed([os.path.join(build, "tools", "bench"), str(depth)], build)
    nodes = int(re.search(r"^nodes (\d+)$", out, re.M).group(1))
    wall = float(re.search(r"^nodes/s (\d+)$", out, re.M).group(1))
    return nodes, wall / 1e6, nodes / cpu / 1e6


def perft(build, depth):
    out, cpu = timed([os.path.join(build, "tools", "perft"), str(depth)], build)
    match = re.search(r"perft \d+: (\d+) leaves in ([\d.]+) s", out)
    leaves, seconds = int(match.group(1)), float(match.group(2))
    return leaves, leaves / seconds / 1e6 if seconds > 0 else 0.0, leaves / cpu / 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--bench-depth", type=int, default=5)
    parser.add_argument("--perft-depth", type=int, default=6)
    parser.add_argument("old")
    parser.add_argument("new", nargs="?", default=os.path.join(ROOT, "build", "release"))
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")

    builds = {"old": resolve(args.old), "new": resolve(args.new)}
    print(f"old: {builds['old']}\nnew: {builds['new']}", flush=True)
    measures = [("bench", "M nodes/s", lambda b: bench(b, args.bench_depth)),
                ("perft", "M leaves/s", lambda b: perft(b, args.perft_depth))]
    clocks = ("wall", "cpu")
    speeds = {(name, which, clock): [] for name, _, _ in measures for which in builds for clock in clocks}
    counts = {}
    agree = True
    for round_number in range(1, args.rounds + 1):
        # Alternate which build goes first, so neither always meets a warmer or busier machine.
        order = ["old", "new"] if round_number % 2 else ["new", "old"]
        for name, unit, measure in measures:
            figures = {}
            for which in order:
                count, *speed = measure(builds[which])
                for clock, value in zip(clocks, speed):
                    figures[(which, clock)] = value
                    speeds[(name, which, clock)].append(value)
                if counts.setdefault((name, which), count) != count:
                    agree = False
            line = f"round {round_number}  {name:5} {unit}"
            for clock in clocks:
                old, new = figures[("old", clock)], figures[("new", clock)]
                line += f"  {clock}: old {old:6.2f} new {new:6.2f} ratio {new / old if old else 0:.2f}"
            print(line, flush=True)

    print()
    for name, unit, _ in measures:
        for clock in clocks:
            old_speeds, new_speeds = speeds[(name, "old", clock)], speeds[(name, "new", clock)]
            ratios = [n / o for o, n in zip(old_speeds, new_speeds) if o]
            print(f"{name} ({clock} clock): old {statistics.median(old_speeds):.2f}, new "
                  f"{statistics.median(new_speeds):.2f} {unit} (medians); ratio new/old "
                  f"{statistics.median(ratios):.2f} (median of rounds, range {min(ratios):.2f}-{max(ratios):.2f})")
        if counts[(name, "old")] != counts[(name, "new")]:
            agree = False
        print(f"{name} count: old {counts[(name, 'old')]:,}, new {counts[(name, 'new')]:,}")
    if not agree:
        print("the two builds do not count the same: the search or the generator has changed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
