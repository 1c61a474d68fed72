#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The speed targets, each as a ratio measured in the same run: the program
# against the I/O floor and against the peer tools, whole processes, paired
# round by round (bench/paired.py), minimum and median of the ratios.
#
#   bench/targets.sh [--quick] [--runs N] [--size MB] [--scan MB] [--files N] [--mbox MB]
#
# Defaults: 5 rounds, a 100 MB payload, 500 MB of text for the scan, 10,000
# and 100,000 small files, a 1,024 MB mbox; --quick takes 3 rounds, 20 MB,
# 100 MB, 2,000 and 20,000 files and a 100 MB mbox (a check that everything
# runs, its ratios rougher).
# KORV_BUILD names the build directory (default build/release, built with
# -DKORV_BUILD_BENCH=ON). Work files live in a private temporary
# directory that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
size_mb=100
scan_mb=500
files=10000
mbox_mb=1024
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) runs=3; size_mb=20; scan_mb=100; files=2000; mbox_mb=100; shift ;;
    --runs) runs=$2; shift 2 ;;
    --size) size_mb=$2; shift 2 ;;
    --scan) scan_mb=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --mbox) mbox_mb=$2; shift 2 ;;
    *) sed -n '2,14p' "$0" >&2; exit 2 ;;
  esac
done

build=$(realpath -m "${KORV_BUILD:-build/release}")
for b in "$build/korv32" "$build/bench/korv_io_floor" "$build/bench/korv_scale_gen"; do
  [ -x "$b" ] || { echo "targets: $b missing; build with -DKORV_BUILD_BENCH=ON" >&2; exit 1; }
done
for t in base64 uuencode uudecode hexbin uudeview uuenview python3 /usr/bin/time xargs; do
  command -v "$t" >/dev/null || { echo "targets: $t missing (./dev.sh bench installs it)" >&2; exit 1; }
done
korv32=$(realpath "$build/korv32")
floor=$(realpath "$build/bench/korv_io_floor")
gen=$(realpath "$build/bench/korv_scale_gen")
paired=$(realpath bench/paired.py)
mbox_gen=$(realpath bench/mbox_gen.py)

