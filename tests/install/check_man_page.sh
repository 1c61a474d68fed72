#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page is clean for mandoc's linter and groff, and man-db can read
# its NAME line (what apropos and whatis show).
set -euo pipefail
page=$1
fail() { echo "man_page: $*" >&2; exit 1; }
mandoc -Tlint -W warning "$page" || fail "mandoc -Tlint found problems"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed"
[ -z "$warnings" ] || fail "groff warnings: $warnings"
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^$section" <<<"$text" || fail "no $section section"
done
# Every slash switch of the program is described.
for sw in /D /D1 /D2 /DM /FD /ND /E /ES /EM /CF-M /CF-U /CF-X /CF-B /CF-H /CF-Y /CDLG /NCDLG \
          /SRES /NRES /PRI-I /PRI-T --list --console --help --version; do
  grep -qF -- "$sw" <<<"$text" || fail "switch $sw is not described"
done
lexgrog "$page" | grep -q 'korv32 - decode and encode' || fail "lexgrog can't read the NAME line"
