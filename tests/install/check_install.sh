#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build tree into a staging directory and checks it as a
# distribution would: every file is there, the desktop entry, AppStream data
# and file types validate, and the staged program runs: --version and a
# decode of files made by the real tools; and how the desktop opens what the
# encoder writes.
set -euo pipefail
build=$1 version=$2 gui=$3
fail() { echo "install_staged: $*" >&2; exit 1; }

stage=$(mktemp -d "${TMPDIR:-/tmp}/korv_stage_XXXXXX")
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" >/dev/null
usr=$stage/usr

expect=(bin/korv32 share/doc/korvane32/LICENSE share/man/man1/korv32.1)
if [ "$gui" = ON ]; then
  expect+=(share/applications/korvane32.desktop share/mime/packages/korvane32.xml
           share/icons/hicolor/scalable/apps/korvane32.svg)
  for size in 16 22 24 32 48 64 128 256; do
    expect+=("share/icons/hicolor/${size}x${size}/apps/korvane32.png")
  done
fi
for f in "${expect[@]}"; do [ -f "$usr/$f" ] || fail "$f is not installed"; done
[ -x "$usr/bin/korv32" ] || fail "bin/korv32 is not executable"
cmp -s "$usr/share/doc/korvane32/LICENSE" "$(dirname "$0")/../../LICENSE" ||
  fail "the installed licence differs from LICENSE"

if [ "$gui" = ON ]; then
  module=$(find "$usr/lib" -path '*/korvane32/korv32_qt.so')
  [ -n "$module" ] || fail "the desktop module korv32_qt.so is not installed"
  ! ldd "$module" | grep -q 'not found' || fail "the module's libraries are not found"
  desktop-file-validate "$usr/share/applications/korvane32.desktop" ||
    fail "desktop-file-validate"
  grep -qx 'Exec=korv32 %F' "$usr/share/applications/korvane32.desktop" || fail "Exec line"
  metainfo=$(ls "$usr"/share/metainfo/*.metainfo.xml) || fail "no AppStream metainfo"
  appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli validate"
  for size in 16 48 256; do
    file "$usr/share/icons/hicolor/${size}x${size}/apps/korvane32.png" |
      grep -q "${size} x ${size}" || fail "the ${size}x${size} icon has the wrong size"
  done
  # The file types build into a MIME database and give the encoded names.
  out=$(XDG_DATA_DIRS="$usr/share:/usr/share" update-mime-database "$usr/share/mime" 2>&1) || fail "update-mime-database: $out"
  [ -z "$out" ] || fail "update-mime-database: $out"
fi

# The staged program, without a display, as a packager runs it.
run() { env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/korv32" "$@" </dev/null; }
text=$(run --version) || fail "korv32 --version failed"
[ "$(head -n1 <<<"$text")" = "korv32 (Korvane32) $version" ] || fail "version line: $text"
grep -qx 'Copyright (C) 2026 The Korvane32 developers' <<<"$text" || fail "copyright line"
grep -q '^License MIT' <<<"$text" || fail "licence line"
grep -qx 'There is NO WARRANTY, to the extent permitted by law.' <<<"$text" ||
  fail "warranty line"

work=$stage/work
mkdir -p "$work/out"
head -c 50000 /dev/urandom >"$work/payload.bin"
printf 'Dear reader,\nthe notes are attached.\n' >"$work/notes.txt"
(cd "$work" && uuencode payload.bin payload.bin >mail.uue)
python3 - "$work" <<'PY'
import sys
from email.message import EmailMessage
work = sys.argv[1]
msg = EmailMessage()
msg["Subject"] = "notes"
msg.set_content("See the attachment.")
msg.add_attachment(open(work + "/notes.txt", "rb").read(), maintype="application",
                   subtype="octet-stream", filename="notes.txt")
open(work + "/notes.eml", "wb").write(bytes(msg))
PY
run /D "$work/mail.uue" "$work/notes.eml" "$work/out/" >/dev/null 2>"$work/err" ||
  fail "the staged decode failed: $(cat "$work/err")"
cmp -s "$work/payload.bin" "$work/out/payload.bin" || fail "UUencoded payload decoded wrongly"
cmp -s "$work/notes.txt" "$work/out/notes.txt" || fail "MIME attachment decoded wrongly"

[ "$gui" = ON ] || exit 0
# What the desktop makes of the files the encoder writes, with the staged
# tree first on the data path: each output has its type and opens in
# Korvane32, while mail (message/rfc822) still opens in the mail program.
mkdir -p "$stage/mail/applications" "$stage/home" "$work/enc"
cat >"$stage/mail/applications/mailclient.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Mail
Exec=mailclient %U
MimeType=message/rfc822;x-scheme-handler/mailto;
EOF
update-desktop-database "$usr/share/applications" "$stage/mail/applications"
desktop() {
  env -i PATH="$PATH" HOME="$stage/home" XDG_DATA_HOME="$stage/home/share" \
    XDG_CONFIG_HOME="$stage/home/config" XDG_DATA_DIRS="$usr/share:$stage/mail:/usr/share" "$@"
}
head -c 3000 /dev/urandom >"$work/enc/data.bin"
for row in mime:mme:text/x-base64 uu:uue:text/x-uuencode xx:xxe:text/x-xxencode \
           btoa:b2a:text/x-btoa binhex:hqx:application/mac-binhex40 yenc:yenc:text/x-yenc; do
  IFS=: read -r format ext type <<<"$row"
  run --encode --format="$format" "$work/enc/data.bin" >/dev/null 2>"$work/err" ||
    fail "encoding as $format failed: $(cat "$work/err")"
  out=$work/enc/data.$ext
  [ -f "$out" ] || fail "encoding as $format wrote no $out: $(ls "$work/enc")"
  got=$(desktop xdg-mime query filetype "$out")
  [ "$got" = "$type" ] || fail "xdg-mime gives $got for data.$ext, not $type"
  got=$(desktop xdg-mime query default "$type")
  [ "$got" = korvane32.desktop ] || fail "$type opens in '$got', not korvane32.desktop"
  rm -f "$out"
done
# The names other encoders give, which the decoder reads as well.
for glob in text/x-base64:\*.b64 text/x-btoa:\*.btoa text/x-yenc:\*.ync text/x-uuencode:\*.uu; do
  grep -qF ":$glob" "$usr/share/mime/globs2" || fail "no MIME glob $glob"
done
got=$(desktop xdg-mime query default message/rfc822)
[ "$got" = mailclient.desktop ] || fail "message/rfc822 opens in '$got', not the mail program"
