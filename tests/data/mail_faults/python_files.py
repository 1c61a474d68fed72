#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Lists the named parts of each message as Python's email package reads the
file: one line per part, its file name and its decoded bytes in hex. Used by
tests/decode/mail_faults_test.cpp to set our results next to the email
package's."""
import sys
from email import policy
from email.parser import BytesParser

for path in sys.argv[1:]:
    with open(path, "rb") as f:
        msg = BytesParser(policy=policy.default).parse(f)
    for part in msg.walk():
        name = None if part.is_multipart() else part.get_filename()
        if not name:
            continue
        data = part.get_payload(decode=True) or b""
        sys.stdout.write(name.replace("\n", " ") + "\t" + data.hex() + "\n")
