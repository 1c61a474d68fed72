// SPDX-License-Identifier: MIT
#include "codecs/base64.h"

#include <algorithm>
#include <cstring>

#include "codecs/group_kernels.h"
#include "codecs/text_blanks.h"

namespace korv {

namespace {

constexpr std::size_t kBatchSize = 16384;
constexpr std::size_t kBatchShrink = 193;
constexpr std::size_t kBatchMinimum = 800;
// 64 groups of a piece, one filled group, and the scratch a line kernel may
// write past its bytes.
constexpr std::size_t kBatchReserve = 195 + kKernelSlack;

constexpr std::size_t kLineBuffer = 257;  // 256 characters of text and a spare
constexpr std::size_t kMaxText = 256;
constexpr uint32_t kCharsPerLine = 78;  // for the step size: a 76-character line and CR LF

constexpr std::size_t kLineBytes = 57;  // 36 lines make the 2052 bytes of a block
// The text of a block: 36 lines of 76 characters with CR LF, and a little spare.
constexpr std::size_t kBlockText = 36 * 78 + 5;

// Number of "=" at the end of text[0, n).
std::size_t TrailingPads(const char* text, std::size_t n) {
  std::size_t k = 0;
  while (k < n && text[n - 1 - k] == '=') ++k;
  return k;
}

}  // namespace

bool DecodeBatch::Start(CodecHost& host) {
  std::size_t got = 0;
  buffer_ = host.AllocateShrinking(kBatchSize, kBatchShrink, kBatchMinimum, got);
  if (!buffer_) {
    host.ShowNoMemory();
    return false;
  }
  data_ = reinterpret_cast<uint8_t*>(buffer_.get());
  limit_ = got - kBatchReserve;
  host.ResetProgress();
  host.Repaint();
  return true;
}

void DecodeBatch::Drop(Output& output, std::size_t n) {
  if (n <= held_) {
    held_ -= n;
    return;
  }
  // Only a very long line of "=" reaches back past a write.
  uint64_t back = n - held_;
  held_ = 0;
  written_ -= back;
  output.Truncate(output.Length() - back);
}

void DecodeBatch::WriteOut(Output& output) {
  if (held_ == 0) return;
  output.Write(data_, held_);
  written_ += held_;
  held_ = 0;
}

void DecodeBatch::Finish(Output& output, CodecHost& host) {
  WriteOut(output);
  host.FillProgress();
  output.Flush();
}

bool IsBase64DataLine(const char* s, std::size_t n) {
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;  // added in transport
  if (n < 16 || n % 4 != 0) return false;
  std::size_t pads = 0;
  while (pads < 2 && s[n - 1 - pads] == '=') ++pads;
  bool notLetter = pads != 0;  // a long word is no data
  for (std::size_t i = 0; i < n - pads; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!letter && !other) return false;
    notLetter = notLetter || other;
  }
  return notLetter;
}

bool IsBase64Text(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!InBase64Alphabet(c) && c != '=' && !IsTextBlank(c)) return false;
  }
  return true;
}

namespace {

// Whether the line after a blank one is more of the data; the input stays
// where it is.
bool DataGoesOn(TextInput& input) {
  const uint64_t at = input.Tell();
  const char* line = nullptr;
  std::size_t len = 0;
  bool ended = false;
  const bool goesOn =
      input.PeekPiece(kMaxText, line, len, ended) && ended && IsBase64DataLine(line, len);
  input.Seek(at);
  return goesOn;
}

}  // namespace

// The section state is the carry (the 0 to 3 characters of a line that did
// not make a whole group; they start the next line's text) and, within one
// line, the run of "=" at the end of what it has decoded. A line longer than
// one read is taken in pieces that carry into each other, so it decodes as if
// read whole: only its first piece faces the end tests.
void DecodeBase64(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host) {
  DecodeBase64EndedByText(input, output, table, host);
}

