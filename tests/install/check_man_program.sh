#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page agrees with the program: every command under EXAMPLES works
# as printed, on a fresh directory holding the files it names, with nobody at
# the terminal, and bugs are reported where --help says.
set -euo pipefail
bin=$1 page=$(realpath "$2")
fail() { echo "man_program: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME=$work/config TMPDIR=$work
mkdir mail news docs
python3 - <<'PY'
from email.message import EmailMessage
m = EmailMessage()
m["Subject"] = "report"
m.set_content("See the attachment.")
m.add_attachment(b"%PDF-1.4 payload\n", maintype="application", subtype="pdf", filename="report.pdf")
open("mail/report.eml", "wb").write(bytes(m))
open("part1.eml", "wb").write(bytes(m))
PY
printf 'Here it is:\n\nbegin 644 tool.bin\n#86)C\n`\nend\n' >news/tool.txt
printf 'PDF text\n' >docs/a.pdf
printf 'first\n' >a.doc
printf 'second\n' >b.doc
korv32() { "$bin" --console "$@"; }
# The lines between .EX and .EE after .SH EXAMPLES, as man prints them.
examples=$(sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$page" | sed -n '/^\.EX/,/^\.EE/p' |
           grep -v '^\.E[XE]' | sed 's/\\-/-/g')
[ -n "$examples" ] || fail "no examples found"
while IFS= read -r cmd; do
  status=0
  eval "$cmd" </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
  [ "$status" -eq 0 ] || fail "'$cmd' exited with $status: $(cat "$work/stderr")"
done <<<"$examples"
[ -s out/report.pdf ] || fail "the first example wrote no out/report.pdf"
# The address under REPORTING BUGS is the one --help ends with.
page_url=$(sed -n '/^\.SH "REPORTING BUGS"/,/^\.SH /s/^\.UR //p' "$page")
help_url=$("$bin" --help | sed -n 's/^Report bugs to: //p')
[ -n "$page_url" ] && [ "$page_url" = "$help_url" ] ||
  fail "bugs go to '$page_url' in the page but to '$help_url' in --help"
