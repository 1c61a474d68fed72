#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a file includes a header its layer may not use: POSIX headers
# belong to src/platform (the terminal front end may use the terminal's own:
# unistd.h for isatty, sys/ioctl.h for the window size, termios.h, signal.h,
# and the launcher, which loads the desktop module, dlfcn.h), Qt headers to
# src/gui, and each folder includes only the folders below it that the layer
# table in CONTRIBUTING.md allows.
set -euo pipefail
cd "$(dirname "$0")/.."

posix='unistd\.h|fcntl\.h|sys/[a-z_/]+\.h|dirent\.h|pwd\.h|poll\.h|sched\.h|pthread\.h|spawn\.h|termios\.h|signal\.h|dlfcn\.h|glob\.h|fnmatch\.h|iconv\.h'
terminal='unistd\.h|sys/ioctl\.h|termios\.h|signal\.h'
status=0

report() {
  echo "check_layers: $1" >&2
  status=1
}

while IFS= read -r hit; do
  file=${hit%%:*}
  case $file in
    src/platform/*) ;;
    src/cli/*)
      header=$(sed -E 's/.*#include <([^>]+)>.*/\1/' <<<"$hit")
      [[ $header =~ ^($terminal)$ ]] || report "$hit: POSIX header outside src/platform"
      ;;
    src/launcher/*)
      header=$(sed -E 's/.*#include <([^>]+)>.*/\1/' <<<"$hit")
      [ "$header" = dlfcn.h ] || report "$hit: POSIX header outside src/platform"
      ;;
    *) report "$hit: POSIX header outside src/platform" ;;
  esac
done < <(grep -rnE "^#include <($posix)>" src || true)

while IFS= read -r hit; do
  report "$hit: Qt header outside src/gui"
done < <(grep -rnE '^#include <Q[A-Za-z]*(/[A-Za-z]+)?>' src --exclude-dir=gui || true)

# Our own includes: each folder includes itself and the folders the table in
# CONTRIBUTING.md allows it, nothing else. An entry with a slash allows that
# one header only.
core='platform host util codecs decode encode app'
declare -A allowed=(
  [platform]=''
  [host]='platform'
  [util]='host platform'
  [codecs]='util host platform'
  [decode]='codecs util host platform'
  [encode]='decode codecs util host platform'
  [app]='encode decode codecs util host platform'
  [cli]="$core imap"
  [gui]="$core imap"
  [imap]="platform host"
  [launcher]='cli gui/gui_entry.h codecs/kernel_level.h platform'
)

while IFS= read -r hit; do
  file=${hit%%:*}
  from=${file#src/}
  from=${from%%/*}
  header=$(sed -E 's/^[^:]+:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$hit")
  to=${header%%/*}
  [ "$to" = "$from" ] && continue
  if [ -z "${allowed[$from]+set}" ]; then
    report "$hit: src/$from is not in the layer table"
    continue
  fi
  ok=0
  for entry in ${allowed[$from]}; do
    if [ "$entry" = "$to" ] || [ "$entry" = "$header" ]; then
      ok=1
      break
    fi
  done
  [ $ok = 1 ] || report "$hit: src/$from may not include $header"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' src || true)

# Within src/decode no include runs in a circle. A file and its header are one
# part (scanner.cpp and scanner.h): part A uses part B when A's header or
# source includes B's header, and tsort reports any loop among the uses.
loops=$(
  for file in src/decode/*.h src/decode/*.cpp; do
    part=$(basename "${file%.*}")
    echo "$part $part"
    sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"decode\/([^"]+)\.h".*/\1/p' "$file" |
      sed "s/^/$part /"
  done | tsort 2>&1 >/dev/null || true
)
[ -z "$loops" ] || report "src/decode includes run in a circle: $(tr '\n' ' ' <<<"$loops")"

exit $status
