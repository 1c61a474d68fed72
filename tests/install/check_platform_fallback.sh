#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Qt platform that can't start sends a plain decode to the terminal with
# one line on stderr, never an abort: QT_QPA_PLATFORM=wayland with only an X
# display (an Xvfb of our own), and "-platform" naming a plugin that isn't
# installed.
set -euo pipefail
korv=$1
fail() { echo "platform_fallback: $*" >&2; exit 1; }
command -v Xvfb >/dev/null || fail "Xvfb is not installed (Debian package xvfb)"

work=$(mktemp -d "${TMPDIR:-/tmp}/korv_platform_XXXXXX")
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A display number nobody else uses: the first free one from 90 on.
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
Xvfb ":$n" -nolisten tcp -screen 0 640x480x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
[ -S "/tmp/.X11-unix/X$n" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

head -c 20000 /dev/urandom >"$work/payload.bin"
(cd "$work" && uuencode payload.bin payload.bin >mail.uue)
check() {
  local what=$1
  shift
  rm -rf "$work/out"
  mkdir "$work/out"
  local status=0
  env -u WAYLAND_DISPLAY DISPLAY=":$n" "$@" "$korv" /D "$work/mail.uue" "$work/out/" \
    </dev/null >"$work/stdout" 2>"$work/err" || status=$?
  [ $status = 0 ] || fail "$what: exit $status: $(cat "$work/err")"
  cmp -s "$work/payload.bin" "$work/out/payload.bin" || fail "$what: decoded wrongly"
  [ "$(grep -c 'using the terminal' "$work/err")" = 1 ] ||
    fail "$what: no single line about the terminal: $(cat "$work/err")"
  ! grep -qE '^qt\.qpa|could not|Aborted' "$work/err" || fail "$what: Qt's own failure shown: $(cat "$work/err")"
}
check "QT_QPA_PLATFORM=wayland, X only" QT_QPA_PLATFORM=wayland
check "a list of Wayland platforms, X only" QT_QPA_PLATFORM="wayland-egl:foo;wayland"
check "no such plugin" QT_QPA_PLATFORM=nosuchplatform
