#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Decodes lists of many small files in one run and reports files per second:
# the time must grow with the total size, not faster. A last run lists parts
# of message/partial messages whose first parts are nowhere, where every file
# starts a search through the rest of the list.
#
#   bench/scale_many.sh [FILES]          (default 10000; also FILES/10 and FILES/2)
#
# KORV_BUILD names an optimised build directory (default build/release) with
# -DKORV_BUILD_BENCH=ON. The files live in a private directory below $TMPDIR
# (or /tmp) that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

files=${1:-10000}
bytes=2048
build=${KORV_BUILD:-build/release}
gen=$build/bench/korv_scale_gen
[ -x "$gen" ] || { echo "scale_many: $gen missing; build with -DKORV_BUILD_BENCH=ON" >&2; exit 1; }
[ -x "$build/korv32" ] || { echo "scale_many: no korv32 in $build" >&2; exit 1; }
korv32=$(realpath "$build/korv32")
gen=$(realpath "$gen")

work=$(mktemp -d "${TMPDIR:-/tmp}/korvmany.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

status=0
# kind files bytes seconds rss_kb
report() {
  awk -v k="$1" -v n="$2" -v b="$3" -v s="$4" -v r="$5" 'BEGIN {
    printf "%-9s %7d %12d %9.2f %10.0f %9.0f %11.1f\n", k, n, b, s, (s > 0 ? n / s : 0), s * 1e6 / n, r / 1024 }'
}
printf '%-9s %7s %12s %9s %10s %9s %11s\n' kind files input_bytes seconds files/s us/file peak_RSS_MB
for n in $((files / 10)) $((files / 2)) "$files"; do
  rm -rf in out && mkdir in out
  expected=$("$gen" many "$n" "$bytes" in)
  in_bytes=$(du -sb in | awk '{ print $1 }')
  /usr/bin/time -f '%e %M' -o time.txt "$korv32" --console /D "in/*.txt" out/ </dev/null \
    >/dev/null 2>korv.err || { echo "scale_many: korv32 failed on $n files:" >&2; tail -5 korv.err >&2; status=1; }
  read -r s rss_kb <time.txt
  made=$(find out -name 'f*.bin' | wc -l)
  got=$(cat out/f*.bin | "$gen" hash /dev/stdin)
  [ "$made" = "$n" ] && [ "$got" = "$expected" ] ||
    { echo "scale_many: $n files: $made decoded, check '$got' (want '$expected')" >&2; status=1; }
  report small "$n" "$in_bytes" "$s" "$rss_kb"
done

# Lost first parts: each listed file searches the files after it.
for n in $((files / 10)) "$files"; do
  rm -rf in out && mkdir in out
  "$gen" partials "$n" in
  in_bytes=$(du -sb in | awk '{ print $1 }')
  /usr/bin/time -f '%e %M' -o time.txt "$korv32" --console /D "in/*.txt" out/ </dev/null \
    >/dev/null 2>korv.err || true  # nothing can be joined: exit status 1 by design
  # time writes "Command exited with non-zero status 1" first.
  read -r s rss_kb < <(tail -n 1 time.txt)
  report partial "$n" "$in_bytes" "$s" "$rss_kb"
done
exit $status