bool DecodeBase64EndedByText(TextInput& input, Output& output, const DecodeTable& table,
                             CodecHost& host) {
  bool endedAtText = false;
  DecodeBatch batch;
  if (!batch.Start(host)) return false;
  StepCounter progress(DecodeStepSize(input.Length(), kCharsPerLine));
  const GroupKernel kernel(table, BestKernelLevel());

  char text[kLineBuffer];
  std::size_t carried = 0;
  bool lineStart = true;
  uint64_t lineFrom = 0;  // batch.Produced() when the line began
  std::size_t pads = 0;   // "=" at the end of the line's decoded characters
  // The length of the last line that came whole, as a multiple of 4, with
  // nothing carried into it; 0 while there is none. Lines of that length
  // are tried where they lie in the input's buffer first.
  std::size_t quick = 0;

  // Decodes the 1 to 3 carried characters filled up with "=", as a line of
  // their own.
  auto finishCarry = [&] {
    if (carried == 0) return;
    uint64_t from = batch.Produced();
    std::fill(text + carried, text + 4, '=');
    DecodeGroups(table, text, 1, batch.Tail());
    batch.Grow(3);
    batch.Drop(output, std::min<uint64_t>(TrailingPads(text, 4), batch.Produced() - from));
    carried = 0;
  };

  while (!host.SkipRequested()) {
    // The usual line: as long as the last, clean, not a boundary, with no
    // "=" at its end, so it neither carries nor takes bytes back.
    if (quick != 0 && lineStart && carried == 0) {
      const char* s = nullptr;
      std::size_t taken = 0;
      if (input.PeekLineOf(quick, s, taken) && s[quick - 1] != '=' &&
          !(s[0] == '-' && s[1] == '-') && kernel.DecodeCleanLine(s, quick, batch.Tail())) {
        input.Consume(taken);
        batch.Grow(quick / 4 * 3);
        batch.WriteIfFull(output);
        progress.Add(host, quick);
        host.PumpMessages();
        continue;
      }
    }
    std::size_t len = 0;
    bool ended = false;
    const bool wholeLine = lineStart && carried == 0;
    const uint64_t lineAt = input.Tell();
    if (!input.ReadPiece(text + carried, kMaxText - carried, len, ended)) {
      finishCarry();
      break;
    }
    char* piece = text + carried;
    if (lineStart && len >= 2 && piece[0] == '-' && piece[1] == '-') {
      finishCarry();
      break;  // a MIME boundary ends the body; it stays consumed
    }
    // The usual piece: its whole groups decoded at once by a kernel that
    // vouches for them holding no white space.
    std::size_t n = carried + len;
    std::size_t rest = n % 4;
    std::size_t used = n - rest;
    const bool decoded = len >= 4 && kernel.DecodeCleanLine(text, used, batch.Tail()) &&
                         !HasTextBlank(text + used, rest);
    // A line that is no Base64 text ends the data and is left for what
    // reads the input next. A clean kernel vouches for the alphabet of the
    // groups it decoded.
    if (lineStart && !(decoded ? IsBase64Text(text + used, rest) : IsBase64Text(piece, len))) {
      input.Seek(lineAt);
      finishCarry();
      endedAtText = true;
      break;
    }
    if (!decoded) {
      // White space is no data: it is dropped before the groups are counted,
      // so a line that holds nothing else reads as an empty line.
      if (HasTextBlank(piece, len)) len = DropTextBlanks(piece, len);
      if (lineStart && len == 0 && ended) {
        if (DataGoesOn(input)) continue;  // white space inside the data
        finishCarry();
        break;  // a blank line ends the body; it stays consumed
      }
    }
    if (lineStart) {
      lineFrom = batch.Produced();
      pads = 0;
    }
    if (!decoded) {
      // A line of fewer than four characters is carried like any other
      // rest: line breaks are no data. At the end of the body the carried
      // characters are filled up with "=", so a short last line "QQ" reads
      // as "QQ==".
      n = carried + len;
      rest = n % 4;
      used = n - rest;
      if (!kernel.DecodeLine(text, used, batch.Tail()))
        DecodeGroups(table, text, used / 4, batch.Tail());
    }
    batch.Grow(used / 4 * 3);

    std::size_t tail = TrailingPads(text, used);
    pads = tail == used ? pads + tail : tail;
    std::memcpy(text, text + used, rest);
    carried = rest;

    quick = wholeLine && ended && len >= 4 && len % 4 == 0 ? len : 0;
    lineStart = ended;
    if (ended) {
      // "=" take back only bytes of their own line.
      batch.Drop(output, std::min<uint64_t>(pads, batch.Produced() - lineFrom));
    }
    batch.WriteIfFull(output);
    progress.Add(host, used);
    host.PumpMessages();
  }

  batch.Finish(output, host);
  return endedAtText;
}

void EncodeBase64(BinaryInput& input, Output& output, CodecHost& host) {
  const SixBitEncoder encoder(kBase64Alphabet, BestKernelLevel());
  auto line = [&encoder](const uint8_t* bytes, std::size_t k, char* o) {
    o = encoder.Encode(bytes, k / 3, o);
    if (k % 3 != 0) {
      o = EncodeShortGroup(kBase64Alphabet, bytes + k / 3 * 3, k % 3, o);
      *o++ = '=';
      if (k % 3 == 1) *o++ = '=';
    }
    *o++ = '\r';
    *o++ = '\n';
    return o;
  };
  if (!EncodeLines(
          input, output, host, kEncodeInBlock, kLineBytes, kBlockText, [] {}, line))
    return;
  output.Write("\r\n");
  host.FillProgress();
  output.Flush();
}

}  // namespace korv
