// SPDX-License-Identifier: MIT
#include "codecs/group_kernels.h"

#include <algorithm>
#include <cstring>

#include "codecs/group_pack.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_KERNELS 1
#endif

namespace korv {

bool SplitIntoRuns(const DecodeTable& table, TableRuns& runs) {
  runs = TableRuns{};
  int c = 0;
  while (c < 256) {
    // A 0 that starts no run 0, 1, 2, ... is left to the default value.
    if (table[c] == 0 && (c == 255 || table[c + 1] != 1)) {
      ++c;
      continue;
    }
    if (runs.count == TableRuns::kMax) return false;
    int start = c;
    uint8_t first = table[c];
    for (++c; c < 256 && table[c] == static_cast<uint8_t>(first + (c - start));) ++c;
    runs.lo[runs.count] = static_cast<uint8_t>(start);
    runs.span[runs.count] = static_cast<uint8_t>(c - 1 - start);
    runs.base[runs.count] = first;
    ++runs.count;
  }
  // The runs must give back the table exactly, in the byte arithmetic the
  // vector code uses.
  for (int b = 0; b < 256; ++b) {
    uint8_t v = 0;
    for (int r = 0; r < runs.count; ++r) {
      auto d = static_cast<uint8_t>(b - runs.lo[r]);
      if (d <= runs.span[r]) v = static_cast<uint8_t>(d + runs.base[r]);
    }
    if (v != table[b]) return false;
  }
  return true;
}

bool SplitIntoRows(const DecodeTable& table, TableRows& rows) {
  rows = TableRows{};
  for (int b = 0; b < 256; ++b) {
    const int r = (b >> 4) - TableRows::kFirst;
    if (r < 0 || r >= TableRows::kCount) {
      if (table[b] != 0) return false;
      continue;
    }
    if (table[b] >= 64) return false;
    rows.row[r][b & 15] = table[b];
  }
  return true;
}

namespace {

bool ScalarLine(const GroupKernel& k, const char* src, std::size_t chars, uint8_t* dst) {
  if (std::memchr(src, '\n', chars) != nullptr) return false;
  DecodeGroups(k.table, src, chars / 4, dst);
  return true;
}

// Any kernel, after a look for characters at or below the blank.
bool CheckedLine(const GroupKernel& k, const char* src, std::size_t chars, uint8_t* dst) {
  for (std::size_t i = 0; i < chars; ++i)
    if (static_cast<unsigned char>(src[i]) <= ' ') return false;
  return k.DecodeLine(src, chars, dst);
}

// Base64: the scalar kernel, after a look that every character is in the
// alphabet, as the vector kernels find out on the way. Kept out of line: the
// vector kernels call it for short lines only, and inlined there it slows
// their loop.
__attribute__((noinline)) bool ScalarBase64Clean(const GroupKernel& k, const char* src,
                                                 std::size_t chars, uint8_t* dst) {
  for (std::size_t i = 0; i < chars; ++i)
    if (!InBase64Alphabet(static_cast<unsigned char>(src[i]))) return false;
  return ScalarLine(k, src, chars, dst);
}

#ifdef KORV_X86_KERNELS

// Each run: d = c - lo; the byte is in the run when d <= span (unsigned), and
// its value is then d + base. At most one run holds a byte, so the values of
// all runs can be or-ed together.
template <int N>
__attribute__((target("ssse3"), always_inline)) inline __m128i Values(__m128i c, const __m128i* lo,
                                                                      const __m128i* span,
                                                                      const __m128i* base) {
  __m128i v = _mm_setzero_si128();
  for (int r = 0; r < N; ++r) {
    __m128i d = _mm_sub_epi8(c, lo[r]);
    __m128i in = _mm_cmpeq_epi8(_mm_min_epu8(d, span[r]), d);
    v = _mm_or_si128(v, _mm_and_si128(in, _mm_add_epi8(d, base[r])));
  }
  return v;
}

template <int N>
__attribute__((target("avx2"), always_inline)) inline __m256i Values(__m256i c, const __m256i* lo,
                                                                     const __m256i* span,
                                                                     const __m256i* base) {
  __m256i v = _mm256_setzero_si256();
  for (int r = 0; r < N; ++r) {
    __m256i d = _mm256_sub_epi8(c, lo[r]);
    __m256i in = _mm256_cmpeq_epi8(_mm256_min_epu8(d, span[r]), d);
    v = _mm256_or_si256(v, _mm256_and_si256(in, _mm256_add_epi8(d, base[r])));
  }
  return v;
}

template <int N>
__attribute__((target("ssse3"))) bool Ssse3Line(const GroupKernel& k, const char* src,
                                                std::size_t chars, uint8_t* dst) {
  if (chars < 16) return ScalarLine(k, src, chars, dst);
  __m128i lo[N], span[N], base[N];
  for (int r = 0; r < N; ++r) {
    lo[r] = _mm_set1_epi8(static_cast<char>(k.runs.lo[r]));
    span[r] = _mm_set1_epi8(static_cast<char>(k.runs.span[r]));
    base[r] = _mm_set1_epi8(static_cast<char>(k.runs.base[r]));
  }
  const __m128i lf = _mm_set1_epi8('\n');
  __m128i bad = _mm_setzero_si128();
  // The last block overlaps the one before it when chars is not a multiple
  // of 16; both give the same bytes where they meet.
  const std::size_t last = chars - 16;
  for (std::size_t at = 0;; at += 16) {
    if (at > last) at = last;
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(c, lf));
    __m128i v = PackGroups(Values<N>(c, lo, span, base));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at / 4 * 3), v);
    if (at == last) break;
  }
  return _mm_movemask_epi8(bad) == 0;
}

