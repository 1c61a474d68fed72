// SPDX-License-Identifier: MIT
// The line-at-a-time btoa decoder and the group-at-a-time encoder the faster
// ones replaced, kept as the reference they must agree with (fuzz_line_codecs).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "line_codecs_reference.h"

namespace korv {

namespace {

// Decoder working limits.
constexpr std::size_t kOutSize = 16384;
constexpr std::size_t kOutShrink = 193;
constexpr std::size_t kOutMinimum = 800;
constexpr std::size_t kPiece = 256;   // characters read at a time
constexpr std::size_t kMaxCarry = 4;  // an unfinished group never exceeds four

// Encoder working limits.
constexpr std::size_t kBlockSize = 624;  // 156 groups
constexpr std::size_t kTextSize = 2370;
// Most text one group can add: five digits and a CR LF.
constexpr std::size_t kMaxGroupText = 7;
constexpr int kLineWidth = 78;

constexpr char kEndKeyword[] = "xbtoa";

// A digit's value. Characters are not checked: anything outside "!".."u"
// just gives a value out of range, and bytes above 127 count as negative,
// the arithmetic wrapping modulo 2^32.
inline uint32_t DigitValue(char c) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)) - 33);
}

// The decoder's output batch: written out once fewer than four bytes are free.
class ByteBatch {
 public:
  ByteBatch(char* data, std::size_t size, Output& output, BtoaChecksum& sum)
      : data_(data), limit_(size - 4), output_(output), sum_(sum) {}

  void PutWord(uint32_t v) {
    data_[used_++] = static_cast<char>(v >> 24);
    data_[used_++] = static_cast<char>(v >> 16);
    data_[used_++] = static_cast<char>(v >> 8);
    data_[used_++] = static_cast<char>(v);
    if (used_ > limit_) Flush();
  }
  // The first `count` (< 4) bytes of a word.
  void PutLeading(uint32_t v, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) data_[used_++] = static_cast<char>(v >> (24 - 8 * k));
    if (used_ > limit_) Flush();
  }
  void Flush() {
    if (used_ > 0) {
      output_.Write(data_, used_);
      sum_.AddSerial(reinterpret_cast<const uint8_t*>(data_), used_);
    }
    used_ = 0;
  }

 private:
  char* data_;
  std::size_t limit_;
  std::size_t used_ = 0;
  Output& output_;
  BtoaChecksum& sum_;
};

inline uint32_t GroupValue(const char* p) {
  uint32_t v = DigitValue(p[0]);
  for (int k = 1; k < 5; ++k) v = v * 85u + DigitValue(p[k]);
  return v;
}

// Decodes the items of text[0, n). Unless `all` is set, an item is taken only
// where five characters remain from its start, so that a group cut by a line
// break waits for the next line; the characters left over are returned as a
// count from the start. With `all`, a group short of characters is completed
// with "u" digits (so its leading bytes come out right) and gives one byte
// fewer than it has characters, as is usual for base 85.
std::size_t DecodeItems(const char* text, std::size_t n, bool all, ByteBatch& out, CodecHost& host,
                        StepCounter& steps) {
  std::size_t i = 0;
  while (all ? i < n : n - i >= 5) {
    const char c = text[i];
    if (c == 'z') {
      out.PutWord(0);
      ++i;
      steps.Add(host, 1);
    } else if (c == 'y') {
      out.PutWord(0x20202020u);
      ++i;
      steps.Add(host, 1);
    } else if (n - i >= 5) {
      out.PutWord(GroupValue(text + i));
      i += 5;
      steps.Add(host, 5);
    } else {
      char group[5] = {'u', 'u', 'u', 'u', 'u'};
      const std::size_t have = n - i;
      std::memcpy(group, text + i, have);
      out.PutLeading(GroupValue(group), have - 1);
      i = n;
      steps.Add(host, have);
    }
  }
  return i;
}

bool StartsWithEndKeyword(const char* text, std::size_t len) {
  constexpr std::size_t k = sizeof(kEndKeyword) - 1;
  if (len < k) return false;
  for (std::size_t i = 0; i < k; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kEndKeyword[i]) return false;
  }
  return true;
}

// N of the end line: its first run of decimal digits (0 when there is none,
// saturating when too long). Reads the rest of a line longer than one piece,
// so the input is left after the end line.
uint64_t ReadEndCount(TextInput& input, char* piece, std::size_t len, bool ended) {
  uint64_t value = 0;
  bool inDigits = false;
  bool done = false;
  for (;;) {
    for (std::size_t i = 0; i < len && !done; ++i) {
      const char c = piece[i];
      if (c >= '0' && c <= '9') {
        inDigits = true;
        const unsigned d = static_cast<unsigned>(c - '0');
        value = value > (UINT64_MAX - d) / 10 ? UINT64_MAX : value * 10 + d;
      } else if (inDigits) {
        done = true;
      }
    }
    if (ended || !input.ReadPiece(piece, kPiece, len, ended)) return value;
  }
}

}  // namespace

