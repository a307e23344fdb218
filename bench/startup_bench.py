#!/usr/bin/python3
"""The start-up race: how long the program takes from its start to a mapped
window, against a bare Qt window with the same caption, place and size, in
one private X server with a window manager as the end-to-end tests use. The
programs take turns, each round in another order, so that a slower moment of
the machine falls on all of them alike. A measurement, run by hand, not a test:

    bench/startup_bench.py build/mazemap [OTHER_PROGRAM...] [--rounds N]

start_to_map and bare_window are taken from the folder of this build's
benchmarks (build/bench, or --tools). Another program, such as an earlier
build of mazemap, runs in the same race. Pin it to cores with taskset for
figures to compare."""

import argparse
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402


def time_to_map(session, tool, program):
    """Microseconds from the program's start to its first mapped window."""
    result = subprocess.run([tool, program], env=session.env, cwd=session.workdir, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=harness.WINDOW_TIMEOUT + 10)
    if result.returncode != 0:
        raise harness.HarnessError("%s: %s" % (program, result.stderr.decode(errors="replace").strip()))
    return int(result.stdout)


def race(tool, programs, rounds):
    """Each program's times, the first round (caches filling) left out."""
    times = {program: [] for program in programs}
    with harness.Session() as session:
        for number in range(rounds + 1):
            turn = number % len(programs)
            for program in programs[turn:] + programs[:turn]:
                elapsed = time_to_map(session, tool, program)
                if number > 0:
                    times[program].append(elapsed)
    return times


def main():
    parser = argparse.ArgumentParser(description="Start-up to a mapped window, against a bare Qt window.")
    parser.add_argument("programs", nargs="+", help="the program, then others to race with it")
    parser.add_argument("--rounds", type=int, default=12)
    parser.add_argument("--tools", default=None, help="the folder of start_to_map and bare_window")
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(args.programs[0]))
    tools = args.tools or os.path.join(here, "bench")
    bare = os.path.abspath(os.path.join(tools, "bare_window"))
    programs = [bare] + [os.path.abspath(p) for p in args.programs]
    times = race(os.path.join(tools, "start_to_map"), programs, args.rounds)

    bare_median = statistics.median(times[bare])
    print("start-up to a mapped window, %d rounds, taking turns (ms)" % args.rounds)
    print("%-50s %8s %8s %8s %8s" % ("program", "median", "fastest", "slowest", "÷ bare"))
    for program in programs:
        t = times[program]
        print("%-50s %8.1f %8.1f %8.1f %8.2f" % (os.path.relpath(program), statistics.median(t) / 1000,
                                                min(t) / 1000, max(t) / 1000, statistics.median(t) / bare_median))


if __name__ == "__main__":
    main()
