#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Many sections in one input, where the bookkeeping of names and sets must
# grow with the count, not faster:
#
#   names     one message with N attachments all named "image001.png", against
#             N attachments of different names (the same bytes otherwise)
#   yparts    one file of N one-byte yEnc parts of one file
#   mboxparts one mailbox of the N message/partial parts of one file
#   stop      SIGTERM one second into the largest yEnc and mailbox runs: the
#             seconds from the signal to the end of the run
#
#   bench/scale_sets.sh [NAMES [PARTS...]]   (default 5000 and 10000 100000 1000000)
#
# KORV_BUILD names an optimised build directory (default build/release) with
# -DKORV_BUILD_BENCH=ON. The files live in a private directory below $TMPDIR
# (or /tmp) that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

names=${1:-5000}
shift || true
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(10000 100000 1000000)
build=${KORV_BUILD:-build/release}
gen=$build/bench/korv_scale_gen
[ -x "$gen" ] || { echo "scale_sets: $gen missing; build with -DKORV_BUILD_BENCH=ON" >&2; exit 1; }
[ -x "$build/korv32" ] || { echo "scale_sets: no korv32 in $build" >&2; exit 1; }
korv32=$(realpath "$build/korv32")
gen=$(realpath "$gen")

work=$(mktemp -d "${TMPDIR:-/tmp}/korvsets.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

status=0
printf '%-22s %9s %12s %9s %11s\n' kind count input_bytes seconds peak_RSS_MB
# kind count seconds rss_kb
report() {
  awk -v k="$1" -v n="$2" -v b="$(stat -c %s in.txt)" -v s="$3" -v r="$4" 'BEGIN {
    printf "%-22s %9d %12d %9.2f %11.1f\n", k, n, b, s, r / 1024 }'
}
# Runs korv32 on in.txt into out/, times it and leaves the time in `secs`
# and `rss`.
run() {
  rm -rf out && mkdir out
  /usr/bin/time -f '%e %M' -o time.txt "$korv32" --console /D in.txt out/ </dev/null \
    >/dev/null 2>korv.err || { echo "scale_sets: korv32 failed on $1:" >&2; tail -5 korv.err >&2; status=1; }
  read -r secs rss < <(tail -n 1 time.txt)
}

for how in same different; do
  "$gen" attachments "$names" "$how" in.txt >expected.txt
  run "$names $how names"
  made=$(find out -type f | wc -l)
  bytes=$(find out -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  [ "$made" = "$names" ] && [ "$bytes" = $((names * 48)) ] ||
    { echo "scale_sets: $names $how names: $made files of $bytes bytes" >&2; status=1; }
  report "names $how" "$names" "$secs" "$rss"
done

for kind in yparts mboxparts; do
  for n in "${parts[@]}"; do
    "$gen" "$kind" "$n" in.txt >expected.txt
    run "$n $kind"
    got=$("$gen" hash out/big.bin 2>/dev/null || true)
    [ "$got" = "$(cat expected.txt)" ] ||
      { echo "scale_sets: $n $kind: big.bin is '$got' (want '$(cat expected.txt)')" >&2; status=1; }
    report "$kind" "$n" "$secs" "$rss"
  done
done

# A stop request is answered within a second whatever the run is doing.
largest=${parts[${#parts[@]}-1]}
for kind in yparts mboxparts; do
  "$gen" "$kind" "$largest" in.txt >/dev/null
  rm -rf out && mkdir out
  "$korv32" --console /D in.txt out/ </dev/null >/dev/null 2>korv.err &
  pid=$!
  sleep 1
  start=$(date +%s.%N)
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  end=$(date +%s.%N)
  awk -v k="stop $kind" -v n="$largest" -v s="$start" -v e="$end" -v b="$(stat -c %s in.txt)" \
    'BEGIN { printf "%-22s %9d %12d %9.2f %11s\n", k, n, b, e - s, "-" }'
done
exit $status
