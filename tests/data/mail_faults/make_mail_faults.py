#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the fixtures of this folder, one small mail (or set of mails) per
fault that real mail showed, and beside each in expected/CASE/ the files
its sender attached, as they should come out. Messages are built with
Python's email package (macutils binhex for the BinHex file); the faults it
never writes (a broken boundary line, names of encoded words split inside
a character, message/partial parts numbered in their Subject as mpack
numbers them, bytes of a binary part, a header line wrapped without its
blank, AppleDouble header files) are put in by hand.
Decoded by tests/decode/mail_faults_test.cpp."""
import base64
import binascii
import os
import struct
import subprocess
import tempfile
from email import policy
from email.message import EmailMessage

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def expect(case, name, data):
    folder = os.path.join(HERE, "expected", case)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def spread(n, mul, add):
    return bytes((i * mul + add) & 0xFF for i in range(n))


def message(subject):
    m = EmailMessage(policy=policy.SMTP)
    m["From"] = "sender@example.org"
    m["To"] = "list@example.org"
    m["Subject"] = subject
    return m


def qp_crlf():
    # A patch sent quoted-printable in a message with CR LF line ends, as
    # mail travels: soft breaks, "=20" and "=09" at line ends, "=3D".
    text = ("--- a/src/x.c\n+++ b/src/x.c\n@@ -1,2 +1,2 @@\n-int x = 1;  \n+int x = 2;\t\n"
            " /* " + "a long comment line " * 6 + "*/\n"
            "caf\u00e9\n\nlast line\n")
    m = message("the fix")
    m.set_content("The patch is attached.\n")
    m.add_attachment(text, subtype="x-diff", filename="fix.patch", cte="quoted-printable")
    write("qp_crlf.eml", m.as_bytes())
    expect("qp_crlf", "fix.patch", text)


def base64_parts(data, boundary_inner, closing):
    # A message whose inner multipart closes with `closing` in place of its
    # closing boundary line, as RFC 2046's example names its boundaries.
    b64 = base64.encodebytes(data).decode().replace("\n", "\r\n")
    return ("From: sender@example.org\r\nSubject: the data\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"unique-boundary-1\"\r\n\r\n"
            "--unique-boundary-1\r\nContent-Type: text/plain\r\n\r\nThe data is attached.\r\n\r\n"
            "--unique-boundary-1\r\n"
            "Content-Type: multipart/mixed; boundary=\"" + boundary_inner + "\"\r\n\r\n"
            "--" + boundary_inner + "\r\n"
            "Content-Type: application/octet-stream; name=\"data.bin\"\r\n"
            "Content-Transfer-Encoding: base64\r\n\r\n" + b64 + closing +
            "\r\n--unique-boundary-1--\r\n")


def base64_broken_boundary():
    data = spread(357, 37, 11)
    write("base64_broken_boundary.eml",
          base64_parts(data, "unique-boundary-2", "XXXXXX--unique-boundary-2--\r\n"))
    expect("base64_broken_boundary", "data.bin", data)


def base64_text_inside():
    # A line damaged on the way stands inside the data: more data follows it.
    data = spread(600, 53, 7)
    b64 = base64.encodebytes(data).decode().splitlines()
    b64[3] = b64[3][:30] + "#$%" + b64[3][33:]
    text = base64_parts(data, "unique-boundary-2", "--unique-boundary-2--\r\n")
    good = base64.encodebytes(data).decode().replace("\n", "\r\n")
    text = text.replace(good, "\r\n".join(b64) + "\r\n")
    write("base64_text_inside.eml", text)
    # What stands before the damaged line.
    expect("base64_text_inside", "data.bin.partial", data[:3 * 57])


def encoded_word_names():
    # Names of encoded words: one in a set nobody knows, and GB2312 and
    # Shift_JIS names cut into words inside a character, as mailers that
    # wrap at a byte count write them.
    gb = "\u62a5\u544a\u4e66".encode("gb2312")  # 报告书
    sj = "\u5831\u544a\u66f8".encode("shift_jis")  # 報告書
    names = [
        ("=?utf-8?B?5pel5pys?= =?x-unknown?Q?caf=E9.txt?=", "\u65e5\u672ccaf\ufffd.txt"),
        ("=?gb2312?B?" + base64.b64encode(gb[:3]).decode() + "?= =?gb2312?B?" +
         base64.b64encode(gb[3:]).decode() + "?=.doc", "\u62a5\u544a\u4e66.doc"),
        ("=?shift_jis?Q?" + "".join("=%02X" % b for b in sj[:3]) + "?=\r\n =?shift_jis?Q?" +
         "".join("=%02X" % b for b in sj[3:]) + ".xls?=", "\u5831\u544a\u66f8.xls"),
    ]
    m = message("names")
    m.set_content("Three files.\n")
    for i, (_, want) in enumerate(names):
        m.add_attachment(spread(100 + i, 29, i), maintype="application",
                         subtype="octet-stream", filename="name%d.bin" % i)
    text = m.as_bytes().decode()
    for i, (raw, want) in enumerate(names):
        text = text.replace('filename="name%d.bin"' % i, 'filename="%s"' % raw)
        expect("encoded_word_names", want, spread(100 + i, 29, i))
    write("encoded_word_names.eml", text)


def partial_parts(subject_of):
    # A message with a UU body (uuencode in a mail program), sent as three
    # message/partial parts with the headers mpack writes.
    data = spread(412, 101, 3)
    uu = "".join(binascii.b2a_uu(data[i:i + 45]).decode() for i in range(0, len(data), 45))
    lines = ("begin 644 payload.bin\n" + uu + "`\nend\n").splitlines(True)
    inner = ("Message-ID: <1234.1@example.org>\nMIME-Version: 1.0\nSubject: payload\n"
             "Content-Type: text/plain\n\n")
    pieces = [inner + "".join(lines[:5]), "".join(lines[5:9]), "".join(lines[9:])]
    out = []
    for n, piece in enumerate(pieces, 1):
        out.append("Message-ID: <1234.%d@example.org>\nMIME-Version: 1.0\n"
                   "Subject: %s\nContent-Type: message/partial; number=%d; total=3;\n"
                   "\t id=\"1234.0@example.org\"\n\n%s" % (n + 1, subject_of(n), n, piece))
    return data, out


def mpack_numbered_parts():
    data, parts = partial_parts(lambda n: "payload (%02d/03)" % n)
    for n, text in enumerate(parts, 1):
        write("mpack_numbered.%02d" % n, text)
    expect("mpack_numbered", "payload.bin", data)
    data, parts = partial_parts(lambda n: "payload")
    for n, text in enumerate(parts, 1):
        write("partial_plain.%02d" % n, text)
    expect("partial_plain", "payload.bin", data)


def unencoded_parts():
    # Attachments sent as they are, beside the message's own text: a text
    # file (7bit), a patch with UTF-8 in it (8bit), a card sent inline with
    # a name, a text marked as an attachment without one, and a binary part
    # whose bytes hold line ends of every kind (put in by hand: the email
    # package writes every line end as CR LF).
    m = message("files as they are")
    m.set_content("Four files.\n")
    notes = "line 1\nline 2\n\nline 4, after a blank line\n"
    patch = "--- a/x\n+++ b/x\n@@ -1 +1 @@\n-caf\u00e9\n+Caf\u00e9 cr\u00e8me\n"
    card = "BEGIN:VCARD\nVERSION:3.0\nFN:A. Sender\nEND:VCARD\n"
    m.add_attachment(notes, filename="notes.txt", cte="7bit")
    m.add_attachment(patch, subtype="x-diff", filename="fix.patch", cte="8bit")
    m.add_attachment(card, subtype="vcard", filename="card.vcf", cte="7bit", disposition="inline")
    m.add_attachment("no name\n", cte="7bit")
    m.add_attachment(b"BINARY", maintype="application", subtype="octet-stream",
                     filename="lines.bin", cte="binary")
    m.set_boundary("parts-1")
    data = b"\x00one\r\ntwo\rthree\nfour\r\r\n\xff"
    write("unencoded_parts.eml", m.as_bytes().replace(b"BINARY", data))
    expect("unencoded_parts", "notes.txt", notes)
    expect("unencoded_parts", "fix.patch", patch)
    expect("unencoded_parts", "card.vcf", card)
    expect("unencoded_parts", "attachment.txt", "no name\n")
    expect("unencoded_parts", "lines.bin", data)


def unencoded_only():
    # A message whose one attachment has no Content-Transfer-Encoding at
    # all, as most mailers send a .txt file: once "Unable to find file header
    # info". The same message cut off inside its attachment, its closing
    # boundary never come, keeps what arrived as .partial (the line end
    # before the cut stays out, as one before a boundary would).
    m = message("a text file")
    m.set_content("See the file.\n")
    m.add_attachment("To do:\n- one\n- two\n", filename="todo.txt", cte="7bit")
    m.set_boundary("only-1")
    text = m.as_bytes().replace(b"Content-Transfer-Encoding: 7bit\r\nContent-Disposition",
                                b"Content-Disposition")
    write("unencoded_only.eml", text)
    expect("unencoded_only", "todo.txt", "To do:\n- one\n- two\n")
    cut = text[:text.index(b"- two")]
    write("unencoded_cut_off.eml", cut)
    expect("unencoded_cut_off", "todo.txt.partial", "To do:\n- one")


def multipart_with_encoding():
    # A multipart whose own header says quoted-printable, as spam and some
    # gateways write it, with a preamble and an epilogue around its parts.
    m = message("invoice")
    m.set_content("Your invoice is attached.\n")
    m.add_attachment(spread(300, 41, 5), maintype="application", subtype="pdf",
                     filename="invoice.pdf")
    m.set_boundary("qp-outer")
    m.preamble = "This is a multi-part message in MIME format."
    m.epilogue = "End of the message."
    text = m.as_bytes().replace(b'boundary="qp-outer"\r\n',
                                b'boundary="qp-outer"\r\nContent-Transfer-Encoding: quoted-printable\r\n')
    write("multipart_with_encoding.eml", text)
    expect("multipart_with_encoding", "invoice.pdf", spread(300, 41, 5))


def unindented_header():
    # A Content-Type field wrapped without the blank that marks its second
    # line as a continuation, as some Mac mailers' gateways leave it.
    m = message("archive")
    m.set_content("The archive.\n")
    m.add_attachment(spread(200, 67, 1), maintype="application", subtype="zip",
                     filename="a.zip")
    m.set_boundary("wrap-1")
    text = m.as_bytes()
    part = text.index(b"Content-Type: application/zip")
    end = text.index(b"\r\n\r\n", part)
    header = (b'Content-Type: application/zip; x-unix-mode=0600;\r\nname="a.zip"\r\n'
              b"Content-Transfer-Encoding: base64")
    write("unindented_header.eml", text[:part] + header + text[end:])
    expect("unindented_header", "a.zip", spread(200, 67, 1))


def binhex_eudora():
    # A BinHex attachment as Eudora for Windows sends it: the file's name in
    # the BinHex header in Latin-1, which a Mac would read as Mac OS Roman,
    # and the MIME part naming the file too.
    latin1 = "HasenundFr\u00f6sche.txt".encode("latin-1")
    data = "Hasen und Fr\u00f6sche, eine Fabel.\r\n".encode("latin-1") * 3
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(os.fsencode(tmp), latin1), "wb") as f:
            f.write(data)
        hqx = subprocess.run([b"binhex", b"-d", latin1], cwd=tmp, check=True,
                             capture_output=True).stdout
    hqx = hqx.replace(b"(This file must be converted; you knew that already.)",
                      b"(This file must be converted with BinHex 4.0)")
    text = ("From: sender@example.org\r\nSubject: Fabel\r\nMIME-Version: 1.0\r\n"
            'Content-Type: multipart/mixed; boundary="=====================_1=="\r\n\r\n'
            "--=====================_1==\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\n"
            "\r\nDie Fabel.\r\n\r\n--=====================_1==\r\n"
            "Content-Type: application/mac-binhex40; name*=iso-8859-1''HasenundFr%F6sche.txt\r\n"
            "Content-Disposition: attachment; filename*=iso-8859-1''HasenundFr%F6sche.txt\r\n\r\n")
    write("binhex_eudora.eml", text.encode() + hqx.replace(b"\n", b"\r\n") +
          b"\r\n--=====================_1==--\r\n")
    expect("binhex_eudora", "HasenundFr\u00f6sche.txt", data)


def apple_header(name):
    # An AppleDouble header file: Finder info, and a small resource fork.
    finder = b"TEXTttxt" + bytes(24)
    fork = b"resource fork of " + name.encode()
    entries = [(9, finder), (2, fork)]
    offset = 26 + 12 * len(entries)
    head = struct.pack(">II16sH", 0x00051607, 0x00020000, bytes(16), len(entries))
    body = b""
    for kind, data in entries:
        head += struct.pack(">III", kind, offset + len(body), len(data))
        body += data
    return head + body


def apple_double():
    # Three files as Apple Mail sends them (multipart/appledouble: the
    # header file, then the data fork, sent 7bit or 8bit): the header names
    # the same file; a different one; none.
    forks = [("report.txt", "report.txt", "7bit", "Report.\n"),
             ("Old Name", "photo list.txt", "8bit", "Fotos: M\u00fcnchen\n"),
             (None, "list.txt", "7bit", "a\nb\n")]
    text = ("From: sender@example.org\r\nSubject: Mac files\r\nMIME-Version: 1.0\r\n"
            'Content-Type: multipart/mixed; boundary="Apple-Mail-1"\r\n\r\n'
            "--Apple-Mail-1\r\nContent-Type: text/plain\r\n\r\nThree files.\r\n")
    for i, (header, name, cte, data) in enumerate(forks):
        inner = "Apple-Mail-%d" % (i + 2)
        named = '; name="%s"' % header if header else ""
        text += ("--Apple-Mail-1\r\nContent-Type: multipart/appledouble;\r\n"
                 "\tboundary=" + inner + "\r\nContent-Disposition: attachment\r\n\r\n\r\n"
                 "--" + inner + "\r\nContent-Transfer-Encoding: base64\r\n"
                 "Content-Type: application/applefile" + named + "\r\n\r\n" +
                 base64.encodebytes(apple_header(name)).decode().replace("\n", "\r\n") +
                 "--" + inner + "\r\nContent-Transfer-Encoding: " + cte + "\r\n"
                 "Content-Type: text/plain;\r\n\tx-unix-mode=0644;\r\n\tname=\"" + name + "\"\r\n"
                 "Content-Disposition: attachment;\r\n\tfilename=\"" + name + "\"\r\n\r\n" +
                 data.replace("\n", "\r\n") + "\r\n--" + inner + "--\r\n\r\n")
        expect("apple_double", name, data)
        expect("apple_double", "._" + name, apple_header(name))
    write("apple_double.eml", text + "--Apple-Mail-1--\r\n")


qp_crlf()
unencoded_parts()
unencoded_only()
multipart_with_encoding()
unindented_header()
binhex_eudora()
apple_double()
base64_broken_boundary()
base64_text_inside()
encoded_word_names()
mpack_numbered_parts()
