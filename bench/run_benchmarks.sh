#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times our codecs against the peer tools on a 100 MB random payload, whole
# processes each, and prints the speed-ups and our peak memory.
#
#   bench/run_benchmarks.sh [--runs N] [--size MB]
#
# KORV_BUILD names the build directory (default build/release, which
# `./dev.sh bench` builds with -DKORV_BUILD_BENCH=ON). The work files live in
# a private temporary directory that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
size_mb=100
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --size) size_mb=$2; shift 2 ;;
    *) sed -n '2,9p' "$0" >&2; exit 2 ;;
  esac
done

build=${KORV_BUILD:-build/release}
bench=$build/bench/korv_codec_bench
floor=$build/bench/korv_io_floor
for b in "$bench" "$floor"; do
  [ -x "$b" ] || { echo "run_benchmarks: $b missing; build with -DKORV_BUILD_BENCH=ON" >&2; exit 1; }
done
for t in hyperfine base64 uuencode uudecode munpack uudeview uuenview python3 /usr/bin/time; do
  command -v "$t" >/dev/null || { echo "run_benchmarks: $t missing (./dev.sh bench installs it)" >&2; exit 1; }
done
bench=$(realpath "$bench")
floor=$(realpath "$floor")

# The whole program too (both builds put it at the top of the build tree).
korv32=
whole=0
if [ -x "$build/korv32" ]; then
  korv32=$(realpath "$build/korv32")
  whole=1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out

echo "Making a ${size_mb} MB random payload and its encodings in $work ..." >&2
head -c "$((size_mb * 1000000))" /dev/urandom >payload.bin
payload_bytes=$(stat -c %s payload.bin)
"$bench" encode-base64 payload.bin body.b64
{
  printf 'From: bench@example.org\r\nSubject: payload\r\nMIME-Version: 1.0\r\n'
  printf 'Content-Type: application/octet-stream; name="payload.bin"\r\n'
  printf 'Content-Transfer-Encoding: base64\r\n'
  printf 'Content-Disposition: attachment; filename="payload.bin"\r\n\r\n'
  cat body.b64
} >message.eml
base64 -w 76 payload.bin >body-lf.b64   # what base64 -d takes: LF line ends
uuencode payload.bin payload.bin >payload.uu
uuenview -y payload.bin >payload.yenc
rm body.b64

results=results.tsv
: >"$results"

# time NAME GROUP CHECK COMMAND: median wall time over $runs runs (hyperfine, one
# warm-up) and peak RSS (one run under /usr/bin/time). CHECK is a file that
# must equal the payload afterwards ("-" for none).
time_it() {
  local name=$1 group=$2 check=$3 cmd=$4
  hyperfine --style none --warmup 1 --runs "$runs" --prepare 'rm -rf out; mkdir out' \
    --export-json t.json "$cmd" >/dev/null 2>&1 || { echo "  $name: failed ($cmd)" >&2; return; }
  rm -rf out && mkdir out
  /usr/bin/time -f %M -o rss.txt bash -c "$cmd" >/dev/null 2>&1 || true
  if [ "$check" != "-" ] && ! cmp -s "$check" payload.bin; then
    echo "  $name: WRONG OUTPUT" >&2
  fi
  python3 - "$name" "$group" t.json rss.txt >>"$results" <<'EOF'
import json, sys
name, group, tj, rss = sys.argv[1:5]
mean = json.load(open(tj))["results"][0]["median"]
kb = int(open(rss).read().split()[-1])
print(f"{group}\t{name}\t{mean:.4f}\t{kb}")
EOF
  echo "  $name done" >&2
}

echo "Timing ($runs runs each) ..." >&2
time_it "I/O floor" floor - "$floor message.eml out/x $payload_bytes"

time_it "ours standard" b64 out/payload.bin "$bench decode-base64 message.eml out/payload.bin"
time_it "ours fast" b64 out/payload.bin "$bench decode-base64-fast message.eml out/payload.bin"
if [ $whole = 1 ]; then
  time_it "korv32 /D" b64 out/payload.bin "$korv32 --console /D message.eml out/ </dev/null"
  time_it "korv32 /FD" b64 out/payload.bin "$korv32 --console /FD message.eml out/ </dev/null"
fi
time_it "base64 -d" b64 out/p "base64 -d body-lf.b64 >out/p"
time_it "munpack" b64 out/payload.bin "munpack -q -f -C out ../message.eml"
time_it "uudeview" b64 out/payload.bin "uudeview -i -o -q -p out/ message.eml"

time_it "ours standard" uu out/payload.bin "$bench decode-uu payload.uu out/payload.bin"
time_it "ours fast" uu out/payload.bin "$bench decode-uu-fast payload.uu out/payload.bin"
if [ $whole = 1 ]; then
  time_it "korv32 /D" uu out/payload.bin "$korv32 --console /D payload.uu out/ </dev/null"
  time_it "korv32 /FD" uu out/payload.bin "$korv32 --console /FD payload.uu out/ </dev/null"