template <int N>
__attribute__((target("avx2"))) bool Avx2Line(const GroupKernel& k, const char* src,
                                              std::size_t chars, uint8_t* dst) {
  if (chars < 32) return Ssse3Line<N>(k, src, chars, dst);
  __m256i lo[N], span[N], base[N];
  for (int r = 0; r < N; ++r) {
    lo[r] = _mm256_set1_epi8(static_cast<char>(k.runs.lo[r]));
    span[r] = _mm256_set1_epi8(static_cast<char>(k.runs.span[r]));
    base[r] = _mm256_set1_epi8(static_cast<char>(k.runs.base[r]));
  }
  const __m256i lf = _mm256_set1_epi8('\n');
  __m256i bad = _mm256_setzero_si256();
  const std::size_t last = chars - 32;
  for (std::size_t at = 0;; at += 32) {
    if (at > last) at = last;
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
    bad = _mm256_or_si256(bad, _mm256_cmpeq_epi8(c, lf));
    __m256i v = PackGroups(Values<N>(c, lo, span, base));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at / 4 * 3), v);
    if (at == last) break;
  }
  return _mm256_testz_si256(bad, bad) != 0;
}

// Base64 lines of alphabet characters only, the usual kind, by nibble tables:
// a byte is in the alphabet when lo[low nibble] & hi[high nibble] is 0, and
// its value is the byte plus shift[high nibble] ("/" takes the entry before
// its own). A line with any other byte goes to the run kernel, which gives
// every byte its table value and finds line feeds.
//
// Each high nibble has one bit for the low nibbles valid under it:
// 0x01 "+" "/" (2), 0x02 digits (3), 0x04 "A".."O" "a".."o" (4, 6),
// 0x08 "P".."Z" "p".."z" (5, 7), 0x10 none (0, 1, 8..15).
constexpr int8_t kB64Hi[16] = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
// Each low nibble has the bits of the high nibbles under which it is not valid.
constexpr int8_t kB64Lo[16] = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                               0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A};
// Value minus byte per high nibble: 1 "/" (+16), 2 "+" (+19), 3 digits (+4),
// 4 and 5 capitals (-65), 6 and 7 small letters (-71).
constexpr int8_t kB64Shift[16] = {0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0};

template <class V>
V Lanes(const int8_t (&t)[16]);

template <>
__attribute__((target("ssse3"))) __m128i Lanes<__m128i>(const int8_t (&t)[16]) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
}

