// SPDX-License-Identifier: MIT
// The last step of every vector decoder of 6-bit groups: four values a b c d
// to the three bytes of a << 18 | b << 12 | c << 6 | d, high byte first.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace korv {

// The 12 bytes of four groups at the start of each 128-bit lane.
__attribute__((target("ssse3"), always_inline)) inline __m128i PackGroups(__m128i v) {
  v = _mm_maddubs_epi16(v, _mm_set1_epi32(0x01400140));
  v = _mm_madd_epi16(v, _mm_set1_epi32(0x00011000));
  return _mm_shuffle_epi8(v, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

// The 24 bytes of eight groups at the start of the register.
__attribute__((target("avx2"), always_inline)) inline __m256i PackGroups(__m256i v) {
  v = _mm256_maddubs_epi16(v, _mm256_set1_epi32(0x01400140));
  v = _mm256_madd_epi16(v, _mm256_set1_epi32(0x00011000));
  v = _mm256_shuffle_epi8(
      v, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4,
                          10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
  // The 12 bytes of the two lanes side by side.
  return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

}  // namespace korv

#endif
