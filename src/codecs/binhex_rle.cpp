// SPDX-License-Identifier: MIT
// The CRC and the run-length layer of BinHex 4.0.
#include "codecs/binhex.h"

namespace korv {

namespace {
constexpr uint8_t kMarker = 0x90;
constexpr std::size_t kMaxRun = 255;

bool Take(RleToken& token, std::size_t next, uint32_t count = 0) {
  token.count = count;
  token.next = next;
  return true;
}

// The byte that decides the token lies past the end of what is at hand: wait
// for more, or, when none can come, end the token with what is there.
bool CutShort(RleToken& token, std::size_t next, bool more) {
  return more ? false : Take(token, next);
}

// The CRC a byte adds when k zero bytes follow it, for k = 0..15: sixteen
// bytes then take sixteen independent lookups instead of a chain of sixteen
// steps.
constexpr int kSlice = 16;
struct CrcTables {
  uint16_t t[kSlice][256];
};

constexpr uint16_t CrcStep(unsigned c, unsigned byte) {
  unsigned x = ((c >> 8) ^ byte) & 0xFFu;
  x ^= x >> 4;
  return static_cast<uint16_t>(((c << 8) ^ (x << 12) ^ (x << 5) ^ x) & 0xFFFFu);
}

constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (unsigned b = 0; b < 256; ++b) tables.t[0][b] = CrcStep(0, b);
  for (int k = 1; k < kSlice; ++k)
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned prev = tables.t[k - 1][b];
      tables.t[k][b] = static_cast<uint16_t>(((prev << 8) & 0xFFFFu) ^ tables.t[0][prev >> 8]);
    }
  return tables;
}

constexpr CrcTables kCrc = MakeCrcTables();

}  // namespace

uint16_t BinHexCrc(uint16_t crc, const uint8_t* bytes, std::size_t count) {
  unsigned c = crc;
  std::size_t i = 0;
  for (; i + kSlice <= count; i += kSlice) {
    const uint8_t* b = bytes + i;
    unsigned x = kCrc.t[15][b[0] ^ (c >> 8)] ^ kCrc.t[14][b[1] ^ (c & 0xFFu)];
    for (int k = 2; k < kSlice; ++k) x ^= kCrc.t[kSlice - 1 - k][b[k]];
    c = x;
  }
  for (; i < count; ++i) c = CrcStep(c, bytes[i]);
  return static_cast<uint16_t>(c);
}

// A marker right after a byte repeats it; at the start of a token it is a
// literal 0x90 (followed by 0x00 when written by an encoder). A 0x90 0x00
// pair after a byte is not a run but the next token, a literal 0x90. A marker
// whose count is cut off by the end of the stream is dropped.
bool NextRleToken(const uint8_t* s, std::size_t length, std::size_t p, bool more, RleToken& token) {
  const std::size_t avail = length - p;
  token.byte = s[p];
  if (s[p] != kMarker) {
    if (avail < 2) return CutShort(token, p + 1, more);
    if (s[p + 1] != kMarker) return Take(token, p + 1);
    if (avail < 3) return CutShort(token, p + 2, more);
    if (s[p + 2] == 0) return Take(token, p + 1);
    return Take(token, p + 3, s[p + 2]);
  }
  if (avail < 2) return CutShort(token, p + 1, more);
  if (s[p + 1] != 0) return Take(token, p + 1);
  if (avail < 3) return CutShort(token, p + 2, more);
  if (s[p + 2] != kMarker) return Take(token, p + 2);
  if (avail < 4) return CutShort(token, p + 3, more);
  if (s[p + 3] == 0) return Take(token, p + 2);
  return Take(token, p + 4, s[p + 3]);
}

std::size_t BinHexRleCompress(const uint8_t* block, std::size_t count, uint8_t* out) {
  std::size_t o = 0;
  std::size_t i = 0;
  while (i < count) {
    const uint8_t b = block[i];
    std::size_t run = 1;
    while (run < kMaxRun && i + run < count && block[i + run] == b) ++run;
    out[o++] = b;
    if (b == kMarker) out[o++] = 0;
    if (run >= 3) {
      out[o++] = kMarker;
      out[o++] = static_cast<uint8_t>(run);
      i += run;
    } else {
      ++i;  // a pair is cheaper written as two single bytes
    }
  }
  return o;
}

}  // namespace korv
