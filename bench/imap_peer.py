#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What users write to save every attachment of a mailbox: imaplib fetches
the messages (BODY.PEEK[], all in one command) and the email package saves
each attachment into OUTDIR under its name.

usage: imap_peer.py HOST PORT CAFILE USER PASSWORD MAILBOX OUTDIR
"""
import email
import email.policy
import imaplib
import os
import ssl
import sys

host, port, cafile, user, password, box, outdir = sys.argv[1:8]
context = ssl.create_default_context(cafile=cafile)
imap = imaplib.IMAP4_SSL(host, int(port), ssl_context=context)
imap.login(user, password)
imap.select(box, readonly=True)
typ, data = imap.uid("FETCH", "1:*", "(BODY.PEEK[])")
saved = 0
for item in data:
    if not isinstance(item, tuple):
        continue
    msg = email.message_from_bytes(item[1], policy=email.policy.default)
    for part in msg.iter_attachments():
        name = os.path.basename(part.get_filename() or "")
        if not name:
            continue
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(part.get_payload(decode=True))
        saved += 1
imap.logout()
print(saved)
