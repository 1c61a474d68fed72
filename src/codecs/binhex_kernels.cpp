// SPDX-License-Identifier: MIT
#include "codecs/binhex_kernels.h"

#include <algorithm>
#include <cstring>

#include "codecs/group_pack.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_KERNELS 1
#endif

namespace korv {

namespace {

constexpr uint8_t kMarker = 0x90;

std::size_t ScalarMarkerCopy(const uint8_t* src, std::size_t count, uint8_t* dst) {
  const auto* m = static_cast<const uint8_t*>(std::memchr(src, kMarker, count));
  const std::size_t n = m ? static_cast<std::size_t>(m - src) : count;
  std::memcpy(dst, src, n);
  return n;
}

std::size_t ScalarRunCopy(const uint8_t* src, std::size_t count, uint8_t* dst) {
  std::size_t i = 0;
  for (; i < count; ++i) {
    if (src[i] == kMarker || (i + 1 < count && src[i] == src[i + 1])) break;
    dst[i] = src[i];
  }
  return i;
}

#ifdef KORV_X86_KERNELS

// Each block is compared with itself one byte on, so a block is taken while
// the byte after it is there too; the rest goes the scalar way.
__attribute__((target("sse2"))) std::size_t Sse2RunCopy(const uint8_t* src, std::size_t count,
                                                        uint8_t* dst) {
  const __m128i marker = _mm_set1_epi8(static_cast<char>(kMarker));
  std::size_t i = 0;
  for (; i + 17 <= count; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    const auto m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, marker), _mm_cmpeq_epi8(v, next))));
    if (m != 0) return i + static_cast<std::size_t>(__builtin_ctz(m));
  }
  return i + ScalarRunCopy(src + i, count - i, dst + i);
}

__attribute__((target("avx2"))) std::size_t Avx2RunCopy(const uint8_t* src, std::size_t count,
                                                        uint8_t* dst) {
  const __m256i marker = _mm256_set1_epi8(static_cast<char>(kMarker));
  std::size_t i = 0;
  for (; i + 33 <= count; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    const auto m = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, marker), _mm256_cmpeq_epi8(v, next))));
    if (m != 0) return i + static_cast<std::size_t>(__builtin_ctz(m));
  }
  return i + Sse2RunCopy(src + i, count - i, dst + i);
}

// Blocks are copied whole before they are looked at: the bytes after a
// marker are scratch the caller writes over.
__attribute__((target("sse2"))) std::size_t Sse2MarkerCopy(const uint8_t* src, std::size_t count,
                                                           uint8_t* dst) {
  const __m128i marker = _mm_set1_epi8(static_cast<char>(kMarker));
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, marker)));
    if (m != 0) return i + static_cast<std::size_t>(__builtin_ctz(m));
  }
  return i + ScalarMarkerCopy(src + i, count - i, dst + i);
}

__attribute__((target("avx2"))) std::size_t Avx2MarkerCopy(const uint8_t* src, std::size_t count,
                                                           uint8_t* dst) {
  const __m256i marker = _mm256_set1_epi8(static_cast<char>(kMarker));
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    const auto m = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, marker)));
    if (m != 0) return i + static_cast<std::size_t>(__builtin_ctz(m));
  }
  if (i == count) return i;
  // The last part as one block ending at `count`, over bytes already copied
  // (they are copied again unchanged); only what lies past i counts.
  if (count >= 32) {
    const std::size_t at = count - 32;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at), v);
    auto m = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, marker)));
    m >>= i - at;
    return m != 0 ? i + static_cast<std::size_t>(__builtin_ctz(m)) : count;
  }
  return Sse2MarkerCopy(src, count, dst);
}

// The value of each byte by its high nibble: six shuffles give the values of
// rows 2 .. 7 for the low nibble (0 for a byte of 0x80 and up), and three
// levels of blends pick the row by bits 4, 5 and 6 of the byte. Rows 0 and 1
// hold no values.
struct Rows256 {
  __m256i row[TableRows::kCount];
};

