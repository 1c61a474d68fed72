#!/usr/bin/env bash
# Decoding a 100 MB attachment in the desktop program (its command line /D,
# with the progress dialog on Qt's offscreen platform, or under Xvfb with
# --xvfb) against the terminal front end (--console), whole processes each.
# Fails when the desktop program takes more than 10% longer.
#
#   bench/gui_vs_terminal.sh [--runs N] [--size MB] [--xvfb]
#
# KORV_BUILD names the build directory (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
size_mb=100
xvfb=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --size) size_mb=$2; shift 2 ;;
    --xvfb) xvfb=1; shift ;;
    *) sed -n '2,9p' "$0" >&2; exit 2 ;;
  esac
done

build=${KORV_BUILD:-build/release}
korv32=$(realpath "$build/korv32" 2>/dev/null || true)
[ -x "$korv32" ] || { echo "gui_vs_terminal: $build/korv32 missing" >&2; exit 1; }
for t in hyperfine python3; do
  command -v "$t" >/dev/null || { echo "gui_vs_terminal: $t missing (./dev.sh bench installs it)" >&2; exit 1; }
done
if [ "$xvfb" = 1 ]; then command -v xvfb-run >/dev/null || { echo "gui_vs_terminal: xvfb-run missing" >&2; exit 1; }; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvguibench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"

# One MIME message carrying SIZE MB of random bytes as Base64.
python3 - "$work/msg.eml" "$size_mb" <<'PY'
import base64, os, sys
path, mb = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as f:
    f.write(b"MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"=b=\"\r\n\r\n--=b=\r\n"
            b"Content-Type: application/octet-stream; name=\"payload.bin\"\r\n"
            b"Content-Transfer-Encoding: base64\r\n\r\n")
    chunk = 57 * 1024  # whole 76-character lines
    left = mb * 1024 * 1024
    while left > 0:
        raw = os.urandom(min(chunk, left))
        left -= len(raw)
        enc = base64.b64encode(raw)
        f.write(b"".join(enc[i:i + 76] + b"\r\n" for i in range(0, len(enc), 76)))
    f.write(b"\r\n--=b=--\r\n")
PY

args="/D /NRES /CDLG \"$work/msg.eml\" \"$work/out\""
prepare="rm -f '$work'/out/*"
if [ "$xvfb" = 1 ]; then
  gui="xvfb-run -a env QT_QPA_PLATFORM=xcb $korv32 $args"
else
  gui="env QT_QPA_PLATFORM=offscreen $korv32 $args"
fi
terminal="$korv32 --console $args"

hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$prepare" \
  --export-json "$work/times.json" -n desktop "$gui" -n terminal "$terminal" >&2
[ -s "$work/out/payload.bin" ] || { echo "gui_vs_terminal: nothing was decoded" >&2; exit 1; }

python3 - "$work/times.json" "$size_mb" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
mb = sys.argv[2]
gui, term = r["desktop"]["median"], r["terminal"]["median"]
ratio = gui / term
print(f"decode {mb} MB: desktop {gui:.3f} s, terminal {term:.3f} s (medians); desktop/terminal = {ratio:.3f}")
sys.exit(0 if ratio <= 1.10 else 1)
PY
