// SPDX-License-Identifier: MIT
#include "decode/detect_contents.h"

#include <string>
#include <string_view>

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

// The lines that end a section's data for this purpose.
bool EndsData(std::string_view line) {
  return line.empty() || (line.size() <= 3 && StartsWithNoCase(line, "end")) ||
         StartsWithNoCase(line, "xbtoa");
}

}  // namespace

bool DetectFromContents(DecodeContext& ctx, TextInput& input, CodeFormat& format) {
  std::string line;

  // Examine from the first line that is not empty; the decoder later starts
  // where the input is now.
  const uint64_t start = input.Tell();
  uint64_t pos = start;
  while (input.ReadLine(line) && line.empty()) pos = input.Tell();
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

  while (!decided && !ctx.host.SkipRequested() && input.ReadLine(line) && !EndsData(line)) {
    for (char ch : line) {
      unsigned char c = static_cast<unsigned char>(ch);
      if (TellsNothing(c)) continue;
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
      // At most one of the four still fits: nothing more to learn.
      if (sum >= 7) {
        decided = true;
        break;
      }
    }
    ctx.host.PumpMessages();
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
