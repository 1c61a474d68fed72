#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the table of bench/targets.sh from the JSON files paired.py wrote
in the current directory: each target's ratio (minimum and median of the
ratios within a round), its verdict and the program's peak memory in that
row, under the name of the file system measured on.

    targets_summary.py FS DIR N [N ...]     (N: the small-file counts)
"""
import json
import sys


def load(name):
    with open(name + ".json") as f:
        return json.load(f)


def median(values):
    r = sorted(values)
    n = len(r)
    return r[n // 2] if n % 2 else (r[n // 2 - 1] + r[n // 2]) / 2


OURS = ("korv32", "terminal", "desktop")


def peak_mb(d, names):
    kb = [c["rss_kb"] for c in d["commands"] if c["name"] in names and c["name"].startswith(OURS)]
    return max(kb) / 1024 if kb else None


rows = []


def row(job, d, a, b, target, ok):
    r = [x[a] / x[b] for x in d["rounds"]]
    med = median(r)
    verdict = "" if target == "(info)" else "met" if ok(med) else "MISSED"
    rows.append((job, f"{a} / {b}", min(r), med, target, verdict, peak_mb(d, (a, b))))


def at_most(t):
    return f"<= {t}", lambda m: m <= t


def at_least(t):
    return f">= {t}", lambda m: m >= t


INFO = ("(info)", lambda m: True)


def main():
    fs, where, counts = sys.argv[1], sys.argv[2], sys.argv[3:]
    d = {n: load(n) for n in ("scan", "b64", "uu", "binhex", "btoa", "qp", "b64enc", "uuenc",
                              "xxenc", "binhexenc", "btoaenc", "yenc", "yencenc", "mbox", "gui")}
    row("Scan, no section", d["scan"], "rg -c ^begin", "korv32 /D", *at_least(0.85))
    row("Scan, no section", d["scan"], "korv32 /D", "grep -c ^begin", *at_most(1.5))
    row("Scan, no section", d["scan"], "korv32 /D", "cat", *INFO)
    row("Base64 /D", d["b64"], "korv32 /D", "I/O floor", *at_most(1.15))
    row("Base64 /D", d["b64"], "base64 -d", "korv32 /D", *at_least(3.5))
    row("Base64 /FD", d["b64"], "korv32 /FD", "I/O floor", *INFO)
    row("UU /D", d["uu"], "korv32 /D", "I/O floor", *at_most(1.15))
    row("UU /D", d["uu"], "uudecode", "korv32 /D", *at_least(2.5))
    row("UU /FD", d["uu"], "korv32 /FD", "I/O floor", *INFO)
    row("BinHex decode", d["binhex"], "korv32 /D", "I/O floor", *at_most(1.5))
    row("BinHex decode", d["binhex"], "hexbin -d", "korv32 /D", *INFO)
    row("btoa decode", d["btoa"], "korv32 /D", "I/O floor", *at_most(1.5))
    row("QP decode", d["qp"], "korv32 /D", "I/O floor", *at_most(2.0))
    row("Base64 encode", d["b64enc"], "korv32 /E /CF-M", "I/O floor", *at_most(1.3))
    row("Base64 encode", d["b64enc"], "base64 -w 76", "korv32 /E /CF-M", *INFO)
    row("UU encode", d["uuenc"], "korv32 /E /CF-U", "I/O floor", *at_most(1.5))
    row("UU encode", d["uuenc"], "uuencode", "korv32 /E /CF-U", *INFO)
    row("XX encode", d["xxenc"], "korv32 /E /CF-X", "I/O floor", *at_most(1.5))
    row("BinHex encode", d["binhexenc"], "korv32 /E /CF-H", "I/O floor", *at_most(2.0))
    row("btoa encode", d["btoaenc"], "korv32 /E /CF-B", "I/O floor", *at_most(2))
    row("yEnc decode", d["yenc"], "korv32 /D", "I/O floor", *at_most(2))
    row("yEnc decode", d["yenc"], "uudeview", "korv32 /D", *at_least(5))
    row("yEnc encode", d["yencenc"], "uuenview -y", "korv32 /E /CF-Y", *at_least(5))
    row("mbox /D", d["mbox"], "korv32 /D", "I/O floor", *at_most(1.6))
    row("mbox /FD", d["mbox"], "korv32 /FD", "I/O floor", *at_most(1.6))
    row("mbox /FD", d["mbox"], "korv32 /FD", "korv32 /D", *at_most(1))
    peer = next(c["name"] for c in d["mbox"]["commands"] if c["name"].startswith("xargs"))
    row("mbox /D", d["mbox"], peer, "korv32 /D", *at_least(1.3))
    for n in counts:
        many, mime = load("many" + n), load("mime" + n)
        job = f"{int(n):,} UU files"
        row(job, many, "korv32 /D", "xargs uudecode", "< 1", lambda m: m < 1)
        parallel = next(c["name"] for c in many["commands"] if c["name"].startswith("xargs -P"))
        row(job, many, parallel, "korv32 /D", *at_least(1.0))
        row(job, many, "korv32 /D", "cat", *at_most(1.5))
        peer = next(c["name"] for c in mime["commands"] if c["name"].startswith("xargs"))
        row(f"{int(n):,} MIME files", mime, peer, "korv32 /D", *at_least(1.0))
    gui = d["gui"]
    row("Desktop /D", gui, "desktop", "terminal", *INFO)
    # Beyond start-up: each program's time less its own time for the 1 kB
    # message, within the same round.
    r = [(x["desktop"] - x["desktop, 1 kB"]) / (x["terminal"] - x["terminal, 1 kB"])
         for x in gui["rounds"]]
    med = median(r)
    rows.append(("Desktop /D", "beyond start-up", min(r), med, "<= 1.05",
                 "met" if med <= 1.05 else "MISSED", peak_mb(gui, ("desktop", "terminal"))))

    print(f"\nMeasured on {fs} ({where})")
    print(f"{'Job':18} {'ratio':40} {'min':>6} {'median':>7}  {'target':8} {'verdict':7} {'peak MB':>7}")
    for job, what, lo, med, target, verdict, peak in rows:
        shown = f"{peak:7.1f}" if peak is not None else f"{'':7}"
        print(f"{job:18} {what:40} {lo:6.2f} {med:7.2f}  {target:8} {verdict:7} {shown}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
