# SPDX-License-Identifier: MIT
"""Writes an mbox of COUNT messages with Python's mailbox module, their
attachments made by the email package (Base64, quoted-printable, some
without attachments, some with a UU body), and beside it every attachment as
Python decodes it (EXPECT_DIR/NAME). The messages numbered in CUT (a comma
list) lose their closing boundary line and what follows it, as a message cut
short in transit does.

usage: make_mbox.py OUT.mbox EXPECT_DIR COUNT [CUT]
"""
import binascii
import email
import email.policy
import mailbox
import os
import random
import sys
from email.message import EmailMessage

out, expect_dir, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
cut = {int(n) for n in sys.argv[4].split(",")} if len(sys.argv) > 4 else set()
rng = random.Random(14)
os.makedirs(expect_dir, exist_ok=True)
if os.path.exists(out):
    os.remove(out)
box = mailbox.mbox(out)
box.lock()
expected = {}
for i in range(count):
    msg = EmailMessage()
    msg["From"] = f"sender{i % 17}@example.org"
    msg["To"] = "list@example.org"
    msg["Subject"] = f"message {i}"
    kind = i % 5
    text = f"Hello {i}.\nFrom here on the text goes on.\n-- \nsig\n"
    if kind == 4:
        # A UU section in the body, no MIME parts at all.
        data = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 300)))
        name = f"uu-{i}.bin"
        lines = [binascii.b2a_uu(data[k:k + 45]).decode() for k in range(0, len(data), 45)]
        msg.set_content(text + f"begin 644 {name}\n" + "".join(lines) + "`\nend\n")
        expected[name] = data
    else:
        msg.set_content(text)
        for k in range(kind):
            if k == 1:
                name = f"notes-{i}.txt"
                body = "".join(f"line {j} = {'x' * rng.randrange(0, 90)}  \n" for j in range(5))
                body += "From the start of a line\n"
                msg.add_attachment(body, subtype="plain", cte="quoted-printable", filename=name)
            else:
                name = f"file-{i}-{k}.bin"
                data = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 3000)))
                msg.add_attachment(data, maintype="application", subtype="octet-stream",
                                   filename=name)
            expected[name] = None
    if i in cut and msg.is_multipart():
        raw = msg.as_bytes()
        box.add(raw[:raw.rindex(b"--" + msg.get_boundary().encode() + b"--")])
    else:
        box.add(msg)
box.flush()
box.unlock()

# What Python reads back from the mailbox.
for message in mailbox.mbox(out, factory=lambda f: email.message_from_binary_file(f)):
    for part in message.walk():
        name = part.get_filename()
        if name and name in expected:
            expected[name] = part.get_payload(decode=True)
for name, data in expected.items():
    with open(os.path.join(expect_dir, name), "wb") as f:
        f.write(data)
