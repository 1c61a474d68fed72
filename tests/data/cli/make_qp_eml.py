# SPDX-License-Identifier: MIT
"""Writes a message with quoted-printable and x-uuencode attachments (one of
them an empty file), made by
Python's email package, and beside it what Python decodes from each named
part (EXPECT_DIR/NAME).

usage: make_qp_eml.py OUT.eml EXPECT_DIR [crlf]
"""
import binascii
import email
import email.policy
import os
import sys
from email.message import EmailMessage

out, expect_dir = sys.argv[1], sys.argv[2]
policy = email.policy.SMTP if len(sys.argv) > 3 else email.policy.default

patch = "".join(
    [
        "--- a/src/main.c\n",
        "+++ b/src/main.c\n",
        "@@ -1,4 +1,4 @@\n",
        "-int x = 1;   \n",
        "+int x = 2;\t\n",
        "--\n",
        "-- \n",
        "a line with = signs == and =3D and a very long tail " + "x" * 120 + "\n",
        "caf\u00e9 na\u00efve \u00fcber\n",
        "\n",
        "\n",
    ]
)
html = "<html><body>\n<p style=\"color:red\">=Hello=</p>\n" + "<b>long</b> " * 30 + "\n</body></html>\n"

msg = EmailMessage(policy=policy)
msg["Subject"] = "patch and page"
msg["From"] = "a@example.org"
msg["To"] = "b@example.org"
msg.set_content("The body text, never written.\n=3D and -- lines\n", cte="quoted-printable")
msg.add_attachment(patch, subtype="x-diff", cte="quoted-printable", filename="fix.diff")
msg.add_attachment(html, subtype="html", cte="quoted-printable", filename="page.html")
msg.add_attachment(b"\x00\x01binary\xff\xfe" * 40, maintype="application",
                   subtype="octet-stream", cte="quoted-printable", filename="blob.bin")
uu = binascii.b2a_uu(b"uu data in a part\n").decode()
uu_part = EmailMessage(policy=policy)
uu_part.set_payload("begin 644 ignored.txt\n" + uu + "`\nend\n")
uu_part["Content-Type"] = 'application/octet-stream; name="notes.txt"'
uu_part["Content-Transfer-Encoding"] = "x-uuencode"
uu_part["Content-Disposition"] = 'attachment; filename="notes.txt"'
msg.attach(uu_part)
# GMime encodes an empty file as a begin line and an end line, nothing between.
empty = EmailMessage(policy=policy)
empty.set_payload("begin 0644 empty.txt\nend\n")
empty["Content-Type"] = 'application/octet-stream; name="empty.txt"'
empty["Content-Transfer-Encoding"] = "x-uuencode"
empty["Content-Disposition"] = 'attachment; filename="empty.txt"'
msg.attach(empty)
bare = EmailMessage(policy=policy)
bare.set_payload(uu + "`\n")
bare["Content-Type"] = 'application/octet-stream; name="bare.txt"'
bare["Content-Transfer-Encoding"] = "x-uue"
msg.attach(bare)

data = msg.as_bytes(policy=policy)
with open(out, "wb") as f:
    f.write(data)

os.makedirs(expect_dir, exist_ok=True)
# Read back from the file, as a mail reader reads a saved message: a hard
# line break of quoted-printable text is LF whatever the message's line ends.
with open(out, "rb") as f:
    parsed = email.message_from_binary_file(f, policy=email.policy.compat32)
for part in parsed.walk():
    name = part.get_filename()
    if not name:
        continue
    cte = part.get("Content-Transfer-Encoding", "").lower()
    if cte in ("x-uuencode", "x-uue"):
        body = part.get_payload(decode=False)
        lines = [l for l in body.splitlines() if l and not l.startswith(("begin", "end", "`"))]
        payload = b"".join(binascii.a2b_uu(l) for l in lines)
    else:
        payload = part.get_payload(decode=True)
    with open(os.path.join(expect_dir, name), "wb") as f:
        f.write(payload)
