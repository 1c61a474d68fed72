// SPDX-License-Identifier: MIT
#include "util/utf8.h"

namespace korv {

// `at` must be below s.size(), since s[at] is read unchecked; both loops below keep to that.
std::size_t Utf8CharLength(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  std::size_t n = 0;  // continuation bytes after the lead
  if (b < 0x80) return 1;
  // C0 and C1 could only start overlong forms, so they fall through to 0.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 3;
  } else {
    return 0;
  }
  // The difference counts the lead too: E2 82 at the end gives 2 <= 2, cut short.
  if (s.size() - at <= n) return 0;
  for (std::size_t k = 1; k <= n; ++k)
    if (!IsUtf8Continuation(static_cast<unsigned char>(s[at + k]))) return 0;
  const auto c = static_cast<unsigned char>(s[at + 1]);
  // E0 80 to E0 9F would be overlong; ED A0 upwards encodes surrogates, from U+D800.
  if (n == 2 && ((b == 0xE0 && c < 0xA0) || (b == 0xED && c >= 0xA0))) return 0;
  // F4 90 would start at U+110000.
  if (n == 3 && ((b == 0xF0 && c < 0x90) || (b == 0xF4 && c >= 0x90))) return 0;
  return n + 1;
}

bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = Utf8CharLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void AppendUtf8Replacing(std::string_view s, std::string& out) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = Utf8CharLength(s, i);
    if (n == 0) {
      out += kReplacementChar;
      // Only one byte is skipped, so E2 82 41 gives two replacements, then "A".
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
}

}  // namespace korv
