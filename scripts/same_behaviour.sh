#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs two korv32 binaries over the same inputs and compares what they do:
# the files each decode writes (names and bytes), stdout, stderr and the exit
# status. The inputs are the test data of tests/data, the fixtures its
# scripts make, sets made by mpack, uuenview and by hand (message/partial,
# split posts, yEnc in parts, whole and with parts missing), files encoded in
# every format by OLD_BIN itself, a mailbox mixing all of them and one file
# holding every format. Each input and each folder of inputs is decoded with
# /D, /D2, /FD2, /ND2, /D1 and listed with --list, into a fresh output
# directory at the same path for both, stdin not a terminal, in the C.UTF-8
# locale (so that a translation does not count as a difference).
#
# usage: scripts/same_behaviour.sh OLD_BIN NEW_BIN
# Prints every difference and exits 1 when there is one.
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 OLD_BIN NEW_BIN" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in=$work/in
mkdir -p "$in/gen" "$work/home"

# --- inputs -----------------------------------------------------------------
cp -r "$root/tests/data" "$in/data"
find "$in/data" -name '*.py' -delete

gen=$in/gen
python3 - "$gen" <<'EOF'
import binascii, email, email.policy, os, random, sys, zlib
from email.message import EmailMessage
gen = sys.argv[1]
rng = random.Random(26)
def data(n):
    return bytes(rng.randrange(256) for _ in range(n))
os.makedirs(gen + "/payload", exist_ok=True)
for name, n in (("small.bin", 300), ("mid.bin", 20000), ("big.bin", 90000), ("empty.bin", 0)):
    with open(gen + "/payload/" + name, "wb") as f:
        f.write(data(n))
with open(gen + "/payload/text.txt", "w") as f:
    f.write("".join("line %d of some text\n" % i for i in range(400)))

def yenc_line(chunk):
    out = bytearray()
    for b in chunk:
        c = (b + 42) % 256
        if c in (0, 10, 13, 61):
            out += b"="
            c = (c + 64) % 256
        out.append(c)
    return bytes(out)

def yenc_parts(name, blob, parts, keep, crc_ok=True, size_wrong=False):
    size = len(blob)
    step = (size + parts - 1) // parts
    out = []
    for i in range(parts):
        chunk = blob[i * step:(i + 1) * step]
        if not chunk:
            break
        begin = i * step + 1
        end = begin + len(chunk) - 1
        text = b"=ybegin part=%d total=%d line=128 size=%d name=%s\n" % (
            i + 1, parts, size, name.encode())
        text += b"=ypart begin=%d end=%d\n" % (begin, end)
        for j in range(0, len(chunk), 128):
            text += yenc_line(chunk[j:j + 128]) + b"\n"
        crc = zlib.crc32(chunk) ^ (0 if crc_ok else 1)
        text += b"=yend size=%d part=%d pcrc32=%08x crc32=%08x\n" % (
            len(chunk) + (1 if size_wrong else 0), i + 1, crc, zlib.crc32(blob))
        if i in keep:
            out.append(text)
    return out

os.makedirs(gen + "/yenc", exist_ok=True)
blob = data(50000)
for k, t in enumerate(yenc_parts("whole.bin", blob, 4, {0, 1, 2, 3})):
    open(gen + "/yenc/whole.%d.txt" % (3 - k), "wb").write(b"Subject: y\n\n" + t)
for k, t in enumerate(yenc_parts("missing.bin", data(30000), 3, {0, 2})):
    open(gen + "/yenc/missing.%d.txt" % k, "wb").write(t)
open(gen + "/yenc/badcrc.txt", "wb").write(b"".join(yenc_parts("badcrc.bin", data(9000), 2, {0, 1}, crc_ok=False)))
open(gen + "/yenc/badsize.txt", "wb").write(b"".join(yenc_parts("badsize.bin", data(9000), 2, {0, 1}, size_wrong=True)))
one = data(5000)
open(gen + "/yenc/single.txt", "wb").write(
    b"=ybegin line=128 size=%d name=single.bin\n" % len(one) +
    b"".join(yenc_line(one[j:j + 128]) + b"\n" for j in range(0, len(one), 128)) +
    b"=yend size=%d crc32=%08x\n" % (len(one), zlib.crc32(one)))
