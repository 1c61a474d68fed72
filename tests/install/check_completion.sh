#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The built bash completion, run as bash runs it: COMP_WORDS split as
# readline splits a line (":" and "=" are words of their own), COMP_CWORD,
# then COMPREPLY read back.
set -uo pipefail
completion=$1
fail() { echo "completion: $*" >&2; status=1; }
status=0
compopt() { :; }  # only valid while bash itself completes
# shellcheck source=/dev/null
source "$completion"

work=$(mktemp -d "${TMPDIR:-/tmp}/korv_complete_XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch "My File.pdf" "notes.txt"
mkdir "out dir"

# complete WORD... : the last word is the one being completed.
complete_line() {
  COMP_WORDS=(korv32 "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _korv32
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_line "$@")
  [ "$got" = "$want" ] || fail "korv32 $* <Tab>: got '$got', want '$want'"
}
expect "binhex btoa mime uu xx yenc" --format =
expect "yenc" --format = y
expect "binhex btoa mime uu xx yenc" --format ""
expect "multi single" --encode =
expect "single" --encode = s
expect "header" --detect = h
expect "/CF-B /CF-H /CF-M /CF-U /CF-X /CF-Y" /CF-
expect "/CF-Y" /cf-y
expect "/D /D1 /D2 /DM" /D
expect "/PRI-A /PRI-B /PRI-H /PRI-I /PRI-L /PRI-N /PRI-T" /PRI-
# Names with spaces stay one word each.
expect "My File.pdf" My
expect "My File.pdf notes.txt out dir" --encode ""
expect "out dir" --output-dir = o
expect "--encode --encode=" --enc
# The long options and their values come from the program's own table.
expect "--show-output --stdout --subject= --sync" --s
expect "--subject=" --su
expect "--ca-file= --cc= --console" --c
expect "--timeout= --tnef-body --to=" --t
expect "--priority=" --pr
expect "below-normal" --priority = b
expect "contents" --detect c
expect "idle" --priority i
exit $status
