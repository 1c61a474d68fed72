# SPDX-License-Identifier: MIT
# TNEF (winmail.dat) fixtures written by the published layout with struct,
# and mails carrying them made with Python's email package. Writes into the
# directory argv[1]:
#   in/CASE.dat   each TNEF file on its own
#   in/CASE.eml   a mail carrying it (Base64 unless the case says otherwise)
#   expect/CASE/  the files the attachments unpack to, under their names
#   body/CASE/    the HTML or RTF body written with it, when there is one
# The modification time of every attachment is 2024-05-06 07:08:09 UTC.
import binascii
import calendar
import email.encoders
import email.mime.application
import email.mime.multipart
import email.mime.text
import os
import shutil
import struct
import sys
import zlib

MESSAGE, ATTACHMENT = 1, 2
STRING8, UNICODE, BINARY, OBJECT, LONG, SYSTIME = 0x1E, 0x1F, 0x102, 0x0D, 0x03, 0x40
IID_MESSAGE = bytes.fromhex("0703020000000000c000000000000046")
MTIME = calendar.timegm((2024, 5, 6, 7, 8, 9))


def attr(level, ident, data, checksum=None):
    if checksum is None:
        checksum = sum(data) & 0xFFFF
    return struct.pack("<BII", level, ident, len(data)) + data + struct.pack("<H", checksum)


def stream(*attrs):
    return struct.pack("<IH", 0x223E9F78, 0x4B52) + b"".join(attrs)


def pad(data):
    return data + bytes(-len(data) % 4)


def prop(ptype, pid, value):
    tag = struct.pack("<HH", ptype, pid)
    if ptype == LONG:
        return tag + struct.pack("<I", value)
    if ptype == SYSTIME:
        return tag + struct.pack("<Q", (value + 11644473600) * 10000000)
    if ptype == STRING8:
        value = value.encode("cp1252") + b"\0"
    elif ptype == UNICODE:
        value = value.encode("utf-16-le") + b"\0\0"
    if ptype == OBJECT:
        return tag + struct.pack("<II", 1, 16 + len(value)) + pad(IID_MESSAGE + value)
    return tag + struct.pack("<II", 1, len(value)) + pad(value)


def props(*items):
    return struct.pack("<I", len(items)) + b"".join(items)


def date(t):
    tm = __import__("time").gmtime(t)
    return struct.pack("<7H", tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min,
                       tm.tm_sec, (tm.tm_wday + 1) % 7)


def head(subject="Files", *more):
    return [attr(MESSAGE, 0x00089006, struct.pack("<I", 0x00010000)),
            attr(MESSAGE, 0x00069007, struct.pack("<II", 1252, 0)),
            attr(MESSAGE, 0x00078008, b"IPM.Microsoft Mail.Note\0"),
            attr(MESSAGE, 0x00018004, subject.encode("cp1252") + b"\0")] + list(more)


def rend():
    return attr(ATTACHMENT, 0x00069002, struct.pack("<HIHHI", 1, 0xFFFFFFFF, 0, 0, 0))


def attachment(title, data, long_name=None, unicode_name=False, checksum=None, tag=None):
    """The attributes Outlook writes for a file attached by value."""
    listed = [prop(LONG, 0x3705, 1), prop(STRING8, 0x3704, title)]
    if tag:
        listed.append(prop(STRING8, 0x370E, tag))
    if long_name:
        listed.append(prop(UNICODE if unicode_name else STRING8, 0x3707, long_name))
    listed.append(prop(SYSTIME, 0x3008, MTIME))
    return [rend(), attr(ATTACHMENT, 0x00018010, title.encode("cp1252") + b"\0"),
            attr(ATTACHMENT, 0x00038013, date(MTIME)),
            attr(ATTACHMENT, 0x0006800F, data, checksum),
            attr(ATTACHMENT, 0x00069005, props(*listed))]


