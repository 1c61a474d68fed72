#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Lists the Base64 parts of a message as Python's email package reads them:
one line per part, its file name ("-" when it has none) and its decoded
bytes in hex. Used by tests/decode/real_mail_test.cpp to set our results
next to the email package's."""
import sys
from email import policy
from email.parser import BytesParser

with open(sys.argv[1], "rb") as f:
    msg = BytesParser(policy=policy.default).parse(f)
for part in msg.walk():
    if part.is_multipart() or part.get("Content-Transfer-Encoding", "").lower() != "base64":
        continue
    name = part.get_filename() or "-"
    sys.stdout.write(name.replace("\n", " ") + "\t" + part.get_payload(decode=True).hex() + "\n")
