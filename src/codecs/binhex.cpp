// SPDX-License-Identifier: MIT
#include "codecs/binhex.h"

#include <algorithm>
#include <cstring>

#include "codecs/group_kernels.h"

namespace korv {

namespace {

constexpr uint8_t kMarker = 0x90;

// Decoder working limits.
constexpr std::size_t kOutSize = 16384;
constexpr std::size_t kOutShrink = 256;
constexpr std::size_t kOutMinimum = 800;
constexpr std::size_t kPiece = 1024;  // characters read at a time
// Compressed bytes held: many lines' worth, so that the run-length layer and
// the CRC work on long stretches rather than a line at a time.
constexpr std::size_t kHeldSize = 32768;
// Most bytes one line piece adds.
constexpr std::size_t kMostPerPiece = kPiece / 4 * 3 + 3;
// Most bytes a compressed byte can stand for (a run of 255 from three bytes),
// and most a token cut off at the end of what is at hand can still give.
constexpr uint64_t kMostExpansion = 85;
constexpr uint64_t kMostCutToken = 255;
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kHeaderFixed = 22;  // header bytes besides the name

// Encoder working limits.
constexpr std::size_t kBlock = 2040;  // header and data bytes compressed at a time
constexpr std::size_t kMaxEncodeName = 63;
constexpr std::size_t kPieceBytes = 48;  // one line of 64 characters
constexpr int kLineWidth = 64;
constexpr std::size_t kCompSize = 4180;
constexpr std::size_t kWorkSize = 5632;
// Up to two bytes left from the block before, the compressed block (at most
// twice its bytes), the data CRC with its escapes and the resource CRC.
constexpr std::size_t kMostCompressed = 2 + 2 * kBlock + 4 + 2;
static_assert(kMostCompressed <= kCompSize);
// Their characters, each line with its CR LF, and a held-back line break.
constexpr std::size_t kMostChars = (kMostCompressed + 2) / 3 * 4;
static_assert(kMostChars + 2 * (kMostChars / kLineWidth + 1) <= kWorkSize);
static_assert(kBlock <= kWorkSize);  // the raw block is read into the work buffer

constexpr char kIntroLine[] = "(This file must be converted with BinHex 4.0)\r\n";

// The byte stream of a BinHex text: the 6-bit characters of its lines turned
// into compressed bytes, expanded through the run-length layer. Reads one
// line piece at a time and keeps a token whose bytes straddle two lines until
// the next one completes it, so memory does not depend on the input.
class HqxStream {
 public:
  HqxStream(TextInput& input, const DecodeTable& table, CodecHost& host)
      : input_(input),
        table_(table),
        kernel_(table, BestKernelLevel()),
        host_(host),
        steps_(DecodeStepSize(input.Length(), 66)) {}

  // Up to `n` bytes; fewer only when the text has ended or a skip stopped
  // the reading.
  std::size_t Read(uint8_t* dst, std::size_t n);
  bool Skipped() const { return skipped_; }
  // The caller will ask for at least this many bytes more (the rest of the
  // data fork and its CRC). Lines that are certainly needed for them are
  // then read before the bytes at hand run out; no line is read that would
  // not have been read anyway.
  void Expect(uint64_t bytes) { expect_ = bytes; }

 private:
  void ReadMore();
  bool NextLineIsNeeded() const;
  void Unpack(const char* text, std::size_t len);

  TextInput& input_;
  const DecodeTable& table_;
  const GroupKernel kernel_;
  CodecHost& host_;
  StepCounter steps_;

  bool atLineStart_ = true;
  bool firstLine_ = true;
  bool ended_ = false;  // no more text will be read
  bool skipped_ = false;

  // 6-bit layer: characters into compressed bytes.
  unsigned phase_ = 0;
  uint8_t prev_ = 0;
  uint8_t comp_[kHeldSize + kKernelSlack];
  std::size_t compPos_ = 0;
  std::size_t compLen_ = 0;

