#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The speed targets, each as a ratio measured in the same run: the program
# against the I/O floor and against the peer tools, whole processes, paired
# round by round (bench/paired.py), minimum and median of the ratios, with
# the program's peak memory in each row.
#
#   bench/targets.sh [--quick] [--runs N] [--size MB] [--scan MB] [--files N] [--mbox MB]
#                    [--on DIR]...
#
# Defaults: 5 rounds, a 100 MB payload, 500 MB of text for the scan, 10,000
# and 100,000 small files, a 1,024 MB mbox; --quick takes 3 rounds, 20 MB,
# 100 MB, 2,000 and 20,000 files and a 100 MB mbox (a check that everything
# runs, its ratios rougher). Every row runs once on each file system named
# by --on (a directory there holds the work files), by default on tmpfs
# (/dev/shm) and on the disk the checkout is on (build/); each table names
# the file system it was measured on.
# KORV_BUILD names the build directory (default build/release, built with
# -DKORV_BUILD_BENCH=ON). Work files live in a private temporary directory
# that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
size_mb=100
scan_mb=500
files=10000
mbox_mb=1024
places=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) runs=3; size_mb=20; scan_mb=100; files=2000; mbox_mb=100; shift ;;
    --runs) runs=$2; shift 2 ;;
    --size) size_mb=$2; shift 2 ;;
    --scan) scan_mb=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --mbox) mbox_mb=$2; shift 2 ;;
    --on) places+=("$(realpath -m "$2")"); shift 2 ;;
    *) sed -n '2,20p' "$0" >&2; exit 2 ;;
  esac
