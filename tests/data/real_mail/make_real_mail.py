#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the real-mail fixtures of this folder, one or more per way mailers
name (or don't name) their attachments. Messages are built with Python's email
package where it writes the form in question; forms it never writes (odd
parameter lists, encoded words, raw 8-bit names) are put together by hand
around bodies that the email package encodes. Decoded by
tests/decode/real_mail_test.cpp."""
import base64
import binascii
import os
from email import policy
from email.message import EmailMessage

HERE = os.path.dirname(os.path.abspath(__file__))


def payload(key):
    """The bytes of the attachment called `key`; the test makes the same."""
    key = key.encode()
    return key + b"\n" + bytes((i * 37 + len(key)) & 0xFF for i in range(300))


def write(name, data):
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def b64(data):
    return base64.encodebytes(data).decode()


def message(subject):
    m = EmailMessage(policy=policy.SMTP)
    m["From"] = "sender@example.org"
    m["To"] = "list@example.org"
    m["Subject"] = subject
    return m


def html_and_text_names():
    # An HTML body with meta tags, a text attachment sent as it is, then an image.
    m = message("names from the wrong place")
    m.set_content("See the logo.\n")
    m.add_alternative('<html><head><meta name="viewport" content="width=device-width">'
                      '<meta name="generator" content="x"></head><body>logo</body></html>\n',
                      subtype="html")
    m.add_attachment("read me\n", filename="readme.txt", cte="7bit")
    m.add_attachment(payload("logo.png"), maintype="image", subtype="png", filename="logo.png")
    write("names_html_and_text.eml", m.as_bytes())


def forwarded():
    # A forwarded message as an attachment: its own file name, then the image inside it.
    inner = message("holiday")
    inner.set_content("Photo attached.\n")
    inner.add_attachment(payload("photo.jpg"), maintype="image", subtype="jpeg",
                         filename="photo.jpg")
    m = message("Fwd: holiday")
    m.set_content("Forwarding this.\n")
    m.add_attachment(inner, filename="forward.eml")
    write("names_forwarded.eml", m.as_bytes())


def signed_list():
    # A signed message with a PDF, and the footer a mailing list adds after the
    # signature, in Base64 as list software writes UTF-8 text.
    signed = EmailMessage(policy=policy.SMTP)
    signed.make_mixed()
    body = EmailMessage(policy=policy.SMTP)
    body.set_content("Report attached.\n")
    signed.attach(body)
    pdf = EmailMessage(policy=policy.SMTP)
    pdf.set_content(payload("report.pdf"), maintype="application", subtype="pdf",
                    filename="report.pdf")
    signed.attach(pdf)
    sig = EmailMessage(policy=policy.SMTP)
    sig.set_content("-----BEGIN PGP SIGNATURE-----\n\niQEz\n-----END PGP SIGNATURE-----\n")
    sig.replace_header("Content-Type", 'application/pgp-signature; name="signature.asc"')
    sig.add_header("Content-Disposition", "attachment", filename="signature.asc")
    outer = message("[list] report")
    outer.make_mixed()
    top = EmailMessage(policy=policy.SMTP)
    top["Content-Type"] = 'multipart/signed; micalg=pgp-sha256; protocol="application/pgp-signature"'
    top.set_boundary("signed-boundary")
    top.attach(signed)
    top.attach(sig)
    outer.attach(top)
    footer = EmailMessage(policy=policy.SMTP)
    footer.set_content("Liste: https://example.org/list \u2014 abmelden\n", cte="base64")
    outer.attach(footer)
    write("names_signed_list.eml", outer.as_bytes())


def parameters():
    # Parameter lists as various mailers write them.
    parts = [
        ("application/pdf", 'attachment; filename="test.pdf"; name="test.pdf"', "test.pdf"),
        ('application/octet-stream; name="test.bin"; charset="us-ascii"', None, "test.bin"),
        ("image/gif; name=dingus.gif; x-unix-mode=0644", None, "dingus.gif"),
        ("image/bmp; name=clock.bmp,69c", None, "clock.bmp"),
        ('text/plain; name="say \\"hi\\".txt"', None, 'say "hi".txt'),
        ("application/octet-stream", 'attachment; filename = "a;b.bin"', "a;b.bin"),
        # Unquoted with a blank inside, as scripts that paste the name in write it.
        ("application/pdf; name=My File.pdf", "attachment; filename=My File.pdf; size=320",
         "My File.pdf"),
    ]
    text = ("From: sender@example.org\r\nSubject: parameters\r\nMIME-Version: 1.0\r\n"
            'Content-Type: multipart/mixed; boundary="b"\r\n\r\n')
    for ctype, disposition, key in parts:
        text += "--b\r\nContent-Type: " + ctype + "\r\n"
        if disposition:
            text += "Content-Disposition: " + disposition + "\r\n"
        text += "Content-Transfer-Encoding: base64\r\n\r\n" + b64(payload(key)) + "\r\n"
    write("parameters.eml", text + "--b--\r\n")


def rfc2231():
    # What the email package writes for non-ASCII and long names.
    m = message("extended names")
    m.set_content("Two files.\n")
    m.add_attachment(payload("Grüße.pdf"), maintype="application", subtype="pdf",
                     filename="Grüße.pdf")
    long_name = "Ein sehr langer Dateiname mit Umlauten äöü, damit er umbricht.bin"
    m.add_attachment(payload(long_name), maintype="application", subtype="octet-stream",
                     filename=long_name)
    write("names_rfc2231.eml", m.as_bytes())


def encoded_words():
    # Encoded words inside quoted names, as many mailers write them, a raw
    # UTF-8 name, and names in the sets of Chinese, Japanese and Russian mail.
    parts = [
        '"=?UTF-8?B?w6lsw6h2ZS5wZGY=?="', "élève.pdf",
        '"=?ISO-8859-1?Q?Gr=FC=DFe?= =?ISO-8859-1?Q?_2.txt?="', "Grüße 2.txt",
        '"Größe.txt"', "Größe.txt",
        '"=?GB2312?B?sai45i5kb2M=?="', "报告.doc",
        '"=?ISO-2022-JP?B?GyRCSnM5cD1xGyhCLnhscw==?="', "報告書.xls",
        '"=?windows-1251?Q?=CE=F2=F7=B8=F2.pdf?="', "Отчёт.pdf",
    ]
    text = ("From: sender@example.org\r\nSubject: encoded words\r\nMIME-Version: 1.0\r\n"
            'Content-Type: multipart/mixed; boundary="b"\r\n\r\n')
    for value, key in zip(parts[::2], parts[1::2]):
        text += ("--b\r\nContent-Type: application/octet-stream; name=" + value +
                 "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + b64(payload(key)) + "\r\n")
    # Jakarta Mail splits a long name of encoded words over plain RFC 2231
    # sections, folding inside the quotes.
    key = "Überweisung März 2026 – Kontoauszug.pdf"
    text += ("--b\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment; \r\n"
             '\tfilename*0="=?UTF-8?Q?=C3=9Cberweisung_M=C3=A4rz_2026_=E2=80=93"; \r\n'
             '\tfilename*1="_Kon?=\r\n =?UTF-8?Q?toauszug.pdf?="\r\n\r\n' + b64(payload(key)) + "\r\n")
    write("names_encoded_words.eml", text + "--b--\r\n")


def nameless():
    # An inline image referred to by its Content-ID, an attachment without any
    # parameter, and a Base64 text body that is the message itself.
    m = message("no names")
    m.set_content("Body in Base64.\n", cte="base64")
    m.add_related(payload("inline gif"), maintype="image", subtype="gif", cid="<img1@x>")
    att = EmailMessage(policy=policy.SMTP)
    att["Content-Type"] = "application/octet-stream"
    att["Content-Transfer-Encoding"] = "base64"
    att.set_payload(b64(payload("octet stream")))
    m.make_mixed()
    m.attach(att)
    write("nameless.eml", m.as_bytes())


def nameless_begin():
    data = payload("uu without name")
    lines = b"".join(binascii.b2a_uu(data[i:i + 45]) for i in range(0, len(data), 45))
    write("nameless_begin.txt", b"Here it is:\n\nbegin 644\n" + lines + b"`\nend\n")


for make in (html_and_text_names, forwarded, signed_list, parameters, rfc2231, encoded_words,
             nameless, nameless_begin):
    make()
