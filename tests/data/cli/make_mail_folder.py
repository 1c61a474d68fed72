# SPDX-License-Identifier: MIT
"""Writes one mail folder twice: as a maildir (DIR/Maildir, the messages in
cur/ and the last two, not yet read, in new/, named by delivery time) and as
one mbox (DIR/inbox.mbox, by Python's mailbox module), with every attachment
as Python's email package reads it back in DIR/expect/NAME.

Twenty messages made by the email package: most are plain text (every
fourth with an HTML alternative), three carry Base64 attachments (one of
them two). With "cut", message 11 also carries one, cut off a full line
into its data as a download cut short leaves it: it is not expected.

usage: make_mail_folder.py DIR [cut]
"""
import email.message
import mailbox
import os
import random
import sys

random.seed(25)
root = sys.argv[1]
cut = len(sys.argv) > 2 and sys.argv[2] == "cut"
messages, expect = [], {}


def attach(m, name, maintype, subtype):
    data = bytes(random.randrange(256) for _ in range(random.randrange(3000, 9000)))
    m.add_attachment(data, maintype=maintype, subtype=subtype, filename=name)
    expect[name] = data


for i in range(20):
    m = email.message.EmailMessage()
    m["From"] = "sender%d@example.org" % i
    m["To"] = "me@example.org"
    m["Subject"] = "message %d" % i
    m["Message-ID"] = "<m%d@example.org>" % i
    m.set_content("Hello,\nthis is message %d.\nFrom here on, plain text.\n" % i)
    if i % 4 == 1:
        m.add_alternative("<p>message %d</p>" % i, subtype="html")
    if i == 3:
        attach(m, "report.pdf", "application", "pdf")
    if i == 8:
        attach(m, "photo.jpg", "image", "jpeg")
        attach(m, "data.zip", "application", "zip")
    if i == 15:
        attach(m, "table.ods", "application", "vnd.oasis.opendocument.spreadsheet")
    if i == 11 and cut:
        attach(m, "cut.bin", "application", "octet-stream")
    messages.append(m)

for m in messages:
    for part in m.iter_attachments():
        assert part.get_payload(decode=True) == expect[part.get_filename()]
messages = [m.as_bytes() for m in messages]
if cut:
    text = messages[11]
    at = text.index(b"\n\n", text.index(b'filename="cut.bin"')) + 2
    messages[11] = text[:at + 77 * 20]
    del expect["cut.bin"]

os.makedirs(os.path.join(root, "expect"))
for name, data in expect.items():
    with open(os.path.join(root, "expect", name), "wb") as f:
        f.write(data)
box = mailbox.mbox(os.path.join(root, "inbox.mbox"))
for m in messages:
    box.add(m)
box.close()
for sub in ("cur", "new", "tmp"):
    os.makedirs(os.path.join(root, "Maildir", sub))
for i, m in enumerate(messages):
    where = "new" if i >= 18 else "cur"
    name = "%d.M%dP100Q%d.host" % (1700000000 + i, 1000 + i, i) + (":2,S" if where == "cur" else "")
    with open(os.path.join(root, "Maildir", where, name), "wb") as f:
        f.write(m)