done
if [ ${#places[@]} -eq 0 ]; then
  if [ "$(df -PT /dev/shm 2>/dev/null | awk 'NR == 2 { print $2 }')" = tmpfs ]; then
    places+=(/dev/shm)
  else
    echo "targets: /dev/shm is no tmpfs here; measuring on the checkout's disk alone" >&2
  fi
  mkdir -p build
  places+=("$(realpath build)")
fi

build=$(realpath -m "${KORV_BUILD:-build/release}")
for b in "$build/korv32" "$build/bench/korv_io_floor" "$build/bench/korv_scale_gen"; do
  [ -x "$b" ] || { echo "targets: $b missing; build with -DKORV_BUILD_BENCH=ON" >&2; exit 1; }
done
for t in base64 uuencode uudecode hexbin uudeview uuenview munpack rg python3 /usr/bin/time xargs; do
  command -v "$t" >/dev/null || { echo "targets: $t missing (./dev.sh bench installs it)" >&2; exit 1; }
done
korv32=$(realpath "$build/korv32")
floor=$(realpath "$build/bench/korv_io_floor")
gen=$(realpath "$build/bench/korv_scale_gen")
paired=$(realpath bench/paired.py)
mbox_gen=$(realpath bench/mbox_gen.py)
summary=$(realpath bench/targets_summary.py)
jobs=$(nproc)

work=
trap '[ -z "$work" ] || rm -rf "$work"' EXIT

# Every row on the file system of directory $1.
measure_on() {
work=$(mktemp -d "$1/korvtargets.XXXXXX")
cd "$work"
mkdir out
local k="$korv32 --console"
local prep='rm -rf out; mkdir out'
local fs
fs=$(df -PT . | awk 'NR == 2 { print $2 }')

echo "Making the inputs in $work ($fs) ..." >&2
head -c "$((size_mb * 1000000))" /dev/urandom >payload.bin
local bytes
bytes=$(stat -c %s payload.bin)
$k /E /CF-M payload.bin out/ </dev/null >/dev/null 2>&1 && mv out/* payload.eml
base64 -w 76 payload.bin >payload.b64
uuencode payload.bin payload.bin >payload.uu
# BinHex from the program itself: hexbin reads it as well, so both decode the same file.
$k /E /CF-H payload.bin out/ </dev/null >/dev/null 2>&1 && mv out/* payload.hqx
$k /E /CF-B payload.bin out/ </dev/null >/dev/null 2>&1 && mv out/* payload.btoa.txt
$k /E /CF-U payload.bin out/ </dev/null >/dev/null 2>&1 && mv out/* payload.kuu
$k /E /CF-X payload.bin out/ </dev/null >/dev/null 2>&1 && mv out/* payload.kxx
# yEnc from the peer's encoder, 128-character lines: both decoders read it.
uuenview -y payload.bin >payload.yenc
python3 - "$scan_mb" <<'PY'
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
PY
# A quoted-printable text of the payload's size, as Python's email package
# writes one: prose with accented words (an escape every 11 characters or
# so), tabs, "=" and long lines broken softly.
python3 - "$size_mb" <<'PY'
import random, sys
from email.message import EmailMessage
from email.policy import SMTP
random.seed(2)
words = ("the of and to in is was that for on with as by at from this have café naïve über "
         "résumé = a=b tab\there end").split(" ")
lines, size, need = [], 0, int(sys.argv[1]) * 1000000
while size < need:
    line = " ".join(random.choice(words) for _ in range(random.randint(3, 30)))
    lines.append(line)
    size += len(line) + 1
text = "\n".join(lines) + "\n"
msg = EmailMessage()
msg["From"] = "poster@example.org"
msg["Subject"] = "text"
msg.set_content("See the attachment.\n")
msg.add_attachment(text, subtype="plain", cte="quoted-printable", filename="text.txt")
open("qp.eml", "wb").write(msg.as_bytes(policy=SMTP))
PY
$k /D qp.eml out/ </dev/null >/dev/null 2>&1
local qp_bytes
qp_bytes=$(cat out/* | wc -c)
rm -rf out && mkdir out
# The desktop program's row: a MIME message three times the payload's size,
# and a 1 kB one that shows the start-up alone.
head -c "$((size_mb * 3000000))" /dev/urandom >big.bin
head -c 1024 /dev/urandom >small.bin
$k /E /CF-M big.bin out/ </dev/null >/dev/null 2>&1 && mv out/* big.eml
$k /E /CF-M small.bin out/ </dev/null >/dev/null 2>&1 && mv out/* small.eml
rm big.bin small.bin
# N small files as the program reads them, the same as plain uuencode input
# for `xargs uudecode`, each section writing into uuout/ with its name (a
# full path: the peers run inside the directory, whose short names keep a
# list of 100,000 within the limit of one command line), and N small MIME
# messages with a 2 kB Base64 attachment each for `xargs munpack`.
small_files() {
  local n=$1 dir=$2
  mkdir "$dir" "$dir.uu" "$dir.mime"
  "$gen" many "$n" 2048 "$dir" >/dev/null
  python3 - "$dir" "$dir.uu" "$work/uuout/" "$dir.mime" <<'PY'
import base64, os, sys
src, dst, out, mime = sys.argv[1], sys.argv[2], sys.argv[3].encode(), sys.argv[4]
for i, name in enumerate(sorted(os.listdir(src))):
    with open(os.path.join(src, name), "rb") as f:
        data = f.read()
    data = data.replace(b"begin 644 ", b"begin 644 " + out, 1)
    with open(os.path.join(dst, name), "wb") as f:
        f.write(data)
    body = base64.encodebytes(os.urandom(2048)).replace(b"\n", b"\r\n")
    with open(os.path.join(mime, f"m{i:06d}.eml"), "wb") as f:
        f.write(b"From: poster@example.org\r\nSubject: file %d\r\nMIME-Version: 1.0\r\n"
                b"Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
                b"Content-Disposition: attachment; filename=\"f%06d.bin\"\r\n\r\n" % (i, i) + body)
PY
}
# A mailbox of messages with a 1 MB Base64 attachment and a quoted-printable
# text each; the floor writes as many bytes as its attachments hold. The
# peer gets its messages as files of their own.
python3 "$mbox_gen" in.mbox "$mbox_mb" >/dev/null
$k /D in.mbox out/ </dev/null >/dev/null 2>&1
local mbox_bytes
mbox_bytes=$(cat out/* | wc -c)
rm -rf out && mkdir out mboxmsgs
python3 - in.mbox mboxmsgs <<'PY'
import mailbox, os, sys
for i, msg in enumerate(mailbox.mbox(sys.argv[1])):
    with open(os.path.join(sys.argv[2], f"{i:06d}.eml"), "wb") as f:
        f.write(msg.as_bytes())
PY
local many_files="$files $((files * 10))"
for n in $many_files; do small_files "$n" "many$n"; done

p() { python3 "$paired" --prepare "$prep; rm -rf uuout mout; mkdir uuout mout" "$@"; }

echo >&2 "Timing ($runs paired rounds each) ..."
p --runs "$runs" --json scan.json --label "Scan ${scan_mb} MB of text holding no section" \
  "grep -c ^begin" "grep -c ^begin text.txt" "rg -c ^begin" "rg -c ^begin text.txt" \
  "cat" "cat text.txt >/dev/null" "korv32 /D" "$k /D text.txt out/"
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
p --runs "$runs" --json qp.json --label "Decode quoted-printable (${size_mb} MB of text)" \
  "I/O floor" "$floor qp.eml out/x $qp_bytes" "korv32 /D" "$k /D qp.eml out/"
p --runs "$runs" --json b64enc.json --label "Encode Base64" \
  "I/O floor" "$floor payload.bin out/x $(stat -c %s payload.eml)" \
  "korv32 /E /CF-M" "$k /E /CF-M payload.bin out/" "base64 -w 76" "base64 -w 76 payload.bin >out/x"
p --runs "$runs" --json uuenc.json --label "Encode UUencode" \
  "I/O floor" "$floor payload.bin out/x $(stat -c %s payload.kuu)" \
  "korv32 /E /CF-U" "$k /E /CF-U payload.bin out/" "uuencode" "uuencode payload.bin x >out/x"
p --runs "$runs" --json xxenc.json --label "Encode XXencode" \
  "I/O floor" "$floor payload.bin out/x $(stat -c %s payload.kxx)" \
  "korv32 /E /CF-X" "$k /E /CF-X payload.bin out/"
p --runs "$runs" --json binhexenc.json --label "Encode BinHex" \
  "I/O floor" "$floor payload.bin out/x $(stat -c %s payload.hqx)" \
  "korv32 /E /CF-H" "$k /E /CF-H payload.bin out/"
local btoa_bytes
btoa_bytes=$(stat -c %s payload.btoa.txt)
p --runs "$runs" --json btoaenc.json --label "Encode btoa" \
  "I/O floor" "$floor payload.bin out/x $btoa_bytes" "korv32 /E /CF-B" "$k /E /CF-B payload.bin out/"
p --runs "$runs" --json yenc.json --label "Decode yEnc (uuenview -y)" \
  "I/O floor" "$floor payload.yenc out/x $bytes" "korv32 /D" "$k /D payload.yenc out/" \
  "uudeview" "uudeview -i -o -q -p out/ payload.yenc"
p --runs "$runs" --json yencenc.json --label "Encode yEnc" \
  "korv32 /E /CF-Y" "$k /E /CF-Y payload.bin out/" "uuenview -y" "uuenview -y payload.bin >out/x"
p --runs "$runs" --json mbox.json --label "Decode a ${mbox_mb} MB mbox" \
  "I/O floor" "$floor in.mbox out/x $mbox_bytes" "korv32 /D" "$k /D in.mbox out/" \
  "korv32 /FD" "$k /FD in.mbox out/" \
  "xargs -P$jobs munpack" "cd mout && find ../mboxmsgs -name '*.eml' | xargs -P$jobs -n 8 munpack -q >/dev/null 2>&1"
rm -rf mboxmsgs
for n in $many_files; do
  # The larger list takes fewer rounds: each is many seconds long.
  local r=$runs
  [ "$n" -gt "$files" ] && r=$(( runs < 3 ? runs : 3 ))
  p --runs "$r" --json "many$n.json" --label "Decode $n small UU files in one list" \
    "xargs uudecode" "cd many$n.uu && ls *.txt | xargs uudecode" \
    "xargs -P$jobs uudecode" "cd many$n.uu && ls *.txt | xargs -P$jobs -n 64 uudecode" \
    "cat" "cd many$n && cat *.txt >/dev/null" \
    "korv32 /D" "$k /D 'many$n/*.txt' out/"
  p --runs "$r" --json "mime$n.json" --label "Decode $n small MIME files in one list" \
    "xargs -P$jobs munpack" "cd mout && find ../many$n.mime -name '*.eml' | xargs -P$jobs -n 64 munpack -q >/dev/null 2>&1" \
    "korv32 /D" "$k /D 'many$n.mime/*.eml' out/"
  rm -rf out uuout mout "many$n" "many$n.uu" "many$n.mime" && mkdir out uuout mout
done
local gui="$korv32 -platform offscreen /D /NRES /CDLG"
QT_QPA_PLATFORM=offscreen p --runs "$runs" --json gui.json --label "Desktop program against the terminal, $((size_mb * 3)) MB /D" \
  "terminal" "$k /D /NRES big.eml out/" "desktop" "$gui big.eml out/" \
  "terminal, 1 kB" "$k /D /NRES small.eml out/" "desktop, 1 kB" "$gui small.eml out/"

python3 "$summary" "$fs" "$1" $many_files
cd /
rm -rf "$work"
work=
}

for place in "${places[@]}"; do measure_on "$place"; done
