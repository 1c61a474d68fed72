#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every fuzz target with clang (libFuzzer, ASan, UBSan) and runs them
# side by side, each for a bounded time, then prints the executions of each.
# Usage: fuzz/run_fuzzers.sh [SECONDS-PER-TARGET] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
shift || true
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORV_BUILD_FUZZ=ON -DKORV_SANITIZE=ON -DKORV_BUILD_TESTS=OFF -DKORV_BUILD_GUI=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# The targets that write files do so below $TMPDIR; keep that off the disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
mkdir -p fuzz/artifacts
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  (
    work=$(mktemp -d)
    cp -r fuzz/corpus/"$name"/. "$work"/ 2>/dev/null || true
    dict=()
    case "$name" in
      scanner | prefilter | detect | decode_operation) dict=(-dict=fuzz/dict/headers.dict) ;;
      command_line) dict=(-dict=fuzz/dict/command_line.dict) ;;
    esac
    "$build/fuzz/$t" "$work" "${dict[@]}" -max_total_time="$secs" -max_len=65536 -timeout=10 \
      -artifact_prefix=fuzz/artifacts/"$name"- -print_final_stats=1 >"$logs/$t.log" 2>&1 || true
    rm -rf "$work"
  ) &
done
wait

status=0
printf '%-24s %14s  %s\n' target executions result
for t in "${targets[@]}"; do
  log=$logs/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if grep -q -E "^==[0-9]+==ERROR|^SUMMARY|Test unit written|deadly signal" "$log"; then
    result="FAILED (see below)"
    status=1
  else
    result=ok
  fi
  printf '%-24s %14s  %s\n' "$t" "${execs:-?}" "$result"
done
for t in "${targets[@]}"; do
  log=$logs/$t.log
  if grep -q -E "^==[0-9]+==ERROR|^SUMMARY|Test unit written|deadly signal" "$log"; then
    echo "== $t" >&2
    grep -E -A12 "^==[0-9]+==ERROR|deadly signal" "$log" | head -40 >&2 || true
    grep -E "Test unit written" "$log" >&2 || true
  fi
done
[ $status -eq 0 ] || echo "Crash inputs are in fuzz/artifacts/; keep each as fuzz/regressions/NAME/." >&2
exit $status
