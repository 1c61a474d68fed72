// SPDX-License-Identifier: MIT
// White space in encoded text. Mailers and gateways leave blanks and tabs at
// line ends, double the CR of a line end, or break a line with a blank; none
// of it is data, and a line of nothing else reads as an empty line.
#pragma once

#include <cstddef>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace korv {

// Blank, tab, CR, vertical tab and form feed; a line feed never reaches a
// line's text.
constexpr bool IsTextBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Every character of `s` is white space (an empty `s` too).
constexpr bool IsBlankText(std::string_view s) {
  for (char c : s)
    if (!IsTextBlank(static_cast<unsigned char>(c))) return false;
  return true;
}

namespace detail {
inline bool HasTextBlankScalar(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (IsTextBlank(static_cast<unsigned char>(s[i]))) return true;
  return false;
}
}  // namespace detail

// Whether `n` characters at `s` hold any white space. Every data line passes
// here, so the usual answer (no byte at or below the blank) is found 16 bytes
// at a time; only a line that has such a byte is looked at closely.
inline bool HasTextBlank(const char* s, std::size_t n) {
#ifdef __SSE2__
  if (n >= 16) {
    const __m128i blank = _mm_set1_epi8(' ');
    __m128i low = _mm_setzero_si128();
    // The last block overlaps the one before it when n is not a multiple of 16.
    for (std::size_t at = 0;; at += 16) {
      if (at > n - 16) at = n - 16;
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
      low = _mm_or_si128(low, _mm_cmpeq_epi8(_mm_min_epu8(c, blank), c));
      if (at == n - 16) break;
    }
    if (_mm_movemask_epi8(low) == 0) return false;
  }
#endif
  return detail::HasTextBlankScalar(s, n);
}

// Removes the white space of `n` characters at `s` in place; returns the count
// left.
inline std::size_t DropTextBlanks(char* s, std::size_t n) {
  std::size_t o = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsTextBlank(static_cast<unsigned char>(s[i]))) s[o++] = s[i];
  }
  return o;
}

}  // namespace korv