fi
time_it "uudecode" uu out/payload.bin "uudecode -o out/payload.bin payload.uu"
time_it "uudeview" uu out/payload.bin "uudeview -i -o -q -p out/ payload.uu"

time_it "I/O floor" flooryenc - "$floor payload.yenc out/x $payload_bytes"
time_it "ours standard" yenc out/payload.bin "$bench decode-yenc payload.yenc out/payload.bin"
if [ $whole = 1 ]; then
  time_it "korv32 /D" yenc out/payload.bin "$korv32 --console /D payload.yenc out/ </dev/null"
fi
time_it "uudeview" yenc out/payload.bin "uudeview -i -o -q -p out/ payload.yenc"

time_it "ours" encyenc - "$bench encode-yenc payload.bin out/x"
[ $whole = 1 ] && time_it "korv32 /E" encyenc - "$korv32 --console /E /CF-Y payload.bin out/ </dev/null"
time_it "uuenview -y" encyenc - "uuenview -y payload.bin >out/x"

time_it "ours" enc64 - "$bench encode-base64 payload.bin out/x"
# The program wraps the body in its MIME envelope.
[ $whole = 1 ] && time_it "korv32 /E" enc64 - "$korv32 --console /E /CF-M payload.bin out/ </dev/null"
time_it "base64 -w 76" enc64 - "base64 -w 76 payload.bin >out/x"
time_it "ours" encuu - "$bench encode-uu payload.bin out/x"
[ $whole = 1 ] && time_it "korv32 /E" encuu - "$korv32 --console /E /CF-U payload.bin out/ </dev/null"
time_it "uuencode" encuu - "uuencode payload.bin payload.bin >out/x"

python3 - "$results" "$whole" <<'EOF'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
whole = sys.argv[2] == "1"
t = {}
for g, n, s, kb in rows:
    t[(g, n)] = (float(s), int(kb))
floor = t.get(("floor", "I/O floor"), (None, 0))[0]
floors = {"b64": floor, "uu": floor, "yenc": t.get(("flooryenc", "I/O floor"), (None, 0))[0]}
titles = {"b64": "Decode Base64 (MIME message, 76-character lines)",
          "uu": "Decode UUencode", "yenc": "Decode yEnc (uuenview -y, 128-character lines)",
          "enc64": "Encode Base64", "encuu": "Encode UUencode", "encyenc": "Encode yEnc"}
verdicts = []
def check(label, ok):
    verdicts.append(f"  {'met ' if ok else 'MISSED'}  {label}")
for g in ["b64", "uu", "yenc", "enc64", "encuu", "encyenc"]:
    names = [n for (gg, n) in t if gg == g]
    ours = [n for n in names if n.startswith("ours") or n.startswith("korv32")]
    peers = [n for n in names if n not in ours]
    print(f"\n{titles[g]}")
    print(f"  {'':16} {'time':>9} {'peak RSS':>10}   speed-up over each peer (peer time / ours)")
    for n in ours + peers:
        s, kb = t[(g, n)]
        line = f"  {n:16} {s*1000:7.0f} ms {kb/1024:7.1f} MB"
        if n in ours:
            line += "   " + "  ".join(f"{p} {t[(g, p)][0]/s:4.2f}x" for p in peers)
            if floors.get(g):
                line += f"   | {s/floors[g]:4.2f}x the I/O floor"
        print(line)
    if not peers:
        continue
    best = min(t[(g, p)][0] for p in peers)
    for n in ours:
        s, kb = t[(g, n)]
        if n.startswith("korv32"):
            continue
        if g in ("yenc", "encyenc"):
            peer = "uuenview" if g == "encyenc" else "uudeview"
            check(f"{titles[g]}, {n}: {best/s:.2f}x {peer} (target 5x)", best / s >= 5)
            if floors.get(g):
                check(f"{titles[g]}, {n}: {s/floors[g]:.2f}x the I/O floor (target 2x)",
                      s / floors[g] <= 2)
        elif g in ("enc64", "encuu"):
            check(f"{titles[g]}, {n}: {best/s:.2f}x the fastest peer (target 1.5x)", best / s >= 1.5)
        elif "fast" in n:
            check(f"{titles[g]}, {n}: {best/s:.2f}x the fastest peer (target 3x)", best / s >= 3)
            if floor:
                check(f"{titles[g]}, {n}: {s/floor:.2f}x the I/O floor (target 1.3x)", s / floor <= 1.3)
        else:
            check(f"{titles[g]}, {n}: {best/s:.2f}x the fastest peer (target 2x)", best / s >= 2)
        check(f"{titles[g]}, {n}: peak RSS {kb/1024:.1f} MB (target < 32 MB)", kb < 32 * 1024)
if floor:
    print(f"\nI/O floor (read the message, write the payload, 1 MiB buffers): {floor*1000:.0f} ms")
if not whole:
    print("\nThe whole program (korv32 /D, /FD, /E) is not timed: its command line does not run yet.")
else:
    print("\nkorv32 rows: the whole program from the command line (terminal front end), scanning included.")
print("\nTargets:")
print("\n".join(verdicts))
EOF
