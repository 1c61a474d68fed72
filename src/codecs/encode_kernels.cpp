// SPDX-License-Identifier: MIT
#include "codecs/encode_kernels.h"

#include <algorithm>
#include <cstring>

#include "codecs/decode_tables.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_KERNELS 1
#endif

namespace korv {

namespace {

char* ScalarEncode(const SixBitEncoder& e, const uint8_t* src, std::size_t groups, char* dst) {
  return EncodeGroups(e.alphabet, src, groups, dst);
}

#ifdef KORV_X86_KERNELS

// The 12 bytes at the start of each 128-bit lane as 16 values of 6 bits, in
// the order of their characters: each group's bytes a b c are placed as
// b a c b in its 32 bits, one multiply moves the first and third value to
// their bytes and another the second and fourth.
__attribute__((target("ssse3"), always_inline)) inline __m128i SplitGroups(__m128i in) {
  in = _mm_shuffle_epi8(in, _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
  const __m128i t0 = _mm_and_si128(in, _mm_set1_epi32(0x0FC0FC00));
  const __m128i t1 = _mm_mulhi_epu16(t0, _mm_set1_epi32(0x04000040));
  const __m128i t2 = _mm_and_si128(in, _mm_set1_epi32(0x003F03F0));
  const __m128i t3 = _mm_mullo_epi16(t2, _mm_set1_epi32(0x01000010));
  return _mm_or_si128(t1, t3);
}

__attribute__((target("avx2"), always_inline)) inline __m256i SplitGroups(__m256i in) {
  in = _mm256_shuffle_epi8(in, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,
                                                1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
  const __m256i t0 = _mm256_and_si256(in, _mm256_set1_epi32(0x0FC0FC00));
  const __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
  const __m256i t2 = _mm256_and_si256(in, _mm256_set1_epi32(0x003F03F0));
  const __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
  return _mm256_or_si256(t1, t3);
}

// Base64 by ranges: 0..25 "A", 26..51 "a", 52..61 "0", 62 "+", 63 "/". A
// saturating subtract and one compare give each value its range's index
// into the offsets, and the offset added gives the character.
constexpr int8_t kBase64Offsets[16] = {'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                       '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62,
                                       '/' - 63, 'A',      0,        0};

__attribute__((target("ssse3"), always_inline)) inline __m128i Base64Chars(__m128i v) {
  __m128i index = _mm_subs_epu8(v, _mm_set1_epi8(51));
  const __m128i capital = _mm_cmpgt_epi8(_mm_set1_epi8(26), v);
  index = _mm_or_si128(index, _mm_and_si128(capital, _mm_set1_epi8(13)));
  const __m128i offsets = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBase64Offsets));
  return _mm_add_epi8(v, _mm_shuffle_epi8(offsets, index));
}

__attribute__((target("avx2"), always_inline)) inline __m256i Base64Chars(__m256i v) {
  __m256i index = _mm256_subs_epu8(v, _mm256_set1_epi8(51));
  const __m256i capital = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), v);
  index = _mm256_or_si256(index, _mm256_and_si256(capital, _mm256_set1_epi8(13)));
  const __m256i offsets = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBase64Offsets)));
  return _mm256_add_epi8(v, _mm256_shuffle_epi8(offsets, index));
}

// Any alphabet: the row of the value's two high bits, picked from the four
// rows' shuffles by bits 4 and 5.
struct Rows128 {
  __m128i row[4];
};

__attribute__((target("ssse3"), always_inline)) inline __m128i RowChars(__m128i v,
                                                                        const Rows128& r) {
  const __m128i bit4 = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(0x10)), _mm_set1_epi8(0x10));
  const __m128i bit5 = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x20));
  auto pick = [](__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_andnot_si128(mask, a), _mm_and_si128(mask, b));
  };
  const __m128i low = pick(bit4, _mm_shuffle_epi8(r.row[0], v), _mm_shuffle_epi8(r.row[1], v));
  const __m128i high = pick(bit4, _mm_shuffle_epi8(r.row[2], v), _mm_shuffle_epi8(r.row[3], v));
  return pick(bit5, low, high);
}

struct Rows256 {
  __m256i row[4];
};

__attribute__((target("avx2"), always_inline)) inline __m256i RowChars(__m256i v,
                                                                       const Rows256& r) {
  // Bits 4 and 5 to bit 7 of their own byte (the bits shifted in from the
  // byte below are never looked at).
  const __m256i bit4 = _mm256_slli_epi16(v, 3), bit5 = _mm256_slli_epi16(v, 2);
  const __m256i low =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(r.row[0], v), _mm256_shuffle_epi8(r.row[1], v), bit4);
  const __m256i high =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(r.row[2], v), _mm256_shuffle_epi8(r.row[3], v), bit4);
  return _mm256_blendv_epi8(low, high, bit5);
}

// Four groups a step; the last step may take up to three groups past the
// span, which only the slack sees.
template <bool kBase64>
__attribute__((target("ssse3"))) char* Ssse3Encode(const SixBitEncoder& e, const uint8_t* src,
                                                   std::size_t groups, char* dst) {
  Rows128 r;
  for (int k = 0; k < 4; ++k)
    r.row[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.rows[k]));
  for (std::size_t g = 0; g < groups; g += 4) {
    const __m128i v = SplitGroups(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * g)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * g),
                     kBase64 ? Base64Chars(v) : RowChars(v, r));
  }
  return dst + 4 * groups;
}

// Eight groups a step, the second four loaded into the upper lane.
template <bool kBase64>
__attribute__((target("avx2"))) char* Avx2Encode(const SixBitEncoder& e, const uint8_t* src,
                                                 std::size_t groups, char* dst) {
  Rows256 r;
  for (int k = 0; k < 4; ++k)
    r.row[k] =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e.rows[k])));
  for (std::size_t g = 0; g < groups; g += 8) {
    const uint8_t* s = src + 3 * g;
    const __m256i in = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12)), 1);
    const __m256i v = SplitGroups(in);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * g),
                        kBase64 ? Base64Chars(v) : RowChars(v, r));
  }
  return dst + 4 * groups;
}

#endif  // KORV_X86_KERNELS

}  // namespace

SixBitEncoder::SixBitEncoder(const char* a, KernelLevel level)
    : alphabet(a), encode_(ScalarEncode) {
  for (int v = 0; v < 64; ++v) rows[v >> 4][v & 15] = static_cast<uint8_t>(a[v]);
  level = std::min(level, CpuKernelLevel());  // never a kernel this CPU cannot run
  if (level < KernelLevel::Ssse3) return;     // the vector kernels shuffle bytes
#ifdef KORV_X86_KERNELS
  const bool base64 = std::memcmp(a, kBase64Alphabet, 64) == 0;
  level_ = level;
  if (level == KernelLevel::Avx2)
    encode_ = base64 ? Avx2Encode<true> : Avx2Encode<false>;
  else
    encode_ = base64 ? Ssse3Encode<true> : Ssse3Encode<false>;
#endif
}

}  // namespace korv