void DecodeBtoaReference(TextInput& input, Output& output, bool version5, CodecHost& host) {
  std::size_t size = 0;
  Buffer buffer = host.AllocateShrinking(kOutSize, kOutShrink, kOutMinimum, size);
  if (!buffer) {
    host.ShowNoMemory();
    return;
  }
  BtoaChecksum sum;
  ByteBatch out(buffer.get(), size, output, sum);
  StepCounter steps(DecodeStepSize(input.Length(), version5 ? 81 : 80));
  host.ResetProgress();

  // The carry (the characters an earlier piece left undecoded) stays at the
  // front; each piece is read in behind it.
  char text[kMaxCarry + kPiece];
  std::size_t carry = 0;
  uint64_t cut = 0;
  bool atLineStart = true;
  std::string endLine;  // its first piece, which holds its values
  bool endLineSeen = false;

  while (!host.SkipRequested()) {
    std::size_t len = 0;
    bool ended = false;
    if (!input.ReadPiece(text + carry, kPiece, len, ended)) {
      // No end line: what the carry holds is still data.
      DecodeItems(text, carry, true, out, host, steps);
      break;
    }
    if (atLineStart && StartsWithEndKeyword(text + carry, len)) {
      endLineSeen = true;
      endLine.assign(text + carry, len);
      cut = ReadEndCount(input, text + carry, len, ended);
      DecodeItems(text, carry, true, out, host, steps);
      break;
    }
    const bool wholeLine = atLineStart && ended;
    atLineStart = ended;
    if (ended && version5 && len > 0) --len;  // the line's check character
    const std::size_t n = carry + len;
    if (wholeLine && n == 0) break;  // an empty line ends the data
    // Only a short line is decoded to its last character; the pieces of a
    // long line join through the carry like lines do.
    const std::size_t used = DecodeItems(text, n, wholeLine && n < 5, out, host, steps);
    carry = n - used;
    std::memmove(text, text + used, carry);
    host.PumpMessages();
  }

  out.Flush();
  const uint64_t length = output.Length();
  // N removes the padding of the last group; it counts from the start of the
  // output, which for a joined file holds all of its parts.
  if (cut != 0 && length > cut) output.Truncate(cut);
  host.FillProgress();
  output.Flush();
  if (endLineSeen) BtoaEndLineFits(endLine, length, sum, host);
}

void EncodeBtoaReference(BinaryInput& input, Output& output, std::string_view name,
                         CodecHost& host) {
  Buffer blockBuffer = host.Allocate(kBlockSize);
  Buffer textBuffer = host.Allocate(kTextSize);
  if (!blockBuffer || !textBuffer) {
    host.ShowNoMemory();
    return;
  }
  auto* block = reinterpret_cast<uint8_t*>(blockBuffer.get());
  char* text = textBuffer.get();

  const uint64_t length = input.Length();
  StepCounter steps(static_cast<uint32_t>(length / 35));
  host.ResetProgress();
  uint32_t e = 0, s = 0, r = 0;
  int column = 0;
  std::size_t used = 0;

  output.Write("xbtoa Begin ");
  output.Write(name);
  output.Write("\r\n");

  auto put = [&](char c) {
    text[used++] = c;
    if (++column == kLineWidth) {
      text[used++] = '\r';
      text[used++] = '\n';
      column = 0;
    }
  };

  while (!host.SkipRequested()) {
    const std::size_t got = input.Read(reinterpret_cast<char*>(block), kBlockSize);
    if (got == 0) break;
    if (got < kBlockSize) std::memset(block + got, 0, kBlockSize - got);
    for (std::size_t g = 0; g < got; g += 4) {
      const uint8_t* b = block + g;
      for (int k = 0; k < 4; ++k) {
        e ^= b[k];
        s += b[k] + 1u;
        r = ((r << 1) | (r >> 31)) + b[k];
      }
      uint32_t v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
      if (v == 0) {
        put('z');
      } else {
        char digits[5];
        for (int k = 4; k >= 0; --k) {
          digits[k] = static_cast<char>('!' + v % 85);
          v /= 85;
        }
        for (char c : digits) put(c);
      }
      if (used > kTextSize - kMaxGroupText) {
        output.Write(text, used);
        used = 0;
      }
      steps.Add(host, 4);
    }
    host.PumpMessages();
  }

  // The last data line always ends before the end line.
  if (column != 0) {
    text[used++] = '\r';
    text[used++] = '\n';
  }
  output.Write(text, used);
  char endLine[128];
  const int k = std::snprintf(endLine, sizeof endLine,
                              "xbtoa End N %" PRIu64 " %" PRIx64 " E %" PRIx32 " S %" PRIx32
                              " R %" PRIx32 "\r\n\r\n",
                              length, length, e, s, r);
  output.Write(endLine, static_cast<std::size_t>(k));
  host.FillProgress();
  output.Flush();
}

}  // namespace korv
