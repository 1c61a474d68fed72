// SPDX-License-Identifier: MIT
// Compressed RTF, the form Outlook keeps a rich-text body in: a header (the
// compressed size, the raw size, the kind, a CRC), then either the text as
// it is or runs of a control byte and eight tokens, each a literal byte or a
// reference into a 4096-byte window that starts out holding a fixed RTF
// preamble. The window is all that is kept; the text is written as it comes.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "codecs/crc32.h"
#include "decode/tnef.h"

namespace korv {
namespace {

constexpr uint32_t kCompressed = 0x75465A4C;    // "LZFu"
constexpr uint32_t kUncompressed = 0x414C454D;  // "MELA"
constexpr std::size_t kHeader = 16;
constexpr std::size_t kWindow = 4096;
constexpr std::size_t kBlock = 64 * 1024;

constexpr char kPreamble[] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
    "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
    "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
static_assert(sizeof kPreamble - 1 == 207);

uint32_t Le32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Bytes of a range, a block at a time; false once they are used up.
class RangeReader {
 public:
  RangeReader(ByteSource& source, TnefRange range)
      : source_(source), range_(range), block_(new unsigned char[kBlock]) {}
  bool Next(unsigned char& byte) {
    if (pos_ == len_ && !Fill()) return false;
    byte = block_[pos_++];
    return true;
  }
  bool Failed() const { return failed_; }
  // The compressed data's CRC, of every byte read so far.
  uint32_t Crc() const { return crc_; }

 private:
  bool Fill() {
    if (range_.length == 0) return false;
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(range_.length, kBlock));
    if (ReadFull(source_, range_.offset, reinterpret_cast<char*>(block_.get()), n) !=
        static_cast<long>(n)) {
      failed_ = true;
      return false;
    }
    // The CRC starts at 0 and is not inverted at the end, unlike the zlib
    // one it shares its table with.
    crc_ = ~Crc32(~crc_, block_.get(), n);
    range_.offset += n;
    range_.length -= n;
    pos_ = 0;
    len_ = n;
    return true;
  }
  ByteSource& source_;
  TnefRange range_;
  std::unique_ptr<unsigned char[]> block_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  uint32_t crc_ = 0;
  bool failed_ = false;
};

// Output gathered into blocks, so that each byte costs no write call.
class BlockWriter {
 public:
  explicit BlockWriter(Output& out) : out_(out), block_(new char[kBlock]) {}
  bool Put(char c) {
    block_[held_++] = c;
    return held_ < kBlock || Flush();
  }
  bool Flush() {
    const bool ok = out_.Write(block_.get(), held_);
    held_ = 0;
    return ok;
  }

 private:
  Output& out_;
  std::unique_ptr<char[]> block_;
  std::size_t held_ = 0;
};

}  // namespace

bool WriteTnefRtf(ByteSource& source, TnefRange range, Output& out, std::string& why) {
  unsigned char head[kHeader];
  if (range.length < kHeader || ReadFull(source, range.offset, reinterpret_cast<char*>(head),
                                         kHeader) != static_cast<long>(kHeader)) {
    why = "The RTF body is cut short.";
    return false;
  }
  const uint64_t compSize = Le32(head);
  const uint64_t rawSize = Le32(head + 4);
  const uint32_t kind = Le32(head + 8);
  const uint32_t crc = Le32(head + 12);
  // The size counts the header after itself.
  if (compSize < kHeader - 4 || compSize + 4 > range.length) {
    why = "The RTF body is longer than its data.";
    return false;
  }
  const TnefRange contents{range.offset + kHeader, compSize + 4 - kHeader};
  if (kind == kUncompressed) {
    const TnefRange raw{contents.offset, std::min(contents.length, rawSize)};
    if (!CopyTnefRange(source, raw, out)) return false;
    if (raw.length < rawSize) why = "The RTF body is cut short.";
    return raw.length == rawSize;
  }
  if (kind != kCompressed) {
    why = "The RTF body is compressed in a way this program does not read.";
    return false;
  }
  std::array<char, kWindow> window{};
  std::memcpy(window.data(), kPreamble, sizeof kPreamble - 1);
  std::size_t write = sizeof kPreamble - 1;
  RangeReader in(source, contents);
  BlockWriter text(out);
  uint64_t produced = 0;
  bool ended = false;
  unsigned char control = 0;
  while (!ended && in.Next(control)) {
    for (int bit = 0; bit < 8 && !ended; ++bit) {
      if ((control & (1u << bit)) == 0) {
        unsigned char literal = 0;
        if (!in.Next(literal)) break;
        window[write] = static_cast<char>(literal);
        write = (write + 1) % kWindow;
        if (!text.Put(static_cast<char>(literal))) return false;
        ++produced;
        continue;
      }
      unsigned char hi = 0, lo = 0;
      if (!in.Next(hi) || !in.Next(lo)) break;
      const unsigned reference = (unsigned{hi} << 8) | lo;
      std::size_t from = reference >> 4;
      const unsigned count = (reference & 0xF) + 2;
      // A reference to the place being written ends the data.
      if (from == write) {
        ended = true;
        break;
      }
      for (unsigned k = 0; k < count; ++k) {
        const char byte = window[from];
        from = (from + 1) % kWindow;
        window[write] = byte;
        write = (write + 1) % kWindow;
        if (!text.Put(byte)) return false;
        ++produced;
      }
    }
  }
  if (!text.Flush() || out.Failed()) return false;
  if (in.Failed()) return false;
  if (!ended) {
    why = "The RTF body is cut short.";
    return false;
  }
  // The CRC covers every byte of the contents, padding after the end too.
  unsigned char rest = 0;
  while (in.Next(rest)) {
  }
  if (in.Failed()) return false;
  (void)produced;
  if (in.Crc() != crc) {
    why = "The RTF body does not fit its check value.";
    return false;
  }
  return true;
}

}  // namespace korv
