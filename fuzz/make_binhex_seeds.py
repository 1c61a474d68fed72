#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes BinHex seeds for the differential fuzzer (corpus/line_codecs):
texts whose tokens, 6-bit groups and line ends fall across the edges the
decoder works in (its 16384-byte output steps, the lines it gathers, the
blocks of its marker search and CRC), with runs that cross lines, literal
markers (0x90 0x00 and 0x90 followed by a byte), and lines of changing
length. Run it again to remake them; the output does not change."""
import os
import random

ALPHABET = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr"
MARKER = 0x90


def crc16(data, crc=0):
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def expand(stream):
    """What the token reader makes of a whole stream."""
    out = bytearray()
    p, n = 0, len(stream)
    while p < n:
        b = stream[p]
        if b != MARKER:
            if p + 2 < n and stream[p + 1] == MARKER and stream[p + 2] != 0:
                out += bytes([b]) * stream[p + 2]
                p += 3
            else:
                out.append(b)
                p += 1
            continue
        if p + 1 < n and stream[p + 1] == 0:
            if p + 3 < n and stream[p + 2] == MARKER and stream[p + 3] != 0:
                out += bytes([MARKER]) * stream[p + 3]
                p += 4
            else:
                out.append(MARKER)
                p += 2
        else:
            out.append(MARKER)
            p += 1
    return bytes(out)


def soup(rng, size):
    s = bytearray([0x41])
    while len(s) < size:
        at = len(s) % 4096
        kind = rng.randrange(8) if (at < 40 or at > 4056 or rng.random() < 0.06) else 0
        b = rng.randrange(256)
        if b == MARKER:
            b = 0x91
        count = rng.randrange(1, 7)
        s += {1: bytes([b, MARKER, count]), 2: bytes([MARKER, 0]), 3: bytes([MARKER, b]),
              4: bytes([MARKER, 0, MARKER, count]), 5: bytes([MARKER, 0, MARKER, 0]),
              6: bytes([b, MARKER, 0]), 7: bytes([b, MARKER, 255])}.get(kind, bytes([b]))
    return bytes(s)


def section(packed, widths, end):
    data = expand(packed)
    header = bytes([4]) + b"seed" + b"\0" + b"TEXTMACA" + b"\0\0" + len(data).to_bytes(4, "big") + bytes(4)
    header += crc16(header).to_bytes(2, "big")
    crc = crc16(data)
    tail = bytearray()
    for b in crc.to_bytes(2, "big"):
        tail += bytes([b, 0]) if b == MARKER else bytes([b])
    stream = header + packed + bytes(tail) + b"\0\0"
    chars = []
    for i in range(0, len(stream), 3):
        g = stream[i:i + 3]
        v = int.from_bytes(g.ljust(3, b"\0"), "big")
        for k in range(len(g) + 1):
            chars.append(ALPHABET[(v >> (18 - 6 * k)) & 63])
    text = ":" + "".join(chars) + ":"
    lines, i, w = [], 0, 0
    while i < len(text):
        lines.append(text[i:i + widths[w % len(widths)]])
        i += widths[w % len(widths)]
        w += 1
    return (end.join(lines) + end).encode()


def main():
    rng = random.Random(15)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "line_codecs")
    seeds = {
        "binhex_soup_crlf.hqx": section(soup(rng, 38000), [64], "\r\n"),
        "binhex_soup_lines_lf.hqx": section(soup(rng, 36000), [64, 64, 64, 13, 64, 1, 63], "\n"),
        "binhex_soup_long_lines.hqx": section(soup(rng, 30000), [1024, 1025, 7], "\r\n"),
    }
    for name, text in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(text)


if __name__ == "__main__":
    main()