def embedded(display, inner):
    return [rend(), attr(ATTACHMENT, 0x00018010, b"\0"),
            attr(ATTACHMENT, 0x00069005,
                 props(prop(LONG, 0x3705, 5), prop(STRING8, 0x3001, display),
                       prop(OBJECT, 0x3701, inner)))]


PREAMBLE = (b"{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss "
            b"\\fmodern \\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier"
            b"{\\colortbl\\red0\\green0\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx")


def compress_rtf(raw):
    """Compressed RTF: the longest match in the window, else a literal."""
    hist = PREAMBLE + raw
    out, tokens, control, bit, i = bytearray(), bytearray(), 0, 0, 0
    while True:
        if bit == 8:
            out += bytes([control]) + tokens
            tokens, control, bit = bytearray(), 0, 0
        p = len(PREAMBLE) + i
        if i == len(raw):
            control |= 1 << bit
            tokens += struct.pack(">H", (p % 4096) << 4)  # the end: a reference to here
            out += bytes([control]) + tokens
            break
        best_len, best_at = 0, 0
        for start in range(max(0, p - 4095), p):
            n = 0
            while n < 17 and i + n < len(raw) and hist[start + n] == raw[i + n]:
                n += 1
            if n > best_len:
                best_len, best_at = n, start
        if best_len >= 2:
            control |= 1 << bit
            tokens += struct.pack(">H", ((best_at % 4096) << 4) | (best_len - 2))
            i += best_len
        else:
            tokens.append(raw[i])
            i += 1
        bit += 1
    crc = ~zlib.crc32(bytes(out), 0xFFFFFFFF) & 0xFFFFFFFF
    return struct.pack("<IIII", len(out) + 12, len(raw), 0x75465A4C, crc) + bytes(out)


def mail(path, payload, name="winmail.dat", encode=email.encoders.encode_base64,
         subtype="ms-tnef"):
    m = email.mime.multipart.MIMEMultipart()
    m["From"] = "outlook@example.org"
    m["Subject"] = "files"
    m.attach(email.mime.text.MIMEText("See the attachments.\n"))
    part = email.mime.application.MIMEApplication(payload, subtype, encode, name=name)
    part.add_header("Content-Disposition", "attachment", filename=name)
    m.attach(part)
    with open(path, "wb") as f:
        f.write(m.as_bytes())


out = sys.argv[1]
for sub in ("in", "expect", "body"):
    shutil.rmtree(os.path.join(out, sub), ignore_errors=True)
    os.makedirs(os.path.join(out, sub))

report = bytes(range(256)) * 30 + b"report end"
notes = b"first line\r\nsecond line\r\n"
image = bytes((i * 7) & 0xFF for i in range(5000))
agenda = b"1. minutes\n2. budget\n"
html = b"<html><body><p>Hello <b>there</b></p></body></html>\n"
rtf = (b"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
       b"\\pard\\plain\\f0\\fs20 Hello \\b there\\b0 , hello again.\\par }")
long_name = "Quarterly report for the board, second draft.pdf"
unicode_name = "\u00dcberweisung M\u00e4rz \u2013 \u65e5\u672c.xlsx"

cases = {}
cases["one"] = (stream(*head(), *attachment("QUARTE~1.PDF", report, long_name)),
                {long_name: report})
cases["several"] = (stream(*head(), *attachment("NOTES.TXT", notes, "notes.txt"),
                           *attachment("IMAGE.BIN", image, "image.bin"),
                           *attachment("REPORT.PDF", report)),
                    {"notes.txt": notes, "image.bin": image, "REPORT.PDF": report})
cases["none"] = (stream(*head("No files", attr(MESSAGE, 0x0002800C, b"Just text.\0"))), {})
inner = stream(*head("Meeting notes"), *attachment("AGENDA.TXT", agenda, "agenda.txt"))
cases["embedded"] = (stream(*head(), *embedded("Meeting notes", inner),
                            *attachment("NOTES.TXT", notes, "notes.txt")),
                     {"agenda.txt": agenda, "notes.txt": notes})
