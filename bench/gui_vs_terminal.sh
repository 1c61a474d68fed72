#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Decoding a 100 MB attachment in the desktop program (its command line /D,
# with the progress dialog on Qt's offscreen platform, or on an X server of
# Xvfb with --xvfb) against the terminal front end (--console), whole
# processes each. A 1 kB attachment shows the start-up cost apart from the
# decoding. Fails when the desktop program takes more than 10% longer.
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
if [ "$xvfb" = 1 ]; then command -v Xvfb >/dev/null || { echo "gui_vs_terminal: Xvfb missing" >&2; exit 1; }; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvguibench.XXXXXX")
xpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/out"

# One X server for every run, so that its start is not timed.
if [ "$xvfb" = 1 ]; then
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xpid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "gui_vs_terminal: Xvfb did not start" >&2; exit 1; }
  display=":$(cat "$work/display")"
fi

# MIME messages carrying SIZE MB (and 1 kB) of random bytes as Base64.
python3 - "$work/msg.eml" "$size_mb" "$work/small.eml" <<'PY'
import base64, os, sys
path, mb = sys.argv[1], int(sys.argv[2])
with open(sys.argv[3], "wb") as f:
    f.write(b"MIME-Version: 1.0\r\nContent-Type: application/octet-stream; name=\"small.bin\"\r\n"
            b"Content-Transfer-Encoding: base64\r\n\r\n" + base64.encodebytes(os.urandom(1024)) + b"\r\n")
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
  gui="env DISPLAY=$display $korv32 -platform xcb $args"
else
  gui="$korv32 -platform offscreen $args"
fi
terminal="$korv32 --console $args"

hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$prepare" \
  --export-json "$work/times.json" -n desktop "$gui" -n terminal "$terminal" >&2
[ -s "$work/out/payload.bin" ] || { echo "gui_vs_terminal: nothing was decoded" >&2; exit 1; }
small=${args/msg.eml/small.eml}
hyperfine --style basic --warmup 2 --runs $((runs * 3)) --prepare "$prepare" \
  --export-json "$work/small.json" -n desktop "${gui/$args/$small}" -n terminal "${terminal/$args/$small}" >/dev/null 2>&1

python3 - "$work/times.json" "$work/small.json" "$size_mb" <<'PY'
import json, sys
def medians(path):
    return {x["command"]: x["median"] for x in json.load(open(path))["results"]}
big, small, mb = medians(sys.argv[1]), medians(sys.argv[2]), sys.argv[3]
gui, term = big["desktop"], big["terminal"]
ratio = gui / term
print(f"decode {mb} MB: desktop {gui:.3f} s, terminal {term:.3f} s (medians); desktop/terminal = {ratio:.3f}")
print(f"start-up with a 1 kB attachment: desktop {small['desktop'] * 1000:.0f} ms, "
      f"terminal {small['terminal'] * 1000:.0f} ms; decoding alone: "
      f"desktop/terminal = {(gui - small['desktop']) / (term - small['terminal']):.3f}")
sys.exit(0 if ratio <= 1.10 else 1)
PY
