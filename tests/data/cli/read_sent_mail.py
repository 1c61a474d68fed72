#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Reads a message as a mail transport got it and prints what a reader sees:
# the addressing (a subject in encoded words decoded), whether any line
# ends in CR LF, and each attachment's name and bytes as hex.
import email
import email.header
import email.policy
import sys

raw = open(sys.argv[1], "rb").read()
msg = email.message_from_bytes(raw, policy=email.policy.default)
print("CRLF:", "yes" if b"\r\n" in raw else "no")
for field in ("From", "To", "Cc", "Subject"):
    print(f"{field}: {msg.get(field, '')}")
print("multipart:", msg.is_multipart())
for part in msg.iter_attachments():
    data = part.get_payload(decode=True) or b""
    print(f"attachment: {part.get_filename()} {data.hex()}")
