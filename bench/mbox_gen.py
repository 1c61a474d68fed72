# SPDX-License-Identifier: MIT
"""Writes an mbox of about MEGABYTES MB with Python's mailbox module: each
message carries a 1 MB Base64 attachment and a quoted-printable text file.
Prints the message count and the SHA-256 of every attachment's bytes, taken
in the order of their names sorted (as `sort` sorts them in the C locale).
The names sort in the order they are made, so the hash is taken as the
messages are written and no attachment is kept: the run's memory stays flat
whatever the size.

usage: mbox_gen.py OUT.mbox MEGABYTES
"""
import hashlib
import mailbox
import random
import sys
from email.message import EmailMessage

out, megabytes = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
box = mailbox.mbox(out, create=True)
box.lock()
h = hashlib.sha256()
count = 0
# Base64 makes 1 MB into about 1.37 MB of text.
while count * 1.37 < megabytes:
    msg = EmailMessage()
    msg["From"] = "poster@example.org"
    msg["Subject"] = f"batch {count}"
    msg.set_content(f"Message {count}.\n")
    data = rng.randbytes(1 << 20)
    text = "".join(f"row {j}: {'=' * (j % 7)} value {rng.random()}\n" for j in range(200))
    # m000000.bin, m000000.txt, m000001.bin, ...: the sorted order.
    h.update(data)
    h.update(text.encode())
    msg.add_attachment(data, maintype="application", subtype="octet-stream",
                       filename=f"m{count:06d}.bin")
    msg.add_attachment(text, subtype="plain", cte="quoted-printable",
                       filename=f"m{count:06d}.txt")
    box.add(msg)
    count += 1
box.flush()
box.unlock()
print(count, h.hexdigest())