forwarded = email.mime.multipart.MIMEMultipart()
forwarded["Subject"] = "forwarded"
forwarded.attach(email.mime.text.MIMEText("Inside.\n"))
inner_part = email.mime.application.MIMEApplication(image[:900], "octet-stream",
                                                    name="inner.bin")
inner_part.add_header("Content-Disposition", "attachment", filename="inner.bin")
forwarded.attach(inner_part)
# A mail attached as a file: saved as it is, then decoded like any mail.
cases["attached"] = (stream(*head(), *attachment("FORWAR~1.EML", forwarded.as_bytes(),
                                                 "Forwarded", tag="message/rfc822")),
                     {"Forwarded.eml": forwarded.as_bytes()})
cases["names"] = (stream(*head(), *attachment("UBERWE~1.XLS", image, unicode_name, True),
                         *attachment("CAFE.TXT", notes, "caf\u00e9 menu.txt")),
                  {unicode_name: image, "caf\u00e9 menu.txt": notes})
cases["body"] = (stream(*head("Formatted", attr(MESSAGE, 0x00069003, props(
    prop(BINARY, 0x1013, html), prop(BINARY, 0x1009, compress_rtf(rtf))))),
                        *attachment("NOTES.TXT", notes, "notes.txt")),
                 {"notes.txt": notes})
cases["rtf"] = (stream(*head("Rich", attr(MESSAGE, 0x00069003, props(
    prop(BINARY, 0x1009, compress_rtf(rtf)))))), {})
# Names that try to leave the output directory, or are no name at all.
cases["hostile"] = (stream(*head(), *attachment("EVIL.TXT", notes, "../../../tmp/evil.txt"),
                           *attachment("DOTS.TXT", agenda, "..")),
                    {"evil.txt": notes, "DOTS.TXT": agenda})
# Damaged: the second attachment's data does not fit its checksum; the
# stream cut inside the first attachment's data; a length beyond the data.
cases["badsum"] = (stream(*head(), *attachment("NOTES.TXT", notes, "notes.txt"),
                          *attachment("IMAGE.BIN", image, "image.bin", checksum=1)),
                   {"notes.txt": notes})
cases["cut"] = (stream(*head(), *attachment("NOTES.TXT", notes, "notes.txt"),
                       *attachment("REPORT.PDF", report))[:-3000], {"notes.txt": notes})
beyond = bytearray(stream(*head(), *attachment("IMAGE.BIN", image, "image.bin")))
at = beyond.find(struct.pack("<BI", ATTACHMENT, 0x0006800F))
struct.pack_into("<I", beyond, at + 5, 0x7FFFFFF0)
cases["beyond"] = (bytes(beyond), {})

for case, (data, files) in cases.items():
    with open(os.path.join(out, "in", case + ".dat"), "wb") as f:
        f.write(data)
    mail(os.path.join(out, "in", case + ".eml"), data)
    os.makedirs(os.path.join(out, "expect", case))
    for name, content in files.items():
        with open(os.path.join(out, "expect", case, name), "wb") as f:
            f.write(content)
# The same container in another encoding and under its name alone.
with open(os.path.join(out, "in", "uu.txt"), "wb") as f:
    data = cases["several"][0]
    f.write(b"Subject: files\n\nThe files, uuencoded:\n\nbegin 644 winmail.dat\n")
    for i in range(0, len(data), 45):
        f.write(binascii.b2a_uu(data[i:i + 45]))
    f.write(b"`\nend\n")
mail(os.path.join(out, "in", "named.eml"), cases["one"][0], subtype="octet-stream")
os.makedirs(os.path.join(out, "body", "body"))
with open(os.path.join(out, "body", "body", "winmail.html"), "wb") as f:
    f.write(html)
os.makedirs(os.path.join(out, "body", "rtf"))
with open(os.path.join(out, "body", "rtf", "winmail.rtf"), "wb") as f:
    f.write(rtf)
