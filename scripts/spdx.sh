#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Gives every source file the licence identifier in its first lines:
# "// SPDX-License-Identifier: MIT" in C++, "# ..." in CMake, shell and
# Python (after the "#!" line). Files that have one are left alone, so the
# script can run any number of times.
#   scripts/spdx.sh           add the line where it is missing
#   scripts/spdx.sh --check   only list the files without it; status 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
[ "${1:-}" = --check ] && check=1

sources() {
  local list
  if list=$(git ls-files --cached --others --exclude-standard 2>/dev/null); then
    printf '%s\n' "$list"
  else
    find . -path ./build -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./||'
  fi | grep -E '(\.(cpp|h|h\.in|cmake|sh|py)|(^|/)CMakeLists\.txt)$' |
    grep -Ev '^(build[^/]*|\.ci|fuzz/corpus|fuzz/regressions|fuzz/dict)/' |
    while IFS= read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done
}

tag=SPDX-License-Identifier
missing=0
while IFS= read -r f; do
  head -n 5 "$f" | grep -q "$tag: " && continue
  missing=1
  if [ $check = 1 ]; then
    echo "spdx: no licence identifier in $f" >&2
    continue
  fi
  case "$f" in
    *.cpp | *.h | *.h.in) line="// $tag: MIT" ;;
    *) line="# $tag: MIT" ;;
  esac
  tmp=$(mktemp "$f.XXXXXX")
  if head -n 1 "$f" | grep -q '^#!'; then
    { head -n 1 "$f"; echo "$line"; tail -n +2 "$f"; } >"$tmp"
  else
    { echo "$line"; cat "$f"; } >"$tmp"
  fi
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
done < <(sources)
[ $check = 1 ] && exit $missing
exit 0