open(gen + "/yenc/cut.txt", "wb").write(yenc_parts("cut.bin", data(9000), 1, {0})[0][:3000])

# UU split over articles, named by the subject.
os.makedirs(gen + "/split", exist_ok=True)
blob = data(12000)
lines = [binascii.b2a_uu(blob[i:i + 45]) for i in range(0, len(blob), 45)]
body = b"begin 644 split.bin\n" + b"".join(lines) + b"`\nend\n"
rows = body.split(b"\n")
third = len(rows) // 3 + 1
for i in range(3):
    piece = b"\n".join(rows[i * third:(i + 1) * third])
    open(gen + "/split/post%d.txt" % (2 - i), "wb").write(
        b"Subject: split.bin (%d/3)\n\n" % (i + 1) + piece + b"\n-- \nsig\n")

# message/partial by hand: one set whole (out of order), one missing a part,
# one part met twice.
os.makedirs(gen + "/partial", exist_ok=True)
def partial_set(tag, blob, total, keep, twice=()):
    inner = EmailMessage()
    inner["Subject"] = tag
    inner.add_attachment(blob, maintype="application", subtype="octet-stream",
                         filename=tag + ".bin")
    text = inner.as_bytes(policy=email.policy.SMTP)
    step = (len(text) + total - 1) // total
    for i in range(total):
        if i + 1 not in keep:
            continue
        for copy in range(2 if i + 1 in twice else 1):
            outer = (b"From: a@example.org\r\nSubject: %s part %d\r\nMIME-Version: 1.0\r\n"
                     b"Content-Type: message/partial; id=\"%s@example.org\"; number=%d; total=%d\r\n\r\n"
                     % (tag.encode(), i + 1, tag.encode(), i + 1, total))
            open(gen + "/partial/%s.%d.%d.eml" % (tag, total - i, copy), "wb").write(
                outer + text[i * step:(i + 1) * step])
partial_set("whole", data(20000), 4, {1, 2, 3, 4})
partial_set("missing", data(20000), 4, {1, 2, 4})
partial_set("twice", data(9000), 3, {1, 2, 3}, twice=(2,))
partial_set("nofirst", data(9000), 3, {2, 3})
EOF

py=$root/tests/data
python3 "$py/cli/make_mbox.py" "$gen/box.mbox" "$work/expect" 40 3,17 >/dev/null
python3 "$py/cli/make_mbox.py" "$gen/whole.mbox" "$work/expect" 12 >/dev/null
python3 "$py/cli/make_qp_eml.py" "$gen/qp.eml" "$work/expect" >/dev/null
python3 "$py/cli/make_qp_eml.py" "$gen/qp_crlf.eml" "$work/expect" crlf >/dev/null
python3 "$py/cli/make_applesingle.py" "$gen/apple" >/dev/null
python3 "$py/cli/make_eml.py" "$gen/att.eml" "$gen/payload/mid.bin" "$gen/payload/small.bin=a b.bin" \
  "$gen/payload/text.txt=../../escape.txt" >/dev/null
rm -f "$gen"/apple/expect.*
(cd "$gen" && mkdir -p mpack && mpack -s big -m 6000 -o mpack/part payload/big.bin >/dev/null 2>&1)
(cd "$gen" && mkdir -p uuenview && cd uuenview && uuenview -200 -o ../payload/mid.bin >/dev/null 2>&1)
(cd "$gen" && mkdir -p tools && uuencode payload/mid.bin mid.bin >tools/mid.uue &&
  uuencode -m payload/small.bin small.bin >tools/small.b64 &&
  head -c 2000 tools/mid.uue >tools/cut.uue)