template <>
__attribute__((target("avx2"))) __m256i Lanes<__m256i>(const int8_t (&t)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

// True when every character was in the alphabet; otherwise dst holds nothing
// of use.
__attribute__((target("ssse3"))) bool Ssse3Base64Clean(const GroupKernel& k, const char* src,
                                                       std::size_t chars, uint8_t* dst) {
  if (chars < 16) return ScalarBase64Clean(k, src, chars, dst);
  const __m128i hiBits = Lanes<__m128i>(kB64Hi), loBits = Lanes<__m128i>(kB64Lo);
  const __m128i shifts = Lanes<__m128i>(kB64Shift);
  const __m128i nibble = _mm_set1_epi8(0x0F), slash = _mm_set1_epi8('/');
  __m128i bad = _mm_setzero_si128();
  const std::size_t last = chars - 16;
  for (std::size_t at = 0;; at += 16) {
    if (at > last) at = last;
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
    __m128i hi = _mm_and_si128(_mm_srli_epi32(c, 4), nibble);
    __m128i lo = _mm_and_si128(c, nibble);
    bad = _mm_or_si128(bad,
                       _mm_and_si128(_mm_shuffle_epi8(loBits, lo), _mm_shuffle_epi8(hiBits, hi)));
    __m128i shift = _mm_shuffle_epi8(shifts, _mm_add_epi8(hi, _mm_cmpeq_epi8(c, slash)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at / 4 * 3),
                     PackGroups(_mm_add_epi8(c, shift)));
    if (at == last) break;
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) == 0xFFFF;
}

__attribute__((target("ssse3"))) bool Ssse3Base64Line(const GroupKernel& k, const char* src,
                                                      std::size_t chars, uint8_t* dst) {
  if (chars < 16) return ScalarLine(k, src, chars, dst);
  return Ssse3Base64Clean(k, src, chars, dst) || Ssse3Line<5>(k, src, chars, dst);
}

__attribute__((target("avx2"))) bool Avx2Base64Clean(const GroupKernel& k, const char* src,
                                                     std::size_t chars, uint8_t* dst) {
  if (chars < 32) return Ssse3Base64Clean(k, src, chars, dst);
  const __m256i hiBits = Lanes<__m256i>(kB64Hi), loBits = Lanes<__m256i>(kB64Lo);
  const __m256i shifts = Lanes<__m256i>(kB64Shift);
  const __m256i nibble = _mm256_set1_epi8(0x0F), slash = _mm256_set1_epi8('/');
  __m256i bad = _mm256_setzero_si256();
  const std::size_t last = chars - 32;
  for (std::size_t at = 0;; at += 32) {
    if (at > last) at = last;
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
    __m256i hi = _mm256_and_si256(_mm256_srli_epi32(c, 4), nibble);
    __m256i lo = _mm256_and_si256(c, nibble);
    bad = _mm256_or_si256(
        bad, _mm256_and_si256(_mm256_shuffle_epi8(loBits, lo), _mm256_shuffle_epi8(hiBits, hi)));
    __m256i shift = _mm256_shuffle_epi8(shifts, _mm256_add_epi8(hi, _mm256_cmpeq_epi8(c, slash)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at / 4 * 3),
                        PackGroups(_mm256_add_epi8(c, shift)));
    if (at == last) break;
  }
  return _mm256_testz_si256(bad, bad) != 0;
}

__attribute__((target("avx2"))) bool Avx2Base64Line(const GroupKernel& k, const char* src,
                                                    std::size_t chars, uint8_t* dst) {
  if (chars < 32) return Ssse3Base64Line(k, src, chars, dst);
  return Avx2Base64Clean(k, src, chars, dst) || Avx2Line<5>(k, src, chars, dst);
}

// Tables of many runs by their rows: one shuffle per high nibble 2 .. 7
// gives the values of the bytes under it; every other byte is 0.
template <class V>
V RowLanes(const uint8_t (&t)[16]);

template <>
__attribute__((target("ssse3"))) __m128i RowLanes<__m128i>(const uint8_t (&t)[16]) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
}

template <>
__attribute__((target("avx2"))) __m256i RowLanes<__m256i>(const uint8_t (&t)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

__attribute__((target("ssse3"))) bool Ssse3Rows(const GroupKernel& k, const char* src,
                                                std::size_t chars, uint8_t* dst) {
  if (chars < 16) return ScalarLine(k, src, chars, dst);
  constexpr int kRows = TableRows::kCount;
  __m128i row[kRows], high[kRows];
  for (int r = 0; r < kRows; ++r) {
    row[r] = RowLanes<__m128i>(k.rows.row[r]);
    high[r] = _mm_set1_epi8(static_cast<char>(TableRows::kFirst + r));
  }
  const __m128i nibble = _mm_set1_epi8(0x0F), lf = _mm_set1_epi8('\n');
  __m128i bad = _mm_setzero_si128();
  const std::size_t last = chars - 16;
  for (std::size_t at = 0;; at += 16) {
    if (at > last) at = last;
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(c, lf));
    __m128i hi = _mm_and_si128(_mm_srli_epi32(c, 4), nibble);
    __m128i lo = _mm_and_si128(c, nibble);
    __m128i v = _mm_setzero_si128();
    for (int r = 0; r < kRows; ++r)
      v = _mm_or_si128(v, _mm_and_si128(_mm_cmpeq_epi8(hi, high[r]), _mm_shuffle_epi8(row[r], lo)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at / 4 * 3), PackGroups(v));
    if (at == last) break;
  }
  return _mm_movemask_epi8(bad) == 0;
}

