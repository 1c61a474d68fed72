// SPDX-License-Identifier: MIT
#include "codecs/uuxx.h"

#include <algorithm>

#include "codecs/base64.h"
#include "codecs/group_kernels.h"

namespace korv {

namespace {

constexpr std::size_t kMaxLine = 256;
constexpr std::size_t kLineBuffer = kMaxLine + 4;  // room to fill the last group
constexpr uint32_t kCharsPerLine = 63;             // a full line ("M" and 60) and CR LF

constexpr std::size_t kLineBytes = 45;
constexpr std::size_t kBlockFill = kLineBytes * 44;  // 1980 of the block's 2052
constexpr std::size_t kBlockText = 2777;             // 44 lines of 63 characters with CR LF

// Empty, "+", the grave accent, "~", or "end" in any case.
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

// The length character caps a line's bytes at 63, which at most 21 groups
// give, so only the groups that can count are decoded; the characters of a
// line past 256 are read and dropped (they could only have given bytes that
// the cap removes).
void DecodeUuXx(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host) {
  DecodeBatch batch;
  if (!batch.Start(host)) return;
  StepCounter progress(DecodeStepSize(input.Length(), kCharsPerLine));
  const GroupKernel kernel(table, BestKernelLevel());

  char line[kLineBuffer];
  // The length of the last line that came whole with only whole groups; 0
  // while there is none. Lines of that length whose length character asks
  // for all their groups are decoded where they lie in the input's buffer.
  std::size_t quick = 0;
  while (!host.SkipRequested()) {
    if (quick != 0) {
      const char* s = nullptr;
      std::size_t taken = 0;
      if (input.PeekLineOf(quick, s, taken) && s[0] != '\n') {
        const std::size_t count = table[static_cast<unsigned char>(s[0])];
        const std::size_t groups = (quick - 1) / 4;
        if ((count + 2) / 3 >= groups && kernel.DecodeLine(s + 1, groups * 4, batch.Tail())) {
          input.Consume(taken);
          batch.Grow(std::min(count, groups * 3));
          batch.WriteIfFull(output);
          progress.Add(host, quick);
          host.PumpMessages();
          continue;
        }
      }
    }
    std::size_t n = 0;
    bool ended = false;
    if (!input.ReadPiece(line, kMaxLine, n, ended)) break;
    quick = ended && n >= 5 && (n - 1) % 4 == 0 ? n : 0;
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
      if (!input.ReadPiece(line, kMaxLine, more, ended)) break;
      chars += more;
    }
    batch.WriteIfFull(output);
    progress.Add(host, chars);
    host.PumpMessages();
  }

  batch.Finish(output, host);
}

void EncodeUuXx(BinaryInput& input, Output& output, std::string_view name, CodeFormat format,
                CodecHost& host) {
  const bool xx = format == CodeFormat::XX;
  const char* alphabet = xx ? kXxAlphabet : kUuEncodeAlphabet;
  auto begin = [&] {
    output.Write("begin 644 ");
    output.Write(name);
    output.Write("\r\n");
  };
  const SixBitEncoder encoder(alphabet, BestKernelLevel());
  auto line = [alphabet, &encoder](const uint8_t* bytes, std::size_t k, char* o) {
    *o++ = alphabet[k];
    o = encoder.Encode(bytes, k / 3, o);
    if (k % 3 != 0) o = EncodeShortGroup(alphabet, bytes + k / 3 * 3, k % 3, o);
    *o++ = '\r';
    *o++ = '\n';
    return o;
  };
  if (!EncodeLines(input, output, host, kBlockFill, kLineBytes, kBlockText, begin, line)) return;
  output.Write(xx ? "+\r\nend\r\n\r\n" : "`\r\nend\r\n\r\n");
  host.FillProgress();
  output.Flush();
}

}  // namespace korv
