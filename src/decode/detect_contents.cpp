// SPDX-License-Identifier: MIT
#include "decode/detect_contents.h"

#include <string>
#include <string_view>

#include "codecs/text_blanks.h"

namespace korv {
namespace {

// Per alphabet: 0 = nothing telling seen yet, 1 = all telling characters fit,
// 2 = one did not fit.
enum : uint8_t { kUnseen = 0, kFits = 1, kMisfit = 2 };
enum Alphabet { kXx, kUu, kBase64, kBinHex, kSixBitCount };

bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Digits, "+" and the capitals other than O and W are in every alphabet.
bool TellsNothing(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '+' || (c >= 'A' && c <= 'Z' && c != 'O' && c != 'W');
}

bool InClass(Alphabet a, unsigned char c) {
  switch (a) {
    case kXx:
      return IsLower(c) || c == 'O' || c == 'W' || c == '-';
    case kUu:
      return (c >= 0x20 && c <= 0x60) || c == '~';
    case kBase64:
      return IsLower(c) || c == 'O' || c == 'W' || c == '/' || c == '=';
    case kBinHex:
      return (c >= 0x21 && c <= 0x2D) ||
             (c >= 'a' && c <= 'r' && c != 'g' && c != 'n' && c != 'o') || c == '@' || c == '[' ||
             c == '`' || c == ':';
    case kSixBitCount:
      break;
  }
  return false;
}

bool IsBtoaChar(unsigned char c) { return (c >= 0x21 && c <= 0x75) || c == 'y' || c == 'z'; }

bool StartsWithNoCase(std::string_view s, std::string_view lowerPrefix) {
  if (s.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != static_cast<unsigned char>(lowerPrefix[i]))
      return false;
  }
  return true;
}

// The state that stands for `format`; -1 for btoa, which has none among the four.
int StateOf(CodeFormat format) {
  switch (format) {
    case CodeFormat::XX:
      return kXx;
    case CodeFormat::UU:
      return kUu;
    case CodeFormat::MIME:
      return kBase64;
    case CodeFormat::BinHex:
      return kBinHex;
    default:
      return -1;
  }
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsTextBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The lines that end a section's data for this purpose, read before they are
// examined: an empty line (or one of white space only), a MIME boundary (the
// next part's headers are no data of this one), a short "end" line and an
// "xbtoa" line.
bool EndsData(std::string_view line) {
  line = TrimTrailingBlanks(line);
  return line.empty() || (line.size() >= 2 && line[0] == '-' && line[1] == '-') ||
         (line.size() <= 3 && StartsWithNoCase(line, "end")) || StartsWithNoCase(line, "xbtoa");
}

// BinHex text ends with the line that ends in ":" (the first line's opening
// ":" does not count); what follows it is no data of the section.
bool EndsBinHexText(std::string_view line, bool first) {
  line = TrimTrailingBlanks(line);
  if (first && !line.empty() && line.front() == ':') line.remove_prefix(1);
  return !line.empty() && line.back() == ':';
}

}  // namespace

bool DetectFromContents(DecodeContext& ctx, TextInput& input, CodeFormat& format) {
  std::string line;
  const CodeFormat header = format;
  const int own = StateOf(header);

  // Examine from the first line that is not empty; the decoder later starts
  // where the input is now.
  const uint64_t start = input.Tell();
  uint64_t pos = start;
  while (input.ReadLine(line) && IsBlankText(line)) pos = input.Tell();
  input.Seek(pos);
  // yEnc data uses nearly every byte value, so its characters tell nothing;
  // its keyword lines do.
  if (line.starts_with("=ybegin ") || line.starts_with("=ypart ")) {
    input.Seek(start);
    format = CodeFormat::Yenc;
    return true;
  }

  uint8_t state[kSixBitCount] = {kUnseen, kUnseen, kUnseen, kUnseen};
  uint8_t btoa = kUnseen;
  bool decided = false;

  bool first = true;
  while (!decided && !ctx.host.SkipRequested() && input.ReadLine(line) && !EndsData(line)) {
    for (char ch : line) {
      unsigned char c = static_cast<unsigned char>(ch);
      // White space is no data of any of the formats.
      if (TellsNothing(c) || IsTextBlank(c)) continue;
      int sum = 0;
      for (int a = 0; a < kSixBitCount; ++a) {
        if (state[a] != kMisfit) state[a] = InClass(static_cast<Alphabet>(a), c) ? kFits : kMisfit;
        sum += state[a];
      }
      if (btoa != kMisfit) {
        if (IsBtoaChar(c)) {
          btoa = kFits;
          if (c == 'y') ctx.btoaVersion5 = true;
        } else if (btoa == kUnseen) {
          btoa = kMisfit;
        }
      }
      // Nothing fits any more, or only the header's own format: nothing more
      // to learn. Another format that alone still fits has to fit the rest
      // of the data too before it may replace the header's.
      if (sum == 8 || (sum == 7 && (own < 0 || state[own] == kFits))) {
        decided = true;
        break;
      }
    }
    ctx.host.PumpMessages();
    if (header == CodeFormat::BinHex && EndsBinHexText(line, first)) break;
    first = false;
  }
  input.Seek(start);

  int fitting = 0;
  Alphabet only = kXx;
  for (int a = 0; a < kSixBitCount; ++a) {
    if (state[a] == kFits) {
      ++fitting;
      only = static_cast<Alphabet>(a);
    }
  }
  if (fitting == 1) {
    static constexpr CodeFormat kFormats[kSixBitCount] = {CodeFormat::XX, CodeFormat::UU,
                                                          CodeFormat::MIME, CodeFormat::BinHex};
    format = kFormats[only];
    return true;
  }
  if (fitting == 0 && btoa == kFits) {
    format = CodeFormat::BtoA;
    return true;
  }
  return false;
}

}  // namespace korv
