#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Decodes one 4 GB input (a MIME message made at run time) with the standard
# and the fast decoders, checks the decoded bytes, and reports the time and
# the peak memory, which must stay under 32 MB whatever the input's size.
# Then decodes a 1 GB mbox (made with Python's mailbox module) the same way:
# every attachment of every message, at the same flat memory.
#
#   bench/scale_big.sh [GIGABYTES [MBOX_MEGABYTES]]
#
# GIGABYTES 0 leaves out the single message (the mbox row alone); so does
# MBOX_MEGABYTES 0 the mbox.
#
# KORV_BUILD names an optimised build directory (default build/release) with
# -DKORV_BUILD_BENCH=ON. The work files go to a private directory below
# $TMPDIR (or /var/tmp) and are removed at the end; the run is skipped when
# that file system has less than 10 GB free.
set -euo pipefail
cd "$(dirname "$0")/.."

gigabytes=${1:-4}
mbox_mb=${2:-1024}
mbox_gen=$(realpath bench/mbox_gen.py)
build=${KORV_BUILD:-build/release}
gen=$build/bench/korv_scale_gen
[ -x "$gen" ] || { echo "scale_big: $gen missing; build with -DKORV_BUILD_BENCH=ON" >&2; exit 1; }
[ -x "$build/korv32" ] || { echo "scale_big: no korv32 in $build" >&2; exit 1; }
korv32=$(realpath "$build/korv32")
[ -x /usr/bin/time ] || { echo "scale_big: /usr/bin/time missing (Debian package time)" >&2; exit 1; }
gen=$(realpath "$gen")

base=${TMPDIR:-/var/tmp}
free_kb=$(df -Pk "$base" | awk 'NR == 2 { print $4 }')
need_kb=$((10 * 1024 * 1024))
if [ "$free_kb" -lt "$need_kb" ]; then
  echo "scale_big: skipped: $base has $((free_kb / 1024 / 1024)) GB free, 10 GB needed" >&2
  exit 0
fi

work=$(mktemp -d "$base/korvscale.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

status=0
printf '%-10s %14s %14s %9s %9s %11s\n' decoder input_bytes output_bytes seconds MB/s peak_RSS_MB

# 4 GB of text: 57 payload bytes to each line of 78 characters.
if [ "$gigabytes" -gt 0 ]; then
  text_bytes=$((gigabytes * 1024 * 1024 * 1024))
  payload=$((text_bytes / 78 * 57))
  echo "Making a ${gigabytes} GB message ($payload payload bytes) in $work ..." >&2
  expected=$("$gen" mime "$payload" in.eml)
  in_bytes=$(stat -c %s in.eml)

  for switch in /ND /FD; do
    rm -rf out && mkdir out
    /usr/bin/time -f '%M %e' -o time.txt "$korv32" --console "$switch" in.eml out/ </dev/null \
      >/dev/null 2>korv.err || { echo "scale_big: korv32 $switch failed:" >&2; cat korv.err >&2; status=1; }
    read -r rss_kb seconds <time.txt
    got=$("$gen" hash out/big.bin 2>/dev/null || echo missing)
    name=$([ "$switch" = /FD ] && echo fast || echo standard)
    mbps=$(awk -v b="$in_bytes" -v s="$seconds" 'BEGIN { printf "%.0f", (s > 0 ? b / s / 1e6 : 0) }')
    printf '%-10s %14s %14s %9s %9s %11s\n' "$name" "$in_bytes" "${got%% *}" "$seconds" "$mbps" \
      "$((rss_kb / 1024))"
    if [ "$got" != "$expected" ]; then
      echo "scale_big: $name: decoded bytes differ (got '$got', want '$expected')" >&2
      status=1
    fi
    if [ "$rss_kb" -ge $((32 * 1024)) ]; then
      echo "scale_big: $name: peak memory $((rss_kb / 1024)) MB, not under 32 MB" >&2
      status=1
    fi
  done

  rm -f in.eml
fi

# The mailbox: a message per 1.4 MB, two attachments each.
[ "$mbox_mb" -gt 0 ] || exit $status
echo "Making a ${mbox_mb} MB mbox in $work ..." >&2
read -r messages mbox_hash < <(python3 "$mbox_gen" in.mbox "$mbox_mb")
in_bytes=$(stat -c %s in.mbox)
for switch in /ND /FD; do
  rm -rf out && mkdir out
  /usr/bin/time -f '%M %e' -o time.txt "$korv32" --console "$switch" in.mbox out/ </dev/null \
    >/dev/null 2>korv.err || { echo "scale_big: korv32 $switch mbox failed:" >&2; tail -5 korv.err >&2; status=1; }
  read -r rss_kb seconds <time.txt
  written=$(find out -type f | wc -l)
  got=$(cd out && LC_ALL=C ls | LC_ALL=C sort | xargs cat | sha256sum | cut -d' ' -f1)
  out_bytes=$(find out -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  name=mbox-$([ "$switch" = /FD ] && echo fast || echo standard)
  mbps=$(awk -v b="$in_bytes" -v s="$seconds" 'BEGIN { printf "%.0f", (s > 0 ? b / s / 1e6 : 0) }')
  printf '%-10s %14s %14s %9s %9s %11s\n' "$name" "$in_bytes" "$out_bytes" "$seconds" "$mbps" \
    "$((rss_kb / 1024))"
  if [ "$written" -ne $((messages * 2)) ] || [ "$got" != "$mbox_hash" ]; then
    echo "scale_big: $name: $written files of $((messages * 2)), or their bytes differ" >&2
    status=1
  fi
  if [ "$rss_kb" -ge $((32 * 1024)) ]; then
    echo "scale_big: $name: peak memory $((rss_kb / 1024)) MB, not under 32 MB" >&2
    status=1
  fi
done
exit $status
