// SPDX-License-Identifier: MIT
#include "util/utf8.h"

namespace korv {

// Walks the string one character at a time: the lead byte gives the number of continuation bytes,
// and the second byte settles the ranges the lead alone leaves open.
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;  // continuation bytes after the lead
    if (b >= 0xC2 && b <= 0xDF) {
      n = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3;
    } else if (b >= 0x80) {
      return false;
    }
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if (!IsUtf8Continuation(static_cast<unsigned char>(s[i + k]))) return false;
    const auto c = n ? static_cast<unsigned char>(s[i + 1]) : 0;
    // E0 80 80 would be an overlong form, ED A0 80 the surrogate U+D800.
    if (n == 2 && ((b == 0xE0 && c < 0xA0) || (b == 0xED && c >= 0xA0))) return false;
    if (n == 3 && ((b == 0xF0 && c < 0x90) || (b == 0xF4 && c >= 0x90))) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace korv
