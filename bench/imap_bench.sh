#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Decoding a mailbox on an IMAP server: MESSAGES messages (default 10000),
# each with a small Base64 attachment, on a Dovecot started on loopback
# ports (tests/data/imap/imap_server.py). korv32 reading the mailbox is timed
# against a Python imaplib + email script saving the same attachments
# (bench/imap_peer.py; korv32 should be at least 5 times faster) and against
# korv32 decoding the same messages from a local mbox (it should take at
# most 1.5 times as long). Paired rounds (bench/paired.py).
#
#   bench/imap_bench.sh [MESSAGES] [ROUNDS]
#
# KORV_BUILD names an optimised build directory (default build/release).
# Needs dovecot (dovecot-imapd), openssl and python3; run as root or as a
# user Dovecot may run as.
set -euo pipefail
cd "$(dirname "$0")/.."

messages=${1:-10000}
rounds=${2:-5}
build=${KORV_BUILD:-build/release}
[ -x "$build/korv32" ] || { echo "imap_bench: no korv32 in $build" >&2; exit 1; }
command -v dovecot >/dev/null || [ -x /usr/sbin/dovecot ] ||
  { echo "imap_bench: dovecot is not installed (dovecot-imapd)" >&2; exit 1; }
export PATH=$PATH:/usr/sbin
korv32=$(realpath "$build/korv32")
server_py=$(realpath tests/data/imap/imap_server.py)
paired=$(realpath bench/paired.py)
peer=$(realpath bench/imap_peer.py)

work=$(mktemp -d "${TMPDIR:-/tmp}/korvimap.XXXXXX")
chmod 755 "$work"
cleanup() {
  python3 "$server_py" stop "$work/server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

read -r imap_port imaps_port < <(python3 "$server_py" start "$work/server")
# The messages, once as an mbox and once in the server's mailbox.
python3 - "$messages" "$imap_port" <<'PY'
import imaplib, mailbox, random, sys
from email.message import EmailMessage
from email.policy import SMTP
count, port = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(1)
box = mailbox.mbox("mail.mbox", create=True)
imap = imaplib.IMAP4("127.0.0.1", port)
imap.login("reader", "secret")
for i in range(count):
    msg = EmailMessage()
    msg["From"] = "poster@example.org"
    msg["Subject"] = f"report {i}"
    msg.set_content(f"Message {i}.\n")
    msg.add_attachment(rng.randbytes(rng.randint(2000, 12000)), maintype="application",
                       subtype="octet-stream", filename=f"file{i:05d}.bin")
    box.add(msg)
    imap.append("INBOX", None, None, msg.as_bytes(policy=SMTP))
box.flush()
imap.logout()
PY
mbox_bytes=$(stat -c %s mail.mbox)
echo "imap_bench: $messages messages, $mbox_bytes bytes as an mbox" >&2

url="imaps://reader@127.0.0.1:$imaps_port/INBOX"
export XDG_STATE_HOME=$work/state
korv_imap="'$korv32' --console /D --all --quiet --ca-file '$work/server/ca.pem' --password-command 'echo secret' '$url' out/"
korv_mbox="'$korv32' --console /D --quiet mail.mbox out/"
python_imap="python3 '$peer' 127.0.0.1 $imaps_port '$work/server/ca.pem' reader secret INBOX out"
prepare="rm -rf out && mkdir out"

# Every way saves the same files.
for cmd in "$korv_imap" "$korv_mbox" "$python_imap"; do
  eval "$prepare"
  sh -c "$cmd" >/dev/null
  n=$(find out -type f | wc -l)
  [ "$n" = "$messages" ] || { echo "imap_bench: $n files instead of $messages from: $cmd" >&2; exit 1; }
done

python3 "$paired" --runs "$rounds" --prepare "$prepare" \
  korv32_imap "$korv_imap" \
  korv32_mbox "$korv_mbox" \
  python_imaplib "$python_imap"
