# SPDX-License-Identifier: MIT
# AppleSingle fixtures made by hand with struct, and mails carrying them made
# with Python's email package. Writes into the directory argv[1]:
#   in/*.eml, in/*.as  the inputs
#   expect.data, expect.double, expect.plain  what their forks hold
import email.encoders
import email.mime.application
import email.mime.multipart
import email.mime.text
import os
import struct
import sys


def apple(entries, magic=0x00051600):
    """entries: (id, bytes) in file order, packed after the table."""
    at = 26 + 12 * len(entries)
    table = body = b""
    for entry_id, data in entries:
        table += struct.pack(">III", entry_id, at + len(body), len(data))
        body += data
    return struct.pack(">II16sH", magic, 0x00020000, bytes(16), len(entries)) + table + body


data = bytes(range(256)) * 40 + b"end"
rsrc = b"\x00\x00\x01\x00" + bytes(range(200))
finfo = b"TEXTttxt" + bytes(24)
dates = struct.pack(">iiii", 0, 0, 0, 0)
# "Résumé 1.txt" as a Mac names it, in Mac Roman.
name = "R\u00e9sum\u00e9 1.txt".encode("mac_roman")
full = [(3, name), (9, finfo), (8, dates), (1, data), (2, rsrc)]
good = apple(full)
double = apple([e for e in full if e[0] != 1], magic=0x00051607)
plain = apple([(1, b"just the data\n")])
# Its resource fork said to run past the end of the file.
bad = bytearray(apple([(1, b"data fork"), (2, b"resource")]))
struct.pack_into(">I", bad, 26 + 12 + 8, 4096)
bad = bytes(bad)


def mail(path, payload, encode):
    m = email.mime.multipart.MIMEMultipart()
    m["From"] = "mac@example.org"
    m["Subject"] = "the file"
    m.attach(email.mime.text.MIMEText("Here it is.\n"))
    part = email.mime.application.MIMEApplication(payload, "applesingle", encode, name="report.as")
    part.add_header("Content-Disposition", "attachment", filename="report.as")
    m.attach(part)
    with open(path, "wb") as f:
        f.write(m.as_bytes())


out = sys.argv[1]
os.makedirs(out + "/in", exist_ok=True)
mail(out + "/in/base64.eml", good, email.encoders.encode_base64)
mail(out + "/in/plain.eml", plain, email.encoders.encode_base64)
mail(out + "/in/bad.eml", bad, email.encoders.encode_base64)
for file_name, content in (("good.as", good), ("plain.as", plain), ("bad.as", bad),
                           ("expect.data", data), ("expect.double", double),
                           ("expect.plain", b"just the data\n"), ("expect.bad", bad)):
    with open(out + ("/in/" if file_name.endswith(".as") else "/") + file_name, "wb") as f:
        f.write(content)
