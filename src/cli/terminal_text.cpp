// SPDX-License-Identifier: MIT
#include "cli/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace korv {

namespace {

void Hex(std::string& out, const char* format, unsigned value) {
  char buf[12];
  std::snprintf(buf, sizeof buf, format, value);
  out += buf;
}

bool Invisible(uint32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Length of the valid UTF-8 sequence at s (0 when it isn't one) and its code point.
std::size_t DecodeUtf8(std::string_view s, uint32_t& cp) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  // A continuation byte (0x80 to 0xBF) can't start a sequence and gives 0; 0xE2 gives 3.
  std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (len == 0 || c > 0xF4 || s.size() < len) return 0;
  // Keeps the payload bits of the lead byte: for a length of 2 the mask is 0x1F, for 3 it is 0x0F,
  // for 4 it is 0x07.
  cp = c & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not text.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // The bytes C0 80 decode to 0, which is below the two-byte minimum of 0x80, so they are refused.
  if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return len;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case 0x1B:
          out += "\\e";
          break;
        default:
          if (c < 0x20 || c == 0x7F) {
            Hex(out, "\\x%02X", c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    uint32_t cp = 0;
    std::size_t len = DecodeUtf8(text.substr(i), cp);
    if (len == 0) {
      // Just one byte is consumed, so a good character after a broken one survives: C3 41 comes
      // out as \xC3 and then A.
      Hex(out, "\\x%02X", c);
      ++i;
    } else if (Invisible(cp)) {
      Hex(out, "\\u%04X", cp);
      i += len;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace korv