(cd "$gen/payload" && binhex text.txt >"$gen/tools/text.hqx" 2>/dev/null) || rm -f "$gen/tools/text.hqx"
for fmt in mime uu xx btoa binhex yenc; do
  mkdir -p "$gen/enc/$fmt"
  for f in small.bin mid.bin text.txt; do
    (cd "$work/home" && HOME=$work/home XDG_CONFIG_HOME=$work/home/.config env -u DISPLAY \
      -u WAYLAND_DISPLAY "$old" --encode=multi --format="$fmt" --console \
      "$gen/payload/$f" "$gen/enc/$fmt/" </dev/null >/dev/null 2>&1)
  done
done
# A mailbox mixing them all, and one file that holds every format.
: >"$in/mixed.mbox"
find "$gen" "$in/data" -type f ! -path '*/expected/*' ! -path '*/payload/*' | LC_ALL=C sort |
  while read -r f; do
    printf 'From sender@example.org Sun Jan  3 07:00:00 2027\n' >>"$in/mixed.mbox"
    case "$f" in
      *.eml | *.01 | *.02 | *.03 | *.mbox) sed 's/^From />From /' "$f" >>"$in/mixed.mbox" ;;
      *) printf 'Subject: %s\n\n' "$(basename "$f")" >>"$in/mixed.mbox"
        sed 's/^From />From /' "$f" >>"$in/mixed.mbox" ;;
    esac
    printf '\n' >>"$in/mixed.mbox"
  done
: >"$in/every_format.txt"
for f in "$gen"/enc/*/mid.bin* "$gen/tools/mid.uue" "$gen/tools/small.b64" "$gen/yenc/single.txt"; do
  [ -f "$f" ] && { cat "$f"; printf '\nsome text between\n\n'; } >>"$in/every_format.txt"
done

# --- runs -------------------------------------------------------------------
# Each case: a name and its inputs. Every file alone, then every folder.
cases=$work/cases
: >"$cases"
find "$in" -type f ! -path '*/payload/*' | LC_ALL=C sort | while read -r f; do
  printf '%s\n' "$f" >>"$cases"
done
find "$in" -mindepth 1 -type d ! -name payload | LC_ALL=C sort | while read -r d; do
  if find "$d" -maxdepth 1 -type f | grep -q .; then printf 'DIR %s\n' "$d" >>"$cases"; fi
done

out=$work/out
res=$work/res
fail=0
n=0
run() {  # BIN MODE INPUT... -> $res/WHICH/N
  local bin=$1 mode=$2 which=$3
  shift 3
  rm -rf "$out" && mkdir -p "$out" "$res/$which"
  local dest=$res/$which/$n
  rm -rf "$dest" && mkdir -p "$dest"
  (cd "$work/home" && HOME=$work/home XDG_CONFIG_HOME=$work/home/.config LANG=C.UTF-8 \
    LC_ALL=C.UTF-8 env -u DISPLAY -u WAYLAND_DISPLAY -u LANGUAGE timeout 120 "$bin" "$mode" "$@" \
    $([ "$mode" = --list ] || echo "$out/") \
    </dev/null >"$dest/stdout" 2>"$dest/stderr")
  echo $? >"$dest/rc"
  mv "$out" "$dest/files"
}
while read -r line; do
  if [ "${line#DIR }" != "$line" ]; then
    d=${line#DIR }
    mapfile -t inputs < <(find "$d" -maxdepth 1 -type f | LC_ALL=C sort)
  else
    inputs=("$line")
  fi
  for mode in /D /D2 /FD2 /ND2 /D1 --list; do
    n=$((n + 1))
    run "$old" "$mode" old "${inputs[@]}"
    run "$new" "$mode" new "${inputs[@]}"
    if ! d=$(diff -r "$res/old/$n" "$res/new/$n" 2>&1); then
      fail=1
      echo "DIFFERENT: $mode ${inputs[*]#"$in/"}"
      printf '%s\n' "$d" | head -40
    fi
    rm -rf "$res/old/$n" "$res/new/$n"
  done
done <"$cases"

if [ "$fail" -ne 0 ]; then
  echo "same_behaviour: the binaries differ" >&2
  exit 1
fi
echo "same_behaviour: $(wc -l <"$cases") cases ($(find "$in" -type f | wc -l) input files), $n runs, no difference"
