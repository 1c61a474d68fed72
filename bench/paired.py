#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times commands as whole processes, in interleaved rounds, and prints each
command's time against a reference command of the same round.

    paired.py [--runs N] [--prepare CMD] [--json FILE] [--label TEXT]
              REF_NAME REF_CMD NAME CMD [NAME CMD ...]

Every round runs each command once, in turn (the order rotates from round to
round), after one warm-up round that is not counted. A ratio is taken within
a round, so a machine whose speed drifts between rounds still gives a fair
comparison; the minimum and median of the ratios are printed with the
minimum and median times and the largest peak memory of any process.
PREPARE runs before every timed command (not timed), for instance to empty
an output directory. Commands run through /bin/sh with stdin from /dev/null
and stdout into a scratch file (not /dev/null: some tools, grep among them,
stop at their first match when they see their output goes nowhere); a command
whose output should vanish says so itself.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(cmd, prepare, rss_file, out_file):
    if prepare:
        subprocess.run(prepare, shell=True, check=False)
    # /usr/bin/time reports the peak memory of the command's own processes;
    # a process forked from this one would start with Python's pages counted.
    argv = ["/usr/bin/time", "-f", "%M", "-o", rss_file, "/bin/sh", "-c", cmd]
    with open(os.devnull, "rb") as devnull_in, open(out_file, "wb") as out, \
            open(os.devnull, "wb") as devnull_out:
        start = time.perf_counter()
        code = subprocess.call(argv, stdin=devnull_in, stdout=out, stderr=devnull_out)
        wall = time.perf_counter() - start
    try:
        with open(rss_file) as f:
            kb = int(f.read().split()[-1])
    except (OSError, ValueError, IndexError):
        kb = 0
    return wall, kb, code


def main():
    ap = argparse.ArgumentParser(add_help=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--prepare", default="")
    ap.add_argument("--json", default="")
    ap.add_argument("--label", default="")
    ap.add_argument("pairs", nargs="+")
    args = ap.parse_args()
    if len(args.pairs) < 2 or len(args.pairs) % 2:
        ap.error("give NAME CMD pairs, the reference first")
    names = args.pairs[0::2]
    cmds = args.pairs[1::2]

    fd, rss_file = tempfile.mkstemp(prefix="paired-rss.")
    os.close(fd)
    fd, out_file = tempfile.mkstemp(prefix="paired-out.")
    os.close(fd)
    times = {n: [] for n in names}
    rss = {n: 0 for n in names}
    codes = {n: set() for n in names}
    ratios = {n: [] for n in names[1:]}
    for rnd in range(args.runs + 1):
        order = list(range(len(names)))
        shift = rnd % len(order)
        order = order[shift:] + order[:shift]
        got = {}
        for i in order:
            wall, kb, code = run_once(cmds[i], args.prepare, rss_file, out_file)
            got[names[i]] = wall
            rss[names[i]] = max(rss[names[i]], kb)
            codes[names[i]].add(code)
        if rnd == 0:
            continue  # warm-up
        for n in names:
            times[n].append(got[n])
        for n in names[1:]:
            ratios[n].append(got[n] / got[names[0]])

    os.unlink(rss_file)
    os.unlink(out_file)
    result = {"label": args.label, "reference": names[0], "commands": [],
              "rounds": [{n: times[n][i] for n in names} for i in range(args.runs)]}
    for n, c in zip(names, cmds):
        entry = {"name": n, "cmd": c, "min": min(times[n]), "median": statistics.median(times[n]),
                 "rss_kb": rss[n], "exit": sorted(codes[n])}
        if n in ratios:
            entry["ratio_min"] = min(ratios[n])
            entry["ratio_median"] = statistics.median(ratios[n])
        result["commands"].append(entry)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f)
    if args.label:
        print(args.label)
    for e in result["commands"]:
        line = f"  {e['name']:28} min {e['min'] * 1000:8.1f} ms  median {e['median'] * 1000:8.1f} ms" \
               f"  peak {e['rss_kb'] / 1024:6.1f} MB"
        if "ratio_median" in e:
            line += f"  {e['ratio_min']:5.2f}x / {e['ratio_median']:5.2f}x {names[0]} (min / median)"
        else:
            line += "  (reference)"
        if e["exit"] != [0]:
            line += f"  exit {','.join(map(str, e['exit']))}"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