  // Run-length layer: the run being handed out.
  uint8_t runByte_ = 0;
  uint32_t runLeft_ = 0;
  // The next token's first byte (always the byte it stands for) was handed
  // out before the token could be decided.
  bool headTaken_ = false;
  uint64_t expect_ = 0;
};

bool HqxStream::NextLineIsNeeded() const {
  const uint64_t atHand = compLen_ - compPos_;
  return !ended_ && compLen_ + kMostPerPiece <= kHeldSize &&
         expect_ > runLeft_ + kMostExpansion * atHand + kMostCutToken;
}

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
    // Plain bytes, the common case, without the token reader: every byte
    // up to the one before the next marker (which may start a run), and
    // never the last byte at hand (the next may be a marker).
    if (!headTaken_ && compPos_ + 1 < compLen_) {
      const uint8_t* from = comp_ + compPos_;
      const std::size_t span = compLen_ - compPos_;
      const auto* m = static_cast<const uint8_t*>(std::memchr(from, kMarker, span));
      std::size_t plain = m ? (m == from ? 0 : static_cast<std::size_t>(m - from) - 1) : span - 1;
      plain = std::min(plain, n - got);
      std::memcpy(dst + got, from, plain);
      got += plain;
      compPos_ += plain;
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
    do {
      ReadMore();
    } while (NextLineIsNeeded());
  }
  expect_ = expect_ > got ? expect_ - got : 0;
  return got;
}

// One piece of a line. The first line loses a leading ":"; a line ending in
// ":" ends the text after its other characters, as do an empty line and the
// end of the input.
void HqxStream::ReadMore() {
  const char* piece = nullptr;
  std::size_t len = 0;
  bool lineEnded = false;
  if (!input_.PeekPiece(kPiece, piece, len, lineEnded)) {
    ended_ = true;
    return;
  }
  const bool lineStart = atLineStart_;
  atLineStart_ = lineEnded;
  if (lineStart && lineEnded && len == 0) {
    ended_ = true;
    return;
  }
  const char* text = piece;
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
  if (compLen_ + kMostPerPiece > kHeldSize) {
    const std::size_t left = compLen_ - compPos_;
    std::memmove(comp_, comp_ + compPos_, left);
    compPos_ = 0;
    compLen_ = left;
  }
  uint8_t* o = comp_ + compLen_;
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
  // Whole groups by the line kernel, which writes its scratch into the
  // slack behind comp_; the scalar loop does what it leaves.
  const std::size_t whole = static_cast<std::size_t>(end - c) / 4 * 4;
  if (whole > 0 && kernel_.DecodeLine(reinterpret_cast<const char*>(c), whole, o)) {
    c += whole;
    o += whole / 4 * 3;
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

inline uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Characters of the 6-bit layer, with a line break after every 64th. The
// break is held back until another character follows, so that the closing
// colon always stands right after the last data character.
class HqxWriter {
 public:
  explicit HqxWriter(char* text) : text_(text) {}

  // The bytes of `count / 3` whole groups.
  void PutGroups(const uint8_t* b, std::size_t count) {
    for (std::size_t i = 0; i + 3 <= count; i += 3) {
      const unsigned v = (unsigned{b[i]} << 16) | (unsigned{b[i + 1]} << 8) | b[i + 2];
      Put(v >> 18);
      Put(v >> 12);
      Put(v >> 6);
      Put(v);
    }
  }
  // The last one or two bytes of the stream as two or three characters.
  void PutTail(const uint8_t* b, std::size_t count) {
    const unsigned v = (unsigned{b[0]} << 16) | (count > 1 ? unsigned{b[1]} << 8 : 0u);
    Put(v >> 18);
    Put(v >> 12);
    if (count > 1) Put(v >> 6);
  }
  void WriteTo(Output& output) {
    output.Write(text_, used_);
    used_ = 0;
  }

 private:
  void Put(unsigned value) {
    if (breakDue_) {
      text_[used_++] = '\r';
      text_[used_++] = '\n';
      breakDue_ = false;
    }
    text_[used_++] = kBinHexAlphabet[value & 63];
    if (++column_ == kLineWidth) {
      column_ = 0;
      breakDue_ = true;
    }
  }

  char* text_;
  std::size_t used_ = 0;
  int column_ = 1;  // the opening colon counts
  bool breakDue_ = false;
};

// Name length, name, version, type, creator, flags, both fork lengths and the
// CRC of all that. Returns its size.
std::size_t BuildHeader(uint8_t* h, std::string_view name, uint32_t dataLength) {
  const std::size_t n = std::min(name.size(), kMaxEncodeName);
  std::size_t i = 0;
  h[i++] = static_cast<uint8_t>(n);
  std::memcpy(h + i, name.data(), n);
  i += n;
  h[i++] = 0;
  std::memcpy(h + i, "Bin BRYX", 8);
  i += 8;
  h[i++] = 0;
  h[i++] = 0;
  for (int shift = 24; shift >= 0; shift -= 8) h[i++] = static_cast<uint8_t>(dataLength >> shift);
  for (int k = 0; k < 4; ++k) h[i++] = 0;
  const uint16_t crc = BinHexCrc(0, h, i);
  h[i++] = static_cast<uint8_t>(crc >> 8);
  h[i++] = static_cast<uint8_t>(crc);
  return i;
}

// The CRCs after the last block are appended as they are, never joined into
// a run; a 0x90 among them is escaped.
std::size_t AppendCrcs(uint8_t* out, uint16_t dataCrc) {
  std::size_t o = 0;
  for (uint8_t b : {static_cast<uint8_t>(dataCrc >> 8), static_cast<uint8_t>(dataCrc)}) {
    out[o++] = b;
    if (b == kMarker) out[o++] = 0;
  }
  out[o++] = 0;  // the CRC of the empty resource fork
  out[o++] = 0;
  return o;
}

}  // namespace

void DecodeBinHex(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host) {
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
  if (got < headerSize || BinHexCrc(0, header, n + 20) != headerCrc) {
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
    stream.Expect(uint64_t{remaining} + 2);
    std::size_t used = 0;
    while (remaining > 0) {
      const std::size_t want = std::min<std::size_t>(size - used, remaining);
      const std::size_t k = stream.Read(out + used, want);
      crc = BinHexCrc(crc, out + used, k);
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

void EncodeBinHex(BinaryInput& input, Output& output, std::string_view name, CodecHost& host) {
  // The header holds the data fork length in 32 bits: a larger file can't be
  // carried, and a wrapped length would silently corrupt it.
  if (input.Length() > 0xFFFFFFFFull) {
    host.ShowMessage({"File is too large for BinHex 4.0 (4 GB at most)!", kCaptionError,
                      Buttons::Ok, Icon::Error});
    return;
  }
  Buffer compBuffer = host.Allocate(kCompSize);
  Buffer workBuffer = host.Allocate(kWorkSize);
  if (!compBuffer || !workBuffer) {
    host.ShowNoMemory();
    return;
  }
  auto* comp = reinterpret_cast<uint8_t*>(compBuffer.get());
  // The work buffer holds a block's bytes until they are compressed, then
  // the block's characters.
  auto* raw = reinterpret_cast<uint8_t*>(workBuffer.get());
  HqxWriter writer(workBuffer.get());

  const uint64_t length = input.Length();
  StepCounter steps(static_cast<uint32_t>(length / 35));
  host.ResetProgress();
  output.Write(kIntroLine);
  output.Write(":");

  uint8_t header[kMaxEncodeName + kHeaderFixed];
  std::size_t headerSize = BuildHeader(header, name, static_cast<uint32_t>(length));

  uint16_t crc = 0;
  std::size_t left = 0;  // compressed bytes short of a group, kept for the next block
  bool last = host.SkipRequested();
  bool skipped = last;
  while (!last) {
    // The first block carries the header in front of its data bytes.
    std::memcpy(raw, header, headerSize);
    const std::size_t want = kBlock - headerSize;
    const std::size_t got = input.Read(reinterpret_cast<char*>(raw + headerSize), want);
    last = got < want;
    crc = BinHexCrc(crc, raw + headerSize, got);
    std::size_t count = left + BinHexRleCompress(raw, headerSize + got, comp + left);
    headerSize = 0;
    steps.Add(host, got);
    if (last) count += AppendCrcs(comp + count, crc);

    std::size_t done = 0;
    while (count - done >= 3) {
      const std::size_t k = std::min(kPieceBytes, (count - done) / 3 * 3);
      writer.PutGroups(comp + done, k);
      done += k;
      host.PumpMessages();
      if (host.SkipRequested()) {
        skipped = true;
        break;
      }
    }
    if (skipped) break;
    left = count - done;
    if (last && left > 0) writer.PutTail(comp + done, left);
    std::memmove(comp, comp + done, left);
    writer.WriteTo(output);
  }
  writer.WriteTo(output);
  output.Write(":\r\n\r\n");
  host.FillProgress();
  output.Flush();
}

}  // namespace korv