work=$(mktemp -d "${TMPDIR:-/tmp}/korvtargets.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out
k="$korv32 --console"
prep='rm -rf out; mkdir out'

echo "Making the inputs in $work ..." >&2
head -c "$((size_mb * 1000000))" /dev/urandom >payload.bin
bytes=$(stat -c %s payload.bin)
$k /E /CF-M payload.bin out/ </dev/null >/dev/null 2>&1 && mv out/* payload.eml
base64 -w 76 payload.bin >payload.b64
uuencode payload.bin payload.bin >payload.uu
# BinHex from the program itself: hexbin reads it as well, so both decode the same file.
$k /E /CF-H payload.bin out/ </dev/null >/dev/null 2>&1 && mv out/* payload.hqx
$k /E /CF-B payload.bin out/ </dev/null >/dev/null 2>&1 && mv out/* payload.btoa.txt
# yEnc from the peer's encoder, 128-character lines: both decoders read it.
uuenview -y payload.bin >payload.yenc
python3 - "$scan_mb" <<'EOF'
# Prose: lines of words, some with ':' and '=', none that opens a section.
import random, sys
random.seed(1)
words = ("the of and to in is was that for on with as by at from this have not but be or "
         "are an which one all were their there been has more if will when would who so no "
         "subject: re: fwd: width=100% a=b mail news begins beginning bindings x-btoa").split()
lines = [" ".join(random.choice(words) for _ in range(random.randint(3, 14))) for _ in range(4096)]
block = ("\n".join(lines) + "\n").encode()
need = int(sys.argv[1]) * 1000000
with open("text.txt", "wb") as f:
    while need > 0:
        f.write(block[:need])
        need -= len(block)
EOF
# The desktop program's row: a MIME message three times the payload's size,
# and a 1 kB one that shows the start-up alone.
head -c "$((size_mb * 3000000))" /dev/urandom >big.bin
head -c 1024 /dev/urandom >small.bin
$k /E /CF-M big.bin out/ </dev/null >/dev/null 2>&1 && mv out/* big.eml
$k /E /CF-M small.bin out/ </dev/null >/dev/null 2>&1 && mv out/* small.eml
rm big.bin small.bin
# N small files as the program reads them, and the same as plain uuencode
# input for `xargs uudecode`, each section writing into uuout/ with its name
# (a full path: the peers run inside the directory, whose short names keep a
# list of 100,000 within the limit of one command line).
small_files() {
  local n=$1 dir=$2
  mkdir "$dir" "$dir.uu"
  "$gen" many "$n" 2048 "$dir" >/dev/null
  python3 - "$dir" "$dir.uu" "$work/uuout/" <<'EOF'
import os, sys
src, dst, out = sys.argv[1], sys.argv[2], sys.argv[3].encode()
for name in sorted(os.listdir(src)):
    with open(os.path.join(src, name), "rb") as f:
        data = f.read()
    data = data.replace(b"begin 644 ", b"begin 644 " + out, 1)
    with open(os.path.join(dst, name), "wb") as f:
        f.write(data)
EOF
}
# A mailbox of messages with a 1 MB Base64 attachment and a quoted-printable
# text each; the floor writes as many bytes as its attachments hold.
python3 "$mbox_gen" in.mbox "$mbox_mb" >/dev/null
$k /D in.mbox out/ </dev/null >/dev/null 2>&1
mbox_bytes=$(cat out/* | wc -c)
rm -rf out && mkdir out
fs=$(df -PT . | awk 'NR == 2 { print $2 }')
many_files="$files $((files * 10))"
for n in $many_files; do small_files "$n" "many$n"; done

p() { python3 "$paired" --prepare "$prep; rm -rf uuout; mkdir uuout" "$@"; }

echo >&2 "Timing ($runs paired rounds each) ..."
p --runs "$runs" --json scan.json --label "Scan ${scan_mb} MB of text holding no section" \
  "grep -c ^begin" "grep -c ^begin text.txt" "cat" "cat text.txt >/dev/null" "korv32 /D" "$k /D text.txt out/"
p --runs "$runs" --json b64.json --label "Decode Base64 (${size_mb} MB payload in a MIME message)" \
  "I/O floor" "$floor payload.eml out/x $bytes" "korv32 /D" "$k /D payload.eml out/" \
  "korv32 /FD" "$k /FD payload.eml out/" "base64 -d" "base64 -d payload.b64 >out/x"
p --runs "$runs" --json uu.json --label "Decode UUencode" \
  "I/O floor" "$floor payload.uu out/x $bytes" "korv32 /D" "$k /D payload.uu out/" \
  "korv32 /FD" "$k /FD payload.uu out/" "uudecode" "uudecode -o out/x payload.uu"
p --runs "$runs" --json binhex.json --label "Decode BinHex" \
  "I/O floor" "$floor payload.hqx out/x $bytes" "korv32 /D" "$k /D payload.hqx out/" \
  "hexbin -d" "cd out && hexbin -d ../payload.hqx"
p --runs "$runs" --json btoa.json --label "Decode btoa" \
  "I/O floor" "$floor payload.btoa.txt out/x $bytes" "korv32 /D" "$k /D payload.btoa.txt out/"
btoa_bytes=$(stat -c %s payload.btoa.txt)
p --runs "$runs" --json btoaenc.json --label "Encode btoa" \
  "I/O floor" "$floor payload.bin out/x $btoa_bytes" "korv32 /E /CF-B" "$k /E /CF-B payload.bin out/"
p --runs "$runs" --json yenc.json --label "Decode yEnc (uuenview -y)" \
  "I/O floor" "$floor payload.yenc out/x $bytes" "korv32 /D" "$k /D payload.yenc out/" \
  "uudeview" "uudeview -i -o -q -p out/ payload.yenc"
p --runs "$runs" --json yencenc.json --label "Encode yEnc" \
  "korv32 /E /CF-Y" "$k /E /CF-Y payload.bin out/" "uuenview -y" "uuenview -y payload.bin >out/x"
p --runs "$runs" --json mbox.json --label "Decode a ${mbox_mb} MB mbox (on $fs)" \
  "I/O floor" "$floor in.mbox out/x $mbox_bytes" "korv32 /D" "$k /D in.mbox out/" \
  "korv32 /FD" "$k /FD in.mbox out/"
for n in $many_files; do
  # The larger list takes fewer rounds: each is many seconds long.
  r=$runs
  [ "$n" -gt "$files" ] && r=$(( runs < 3 ? runs : 3 ))
  p --runs "$r" --json "many$n.json" --label "Decode $n small files in one list" \
    "xargs uudecode" "cd many$n.uu && ls *.txt | xargs uudecode" \
    "cat" "cd many$n && cat *.txt >/dev/null" \
    "korv32 /D" "$k /D 'many$n/*.txt' out/"
  rm -rf out uuout && mkdir out uuout
done
gui="$korv32 -platform offscreen /D /NRES /CDLG"
QT_QPA_PLATFORM=offscreen p --runs "$runs" --json gui.json --label "Desktop program against the terminal, $((size_mb * 3)) MB /D" \
  "terminal" "$k /D /NRES big.eml out/" "desktop" "$gui big.eml out/" \
  "terminal, 1 kB" "$k /D /NRES small.eml out/" "desktop, 1 kB" "$gui small.eml out/"

python3 - "$fs" $many_files <<'EOF'
import json, sys
def load(n):
    return json.load(open(n + ".json"))
def rounds(d, a, b):
    r = sorted(x[a] / x[b] for x in d["rounds"])
    return r[0], r[len(r) // 2] if len(r) % 2 else (r[len(r) // 2 - 1] + r[len(r) // 2]) / 2
rows = []
def row(job, d, a, b, target, ok):
    lo, med = rounds(d, a, b)
    verdict = "" if target == "(info)" else "met" if ok(med) else "MISSED"
    rows.append((job, f"{a} / {b}", lo, med, target, verdict))
scan, b64, uu, bh, bt, bte, yd, ye, gui = (load(n) for n in ("scan", "b64", "uu", "binhex",
                                                            "btoa", "btoaenc", "yenc", "yencenc",
                                                            "gui"))
mbox = load("mbox")
many = {n: load("many" + n) for n in sys.argv[2:]}
row("Scan, no section", scan, "korv32 /D", "grep -c ^begin", "<= 1.5", lambda m: m <= 1.5)
row("Scan, no section", scan, "korv32 /D", "cat", "(info)", lambda m: True)
row("Base64 /D", b64, "korv32 /D", "I/O floor", "<= 1.15", lambda m: m <= 1.15)
row("Base64 /D", b64, "base64 -d", "korv32 /D", ">= 3.5", lambda m: m >= 3.5)
row("Base64 /FD", b64, "korv32 /FD", "I/O floor", "(info)", lambda m: True)
row("UU /D", uu, "korv32 /D", "I/O floor", "<= 1.15", lambda m: m <= 1.15)
row("UU /D", uu, "uudecode", "korv32 /D", ">= 2.5", lambda m: m >= 2.5)
row("UU /FD", uu, "korv32 /FD", "I/O floor", "(info)", lambda m: True)
row("BinHex decode", bh, "korv32 /D", "I/O floor", "<= 1.5", lambda m: m <= 1.5)
row("BinHex decode", bh, "hexbin -d", "korv32 /D", "(info)", lambda m: True)
row("btoa decode", bt, "korv32 /D", "I/O floor", "<= 1.5", lambda m: m <= 1.5)
row("btoa encode", bte, "korv32 /E /CF-B", "I/O floor", "<= 2", lambda m: m <= 2)
row("yEnc decode", yd, "korv32 /D", "I/O floor", "<= 2", lambda m: m <= 2)
row("yEnc decode", yd, "uudeview", "korv32 /D", ">= 5", lambda m: m >= 5)
row("yEnc encode", ye, "uuenview -y", "korv32 /E /CF-Y", ">= 5", lambda m: m >= 5)
row("mbox /D", mbox, "korv32 /D", "I/O floor", "<= 1.6", lambda m: m <= 1.6)
row("mbox /FD", mbox, "korv32 /FD", "I/O floor", "<= 1.6", lambda m: m <= 1.6)
row("mbox /FD", mbox, "korv32 /FD", "korv32 /D", "<= 1", lambda m: m <= 1)
for n, d in many.items():
    row(f"{int(n):,} files", d, "korv32 /D", "xargs uudecode", "< 1", lambda m: m < 1)
    row(f"{int(n):,} files", d, "korv32 /D", "cat", "<= 1.5", lambda m: m <= 1.5)
row("Desktop /D", gui, "desktop", "terminal", "(info)", lambda m: True)
# Beyond start-up: each program's time less its own time for the 1 kB message,
# within the same round.
r = sorted((x["desktop"] - x["desktop, 1 kB"]) / (x["terminal"] - x["terminal, 1 kB"])
           for x in gui["rounds"])
med = r[len(r) // 2] if len(r) % 2 else (r[len(r) // 2 - 1] + r[len(r) // 2]) / 2
rows.append(("Desktop /D", "beyond start-up", r[0], med, "<= 1.05", "met" if med <= 1.05 else "MISSED"))
print(f"\nMeasured on {sys.argv[1]}")
print(f"{'Job':18} {'ratio':32} {'min':>6} {'median':>7}  {'target':8} verdict")
for job, what, lo, med, target, verdict in rows:
    print(f"{job:18} {what:32} {lo:6.2f} {med:7.2f}  {target:8} {verdict}")
peak = max(c["rss_kb"] for d in (scan, b64, uu, bh, bt, bte, yd, ye, gui, mbox, *many.values()) for c in d["commands"]
           if c["name"].startswith(("korv32", "terminal", "desktop")))
print(f"\nLargest peak memory of korv32 in these runs: {peak / 1024:.1f} MB (target < 32 MB)")
EOF
