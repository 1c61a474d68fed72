// SPDX-License-Identifier: MIT
// The line-at-a-time BinHex decoder the faster one replaced, kept as the
// reference it must agree with (fuzz_line_codecs): same bytes, same messages,
// same progress and the input left at the same place.
#include <algorithm>
#include <cstring>

#include "line_codecs_reference.h"

namespace korv {

namespace {

constexpr uint8_t kMarker = 0x90;

// Decoder working limits.
constexpr std::size_t kOutSize = 16384;
constexpr std::size_t kOutShrink = 256;
constexpr std::size_t kOutMinimum = 800;
constexpr std::size_t kPiece = 1024;  // characters read at a time
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kHeaderFixed = 22;  // header bytes besides the name

// The byte stream of a BinHex text: the 6-bit characters of its lines turned
// into compressed bytes, expanded through the run-length layer. Reads one
// line piece at a time and keeps a token whose bytes straddle two lines until
// the next one completes it, so memory does not depend on the input.
class HqxStream {
 public:
  HqxStream(TextInput& input, const DecodeTable& table, CodecHost& host)
      : input_(input), table_(table), host_(host), steps_(DecodeStepSize(input.Length(), 66)) {}

  // Up to `n` bytes; fewer only when the text has ended or a skip stopped
  // the reading.
  std::size_t Read(uint8_t* dst, std::size_t n);
  bool Skipped() const { return skipped_; }

 private:
  void ReadMore();
  void Unpack(const char* text, std::size_t len);

  TextInput& input_;
  const DecodeTable& table_;
  CodecHost& host_;
  StepCounter steps_;

  char piece_[kPiece];
  bool atLineStart_ = true;
  bool firstLine_ = true;
  bool ended_ = false;  // no more text will be read
  bool skipped_ = false;

  // 6-bit layer: characters into compressed bytes.
  unsigned phase_ = 0;
  uint8_t prev_ = 0;
  uint8_t comp_[kPiece];
  std::size_t compPos_ = 0;
  std::size_t compLen_ = 0;

