// SPDX-License-Identifier: MIT
// The Base64 and UU/XX line decoders as they were before they decoded the
// usual line where it lies in the input's buffer: every line read with
// ReadPiece. Kept as the reference they must agree with (fuzz_line_codecs).
#include <algorithm>
#include <cstring>

#include "codecs/base64.h"
#include "codecs/group_kernels.h"
#include "codecs/text_blanks.h"
#include "line_codecs_reference.h"

namespace korv {

namespace {

constexpr std::size_t kB64LineBuffer = 257;
constexpr std::size_t kB64MaxText = 256;
constexpr uint32_t kB64CharsPerLine = 78;

constexpr std::size_t kUuMaxLine = 256;
constexpr std::size_t kUuLineBuffer = kUuMaxLine + 4;
constexpr uint32_t kUuCharsPerLine = 63;

std::size_t TrailingPads(const char* text, std::size_t n) {
  std::size_t k = 0;
  while (k < n && text[n - 1 - k] == '=') ++k;
  return k;
}

bool IsEndLine(const char* line, std::size_t n) {
  if (n == 0) return true;
  if (n == 1) return line[0] == '+' || line[0] == '`' || line[0] == '~';
  if (n == 3) {
    auto lower = [](char c) { return static_cast<char>(c | 0x20); };
    return lower(line[0]) == 'e' && lower(line[1]) == 'n' && lower(line[2]) == 'd';
  }
  return false;
}

}  // namespace

void DecodeBase64Reference(TextInput& input, Output& output, const DecodeTable& table,
                           CodecHost& host) {
  DecodeBatch batch;
  if (!batch.Start(host)) return;
  StepCounter progress(DecodeStepSize(input.Length(), kB64CharsPerLine));
  const GroupKernel kernel(table, BestKernelLevel());

  char text[kB64LineBuffer];
  std::size_t carried = 0;
  bool lineStart = true;
  uint64_t lineFrom = 0;  // batch.Produced() when the line began
  std::size_t pads = 0;   // "=" at the end of the line's decoded characters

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
    std::size_t len = 0;
    bool ended = false;
    const uint64_t lineAt = input.Tell();
    if (!input.ReadPiece(text + carried, kB64MaxText - carried, len, ended)) {
      finishCarry();
      break;
    }
    char* piece = text + carried;
    if (lineStart && len >= 2 && piece[0] == '-' && piece[1] == '-') {
      finishCarry();
      break;  // a MIME boundary ends the body; it stays consumed
    }
    if (lineStart && !IsBase64Text(piece, len)) {
      input.Seek(lineAt);
      finishCarry();
      break;  // a line that is no Base64 text ends the body; it stays unread
    }
    // The usual piece: its whole groups decoded at once by a kernel that
    // vouches for them holding no white space.
    std::size_t n = carried + len;
    std::size_t rest = n % 4;
    std::size_t used = n - rest;
    const bool decoded = len >= 4 && kernel.DecodeCleanLine(text, used, batch.Tail()) &&
                         !HasTextBlank(text + used, rest);
    if (!decoded) {
      // White space is no data: it is dropped before the groups are counted,
      // so a line that holds nothing else reads as an empty line.
      if (HasTextBlank(piece, len)) len = DropTextBlanks(piece, len);
      if (lineStart && len == 0 && ended) {
        // A blank line inside the data: the next line is read and given back.
        const uint64_t at = input.Tell();
        char next[kB64LineBuffer];
        std::size_t nextLen = 0;
        bool nextEnded = false;
        const bool goesOn = input.ReadPiece(next, kB64MaxText, nextLen, nextEnded) && nextEnded &&
                            IsBase64DataLine(next, nextLen);
        input.Seek(at);
        if (goesOn) continue;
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
}

void DecodeUuXxReference(TextInput& input, Output& output, const DecodeTable& table,
                         CodecHost& host) {
  DecodeBatch batch;
  if (!batch.Start(host)) return;
  StepCounter progress(DecodeStepSize(input.Length(), kUuCharsPerLine));
  const GroupKernel kernel(table, BestKernelLevel());

  char line[kUuLineBuffer];
  while (!host.SkipRequested()) {
    std::size_t n = 0;
    bool ended = false;
    if (!input.ReadPiece(line, kUuMaxLine, n, ended)) break;
    if (ended && IsEndLine(line, n)) break;  // the end line stays consumed

    std::size_t count = table[static_cast<unsigned char>(line[0])];
    std::size_t groups = std::min((n - 1 + 3) / 4, (count + 2) / 3);
    // A last group cut short is filled with "~", which reads as 0.
    if (1 + groups * 4 > n) std::fill(line + n, line + 1 + groups * 4, '~');
    if (!kernel.DecodeLine(line + 1, groups * 4, batch.Tail()))
      DecodeGroups(table, line + 1, groups, batch.Tail());
    batch.Grow(std::min(count, groups * 3));

    uint64_t chars = n;
    while (!ended) {
      std::size_t more = 0;
      if (!input.ReadPiece(line, kUuMaxLine, more, ended)) break;
      chars += more;
    }
    batch.WriteIfFull(output);
    progress.Add(host, chars);
    host.PumpMessages();
  }

  batch.Finish(output, host);
}

}  // namespace korv
