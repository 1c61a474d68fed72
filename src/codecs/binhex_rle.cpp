// SPDX-License-Identifier: MIT
// The run-length layer of BinHex 4.0.
#include "codecs/binhex.h"
#include "codecs/binhex_kernels.h"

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

}  // namespace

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

std::size_t BinHexRleCompress(const uint8_t* block, std::size_t count, uint8_t* out,
                              KernelLevel level) {
  const RunCopyFn copy = level >= KernelLevel::Sse2 ? RunCopyFor(level) : nullptr;
  std::size_t o = 0;
  std::size_t i = 0;
  while (i < count) {
    if (copy != nullptr) {
      // Bytes that are no marker and start no run stand for themselves.
      const std::size_t plain = copy(block + i, count - i, out + o);
      i += plain;
      o += plain;
      if (i == count) break;
    }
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