  // Run-length layer: the run being handed out.
  uint8_t runByte_ = 0;
  uint32_t runLeft_ = 0;
  // The next token's first byte (always the byte it stands for) was handed
  // out before the token could be decided.
  bool headTaken_ = false;
};

std::size_t HqxStream::Read(uint8_t* dst, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    if (runLeft_ > 0) {
      const std::size_t k = std::min<std::size_t>(runLeft_, n - got);
      std::memset(dst + got, runByte_, k);
      got += k;
      runLeft_ -= static_cast<uint32_t>(k);
      continue;
    }
    // Plain bytes, the common case, without the token reader.
    while (!headTaken_ && got < n && compPos_ + 1 < compLen_ && comp_[compPos_] != kMarker &&
           comp_[compPos_ + 1] != kMarker) {
      dst[got++] = comp_[compPos_++];
    }
    if (got == n) break;
    if (compPos_ < compLen_) {
      RleToken t;
      if (NextRleToken(comp_, compLen_, compPos_, !ended_, t)) {
        compPos_ = t.next;
        runByte_ = t.byte;
        runLeft_ = t.count ? t.count : 1;
        if (headTaken_) {
          --runLeft_;
          headTaken_ = false;
        }
        continue;
      }
      // Deciding the token takes the next line. When only its first byte is
      // wanted (the last byte of the data CRC), hand that out and leave the
      // next line unread.
      if (got + 1 == n && !headTaken_) {
        dst[got++] = comp_[compPos_];
        headTaken_ = true;
        break;
      }
    }
    if (ended_) break;
    ReadMore();
  }
  return got;
}

// One piece of a line. The first line loses a leading ":"; a line ending in
// ":" ends the text after its other characters, as do an empty line and the
// end of the input.
void HqxStream::ReadMore() {
  std::size_t len = 0;
  bool lineEnded = false;
  if (!input_.ReadPiece(piece_, kPiece, len, lineEnded)) {
    ended_ = true;
    return;
  }
  const bool lineStart = atLineStart_;
  atLineStart_ = lineEnded;
  if (lineStart && lineEnded && len == 0) {
    ended_ = true;
    return;
  }
  const char* text = piece_;
  std::size_t count = len;
  if (firstLine_ && count > 0 && text[0] == ':') {
    ++text;
    --count;
  }
  firstLine_ = false;
  if (lineEnded && count > 0 && text[count - 1] == ':') {
    --count;
    ended_ = true;
  }
  Unpack(text, count);
  steps_.Add(host_, len);
  host_.PumpMessages();
  if (host_.SkipRequested()) {
    ended_ = true;
    skipped_ = true;
  }
}

// Appends the bytes of `len` characters behind the compressed bytes not yet
// expanded (fewer than four are left when more are needed). Every character
// after the first of a group completes one byte, so a group cut by a line
// break gives its bytes as far as its characters go.
void HqxStream::Unpack(const char* text, std::size_t len) {
  const std::size_t left = compLen_ - compPos_;
  std::memmove(comp_, comp_ + compPos_, left);
  compPos_ = 0;
  uint8_t* o = comp_ + left;
  const auto* c = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* end = c + len;
  for (; c < end && phase_ != 0; ++c) {
    const uint8_t v = table_[*c];
    switch (phase_) {
      case 1:
        *o++ = static_cast<uint8_t>((prev_ << 2) | (v >> 4));
        break;
      case 2:
        *o++ = static_cast<uint8_t>((prev_ << 4) | (v >> 2));
        break;
      default:
        *o++ = static_cast<uint8_t>((prev_ << 6) | v);
        break;
    }
    prev_ = v;
    phase_ = (phase_ + 1) & 3;
  }
  for (; end - c >= 4; c += 4) {
    const unsigned v = (unsigned{table_[c[0]]} << 18) | (unsigned{table_[c[1]]} << 12) |
                       (unsigned{table_[c[2]]} << 6) | table_[c[3]];
    *o++ = static_cast<uint8_t>(v >> 16);
    *o++ = static_cast<uint8_t>(v >> 8);
    *o++ = static_cast<uint8_t>(v);
  }
  for (; c < end; ++c) {
    const uint8_t v = table_[*c];
    if (phase_ == 1) *o++ = static_cast<uint8_t>((prev_ << 2) | (v >> 4));
    if (phase_ == 2) *o++ = static_cast<uint8_t>((prev_ << 4) | (v >> 2));
    prev_ = v;
    ++phase_;
  }
  compLen_ = static_cast<std::size_t>(o - comp_);
}

// The CRC bit by bit, so that the library's table and folding CRCs are
// checked too.
uint16_t CrcByBits(uint16_t crc, const uint8_t* bytes, std::size_t count) {
  unsigned c = crc;
  for (std::size_t i = 0; i < count; ++i) {
    c ^= unsigned{bytes[i]} << 8;
    for (int b = 0; b < 8; ++b) c = (c & 0x8000u) ? ((c << 1) ^ 0x1021u) : (c << 1);
    c &= 0xFFFFu;
  }
  return static_cast<uint16_t>(c);
}

inline uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

void DecodeBinHexReference(TextInput& input, Output& output, const DecodeTable& table,
                           CodecHost& host) {
  std::size_t size = 0;
  Buffer buffer = host.AllocateShrinking(kOutSize, kOutShrink, kOutMinimum, size);
  if (!buffer) {
    host.ShowNoMemory();
    return;
  }
  auto* out = reinterpret_cast<uint8_t*>(buffer.get());
  host.ResetProgress();
  HqxStream stream(input, table, host);

  // Header; a header the text ends in cannot be trusted any more than one
  // whose CRC is wrong.
  uint8_t header[kMaxName + kHeaderFixed] = {};
  std::size_t got = stream.Read(header, 1);
  const std::size_t n = header[0];
  const std::size_t headerSize = n + kHeaderFixed;
  if (got == 1) got += stream.Read(header + 1, headerSize - 1);
  if (got < headerSize && stream.Skipped()) {
    host.FillProgress();
    output.Flush();
    return;
  }
  const uint16_t headerCrc = static_cast<uint16_t>((header[n + 20] << 8) | header[n + 21]);
  if (got < headerSize || CrcByBits(0, header, n + 20) != headerCrc) {
    const Answer a = host.ShowMessage({"Header CRC is invalid!\nWould you like to continue?",
                                       "Header Error:", Buttons::YesNo, Icon::Question});
    if (a != Answer::Yes) return;
  }

  uint16_t crc = 0;
  uint16_t storedCrc = 0;
  bool crcRead = false;
  if (!host.SkipRequested()) {
    // The announced length only bounds the loop; a length the text cannot
    // back just runs out of input.
    uint32_t remaining = BigEndian32(header + n + 12);
    std::size_t used = 0;
    while (remaining > 0) {
      const std::size_t want = std::min<std::size_t>(size - used, remaining);
      const std::size_t k = stream.Read(out + used, want);
      crc = CrcByBits(crc, out + used, k);
      used += k;
      remaining -= static_cast<uint32_t>(k);
      if (used == size) {
        output.Write(out, used);
        used = 0;
      }
      if (k < want) break;
    }
    if (used > 0) output.Write(out, used);
    uint8_t stored[2];
    if (remaining == 0 && stream.Read(stored, 2) == 2) {
      storedCrc = static_cast<uint16_t>((stored[0] << 8) | stored[1]);
      crcRead = true;
    }
  }
  host.FillProgress();
  output.Flush();
  // A data fork the text ended in is never reported as good, even when the
  // bytes that did arrive happen to have a CRC of 0 (none at all, say).
  const bool truncated = !crcRead && !host.SkipRequested();
  if (crc != storedCrc || truncated) {
    host.ShowMessage({"Data CRC is invalid!\nFile might not have decoded correctly.", kCaptionError,
                      Buttons::Ok, Icon::Warning});
  }
}

}  // namespace korv
