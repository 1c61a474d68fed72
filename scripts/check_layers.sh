#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a file includes a header its layer may not use: POSIX headers
# belong to src/platform (the terminal front end may use the terminal's own:
# unistd.h for isatty, sys/ioctl.h for the window size, termios.h, signal.h,
# and the launcher, which loads the desktop module, dlfcn.h), and Qt headers
# to src/gui.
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

exit $status
