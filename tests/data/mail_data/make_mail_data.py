#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the mail of this folder: sections as mailers and encoders write
them, each showing one way real mail differs from what an encoder of ours
would write. tests/decode/real_mail_data_test.cpp decodes each and holds the
bytes expected (the same recipes as below) next to what the usual peer
decoders give.

Needs macutils (binhex), uudeview (uuenview) and Python's email package.
The files are kept, so the tests do not need the tools; run this again only
to remake them.
"""
import base64
import os
import subprocess
import tempfile
from email.message import EmailMessage
from email.policy import SMTP

HERE = os.path.dirname(os.path.abspath(__file__))


# --- the payloads; the test builds the same bytes ---

def hello_text():
    return b"Hello from macutils binhex.\n"


def table_bytes():
    # Every byte value, a long run of the BinHex marker 0x90 and a run of
    # zeros, so that the run-length layer is used.
    return bytes(range(256)) + b"\x90" * 300 + b"\0" * 40 + bytes(range(255, -1, -1))


def spread_bytes(n, mul, add):
    return bytes((i * mul + add) & 0xFF for i in range(n))


def minutes_text():
    return b"".join(b"Minutes, item %d.\r\n" % i for i in range(1, 31))


# --- writers ---

def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def binhex(args, files):
    """macutils binhex of the given files, written into a scratch directory."""
    with tempfile.TemporaryDirectory() as tmp:
        for name, data in files:
            with open(os.path.join(tmp, name), "wb") as f:
                f.write(data)
        return subprocess.run(["binhex"] + args + [n for n, _ in files], cwd=tmp,
                              check=True, capture_output=True).stdout


def message(subject):
    msg = EmailMessage()
    msg["From"] = "sender@example.org"
    msg["To"] = "reader@example.org"
    msg["Subject"] = subject
    return msg


def main():
    # Fault: a blank line after the opening line. Two files in one text, so
    # that the scan goes on after the first.
    write("binhex_blank_line.hqx",
          binhex(["-d"], [("hello.txt", hello_text()), ("table.bin", table_bytes())]))

    # An empty data fork with a resource fork behind it.
    write("binhex_resource_only.hqx",
          binhex(["-r"], [("icon.rsrc", b"resource fork only\n" * 4)]))

    # White space in Base64 lines: trailing blanks and tabs, CR CR LF, a
    # blank inside a line, as gateways leave them.
    msg = message("white space")
    msg.set_content("The attachment went through a gateway.\n")
    msg.add_attachment(spread_bytes(400, 37, 11), maintype="application",
                       subtype="octet-stream", filename="blanks.bin")
    msg.set_boundary("white-space-boundary")
    text = msg.as_bytes(policy=SMTP)
    at = text.index(b"\r\n\r\n", text.index(b'filename="blanks.bin"')) + 4
    head, lines = text[:at], text[at:].split(b"\r\n")
    lines[0] += b"  "           # trailing blanks
    lines[1] += b"\t"           # a trailing tab
    lines[2] += b"\r"           # CR CR LF
    lines[3] = lines[3][:30] + b" " + lines[3][30:]  # a blank inside
    lines[4] += b" \t \r"
    write("base64_white_space.eml", head + b"\r\n".join(lines))

    # Short parts closed by a boundary: one whose data tells nothing ("ABC"
    # is QUJD), one that is empty, then an ordinary one.
    msg = message("short parts")
    msg.set_content("Three attachments.\n")
    msg.add_attachment(b"ABC", maintype="application", subtype="octet-stream",
                       filename="tiny.bin")
    msg.add_attachment(b"", maintype="application", subtype="octet-stream",
                       filename="empty.bin")
    msg.add_attachment(spread_bytes(1000, 101, 7), maintype="application",
                       subtype="octet-stream", filename="ordinary.bin")
    msg.set_boundary("simple-boundary-42")
    write("short_base64_parts.eml", msg.as_bytes(policy=SMTP))

    # Prose that begins with "begin" and a digit, then a UU section.
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "minutes.txt"), "wb") as f:
            f.write(minutes_text())
        uu = subprocess.run(["uuenview", "-u", "minutes.txt"], cwd=tmp, check=True,
                            capture_output=True).stdout
    prose = (b"Hi all,\n\nbegin 2 weeks from now we meet in room 4.\n"
             b"Bring the slides; the minutes follow.\n\n")
    write("begin_in_prose.txt", prose + uu + b"\nRegards.\n")


if __name__ == "__main__":
    main()