__attribute__((target("avx2"), always_inline)) inline __m256i RowValues(__m256i c,
                                                                        const Rows256& r) {
  const __m256i bit4 = _mm256_slli_epi16(c, 3);  // each bit to bit 7 of its own byte
  const __m256i bit5 = _mm256_slli_epi16(c, 2);
  const __m256i bit6 = _mm256_slli_epi16(c, 1);
  const __m256i v2 = _mm256_shuffle_epi8(r.row[0], c), v3 = _mm256_shuffle_epi8(r.row[1], c);
  const __m256i v4 = _mm256_shuffle_epi8(r.row[2], c), v5 = _mm256_shuffle_epi8(r.row[3], c);
  const __m256i v6 = _mm256_shuffle_epi8(r.row[4], c), v7 = _mm256_shuffle_epi8(r.row[5], c);
  const __m256i v23 = _mm256_blendv_epi8(v2, v3, bit4);
  const __m256i v45 = _mm256_blendv_epi8(v4, v5, bit4);
  const __m256i v67 = _mm256_blendv_epi8(v6, v7, bit4);
  const __m256i low = _mm256_blendv_epi8(_mm256_setzero_si256(), v23, bit5);  // rows 0 .. 3
  const __m256i high = _mm256_blendv_epi8(v45, v67, bit5);                    // rows 4 .. 7
  return _mm256_blendv_epi8(low, high, bit6);
}

__attribute__((target("avx2"))) void Avx2SixBit(const TableRows& rows, const char* src,
                                                std::size_t chars, uint8_t* dst) {
  Rows256 r;
  for (int k = 0; k < TableRows::kCount; ++k)
    r.row[k] =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.row[k])));
  std::size_t at = 0;
  for (; at + 64 <= chars; at += 64) {
    const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
    const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at + 32));
    const __m256i b0 = PackGroups(RowValues(c0, r)), b1 = PackGroups(RowValues(c1, r));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at / 4 * 3), b0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at / 4 * 3 + 24), b1);
  }
  if (at == chars) return;
  // The rest in blocks of 32, the last one ending at `chars` (it gives
  // again the bytes of the groups it shares with the one before).
  const std::size_t last = chars - 32;
  for (;; at += 32) {
    if (at > last) at = last;
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at / 4 * 3), PackGroups(RowValues(c, r)));
    if (at == last) break;
  }
}

#endif  // KORV_X86_KERNELS

}  // namespace

SixBitKernel::SixBitKernel(const DecodeTable& table, KernelLevel level)
    : table_(table), groups_(table, level), level_(groups_.Level()) {
#ifdef KORV_X86_KERNELS
  if (std::min(level, CpuKernelLevel()) == KernelLevel::Avx2 && SplitIntoRows(table, rows_))
    level_ = KernelLevel::Avx2;
#endif
}

void SixBitKernel::Decode(const char* src, std::size_t chars, uint8_t* dst) const {
#ifdef KORV_X86_KERNELS
  if (level_ == KernelLevel::Avx2 && chars >= 32) return Avx2SixBit(rows_, src, chars, dst);
#endif
  if (groups_.DecodeLine(src, chars, dst)) return;
  DecodeGroups(table_, src, chars / 4, dst);
}

RunCopyFn RunCopyFor([[maybe_unused]] KernelLevel level) {
#ifdef KORV_X86_KERNELS
  level = std::min(level, CpuKernelLevel());
  if (level == KernelLevel::Avx2) return Avx2RunCopy;
  if (level >= KernelLevel::Sse2) return Sse2RunCopy;
#endif
  return ScalarRunCopy;
}

MarkerCopyFn MarkerCopyFor([[maybe_unused]] KernelLevel level) {
#ifdef KORV_X86_KERNELS
  level = std::min(level, CpuKernelLevel());
  if (level == KernelLevel::Avx2) return Avx2MarkerCopy;
  if (level >= KernelLevel::Sse2) return Sse2MarkerCopy;
#endif
  return ScalarMarkerCopy;
}

}  // namespace korv
