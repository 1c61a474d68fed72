#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the hostile inputs of this folder. Every file here is decoded at
every read size by tests/robustness/read_size_test.cpp; the cases themselves
are checked one by one in tests/robustness/hostile_input_test.cpp."""
import binascii
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BINHEX = b"!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr"


def uu(name, data):
    def enc(v):
        return bytes([v + 32 if v else 0x60])
    out = b"begin 644 " + name + b"\n"
    for i in range(0, len(data), 45):
        line = data[i:i + 45]
        out += enc(len(line))
        for j in range(0, len(line), 3):
            g = line[j:j + 3].ljust(3, b"\0")
            v = g[0] << 16 | g[1] << 8 | g[2]
            out += b"".join(enc(v >> s & 63) for s in (18, 12, 6, 0))
        out += b"\n"
    return out + b"`\nend\n"


def mime_part(name, body):
    return (b'Content-Type: application/octet-stream; name="' + name +
            b'"\r\nContent-Transfer-Encoding: base64\r\n\r\n' + body + b"\r\n\r\n")


def partial(ident, number, total, body):
    return (b"MIME-Version: 1.0\r\nContent-Type: message/partial; number=" + number +
            b"; total=" + total + b';\r\n\tid="' + ident + b'"\r\n\r\n' + body)


def binhex(name_length, name, fork_length, data):
    head = bytes([name_length]) + name + b"\0Bin BRYX\0\0" + fork_length.to_bytes(4, "big") + bytes(4)
    head += binascii.crc_hqx(head, 0).to_bytes(2, "big")
    comp = b"".join(b"\x90\x00" if b == 0x90 else bytes([b]) for b in head + data)
    chars = b""
    for i in range(0, len(comp), 3):
        g = comp[i:i + 3]
        v = int.from_bytes(g.ljust(3, b"\0"), "big")
        chars += bytes(BINHEX[v >> (18 - 6 * k) & 63] for k in range(len(g) + 1))
    lines = [chars[i:i + 64] for i in range(0, len(chars), 64)]
    return b"(This file must be converted with BinHex 4.0)\r\n:" + b"\r\n".join(lines) + b":\r\n"


FILES = {
    "names.txt": uu(b"../../x", b"1") + uu(b"/etc/passwd", b"2") + uu(b"..\\..\\evil.bin", b"3") +
                 uu(b"a\x01b\x1b[31mc.bin", b"4") + uu(b"n" * 300, b"5") + uu(b"...", b"6") +
                 uu(b"   ", b"7") + b"begin 644\n#0V%T\n`\nend\n",
    # A part whose first part is nowhere ends the scan of its file: it comes last.
    "partial_numbers.txt": partial(b"z", b"0", b"1", mime_part(b"zero.bin", b"MCE=")) +
                           partial(b"d", b"1", b"2", b"MIME-Version: 1.0\r\n" +
                                   mime_part(b"d.bin", b"ZGRk")) +
                           partial(b"d", b"2", b"2", b"ZWVl\r\n\r\n") +
                           partial(b"d", b"2", b"2", b"ZWVl\r\n\r\n") +
                           partial(b"m", b"4294967295", b"2", b"dGFpbA==\r\n\r\n"),
    "btoa_counts.txt": b"xbtoa Begin n.bin\nG^4T8\nxbtoa End N 1000 3e8 E 0 S 0 R 0\n"
                       b"xbtoa Begin zero.bin\nG^4T8\nxbtoa End N 0 0 E 0 S 0 R 0\n"
                       b"xbtoa Begin z.bin\nzzzzz\n",
    "binhex_big_fork.hqx": binhex(5, b"g.bin", 0xFFFFFFFF, b"tiny"),
    "binhex_marker_first.hqx": binhex(144, b"b" * 144, 5, b"hello" + binascii.crc_hqx(b"hello", 0).to_bytes(2, "big") + bytes(2)),
    "cut_short.txt": b"some text\nContent-Transfer-Encoding: base64\r\nContent-Type: x; name=\"a.b",
    "begin_at_end.txt": b"text\nbegin 644 x.bin",
    "only_cr.txt": b"\r" * 5000,  # the line-end check offers to convert it
    "base64_8bit.txt": b"MIME-Version: 1.0\r\n" + mime_part(b"8.bin", b"QUJD\0\x80\xffA"),
    "uu_length_63.txt": uu(b"u.bin", b"k" * 45 + b"Cat").replace(b"\n#", b"\n_", 1),
}

for name, data in FILES.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