__attribute__((target("avx2"))) bool Avx2Rows(const GroupKernel& k, const char* src,
                                              std::size_t chars, uint8_t* dst) {
  if (chars < 32) return Ssse3Rows(k, src, chars, dst);
  constexpr int kRows = TableRows::kCount;
  __m256i row[kRows], high[kRows];
  for (int r = 0; r < kRows; ++r) {
    row[r] = RowLanes<__m256i>(k.rows.row[r]);
    high[r] = _mm256_set1_epi8(static_cast<char>(TableRows::kFirst + r));
  }
  const __m256i nibble = _mm256_set1_epi8(0x0F), lf = _mm256_set1_epi8('\n');
  __m256i bad = _mm256_setzero_si256();
  const std::size_t last = chars - 32;
  for (std::size_t at = 0;; at += 32) {
    if (at > last) at = last;
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
    bad = _mm256_or_si256(bad, _mm256_cmpeq_epi8(c, lf));
    __m256i hi = _mm256_and_si256(_mm256_srli_epi32(c, 4), nibble);
    __m256i lo = _mm256_and_si256(c, nibble);
    __m256i v = _mm256_setzero_si256();
    for (int r = 0; r < kRows; ++r)
      v = _mm256_or_si256(
          v, _mm256_and_si256(_mm256_cmpeq_epi8(hi, high[r]), _mm256_shuffle_epi8(row[r], lo)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at / 4 * 3), PackGroups(v));
    if (at == last) break;
  }
  return _mm256_testz_si256(bad, bad) != 0;
}

// Indexed by the number of runs.
constexpr GroupKernel::LineFn kSsse3Lines[] = {
    nullptr, Ssse3Line<1>, Ssse3Line<2>, Ssse3Line<3>, Ssse3Line<4>, Ssse3Line<5>, Ssse3Line<6>};
constexpr GroupKernel::LineFn kAvx2Lines[] = {nullptr,     Avx2Line<1>, Avx2Line<2>, Avx2Line<3>,
                                              Avx2Line<4>, Avx2Line<5>, Avx2Line<6>};
static_assert(sizeof(kAvx2Lines) / sizeof(kAvx2Lines[0]) == TableRuns::kMax + 1);

#endif  // KORV_X86_KERNELS

}  // namespace

GroupKernel::GroupKernel(const DecodeTable& t, KernelLevel level)
    : table(t), line_(ScalarLine), clean_(CheckedLine) {
  DecodeTables known;
  BuildDecodeTables(known);
  const bool base64 = t == known.base64;
  if (base64) clean_ = ScalarBase64Clean;
  level = std::min(level, CpuKernelLevel());  // never a kernel this CPU cannot run
  if (level < KernelLevel::Ssse3) return;     // the vector kernels shuffle bytes
#ifdef KORV_X86_KERNELS
  if (!SplitIntoRuns(t, runs)) {
    runs = TableRuns{};
    if (!SplitIntoRows(t, rows)) return;
    level_ = level;
    line_ = level == KernelLevel::Avx2 ? Avx2Rows : Ssse3Rows;
    return;
  }
  if (runs.count == 0) return;
  level_ = level;
  line_ = level == KernelLevel::Avx2 ? kAvx2Lines[runs.count] : kSsse3Lines[runs.count];
  if (base64) {
    line_ = level == KernelLevel::Avx2 ? Avx2Base64Line : Ssse3Base64Line;
    clean_ = level == KernelLevel::Avx2 ? Avx2Base64Clean : Ssse3Base64Clean;
  }
#endif
}

}  // namespace korv
