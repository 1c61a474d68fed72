#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a MIME message with Base64 attachments for the command-line tests.

usage: make_eml.py OUT.eml FILE[=NAME]...
NAME, when given, is put into the filename parameters instead of FILE's own name.
"""
import os
import sys
from email.message import EmailMessage
from email.policy import SMTP


def main():
    msg = EmailMessage()
    msg["From"] = "sender@example.org"
    msg["To"] = "reader@example.org"
    msg["Subject"] = "attachments"
    msg.set_content("See the attached files.\n")
    for arg in sys.argv[2:]:
        path, _, name = arg.partition("=")
        with open(path, "rb") as f:
            data = f.read()
        msg.add_attachment(data, maintype="application", subtype="octet-stream",
                           filename=name or os.path.basename(path))
    with open(sys.argv[1], "wb") as f:
        f.write(msg.as_bytes(policy=SMTP))


if __name__ == "__main__":
    main()
