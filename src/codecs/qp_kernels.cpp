// SPDX-License-Identifier: MIT
#include "codecs/qp_kernels.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "codecs/hex_digits.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_KERNELS 1
#endif

namespace korv {

namespace {

// The "=" at src[i] and the two digits after it as one byte; false when they
// are not two hex digits within the n characters.
__attribute__((always_inline)) inline bool TakeEscape(const char* src, std::size_t n,
                                                      std::size_t& i, char* dst, std::size_t& o) {
  if (i + 2 >= n) return false;
  const int hi = kHexDigitValue[static_cast<unsigned char>(src[i + 1])];
  const int lo = kHexDigitValue[static_cast<unsigned char>(src[i + 2])];
  if ((hi | lo) < 0) return false;
  dst[o++] = static_cast<char>(hi << 4 | lo);
  i += 3;
  return true;
}

// From i on, one character at a time.
__attribute__((always_inline)) inline std::size_t ScalarTail(const char* src, std::size_t n,
                                                             std::size_t i, char* dst,
                                                             std::size_t o, std::size_t& made) {
  while (i < n) {
    if (src[i] != '=') {
      dst[o++] = src[i++];
    } else if (!TakeEscape(src, n, i, dst, o)) {
      break;
    }
  }
  made = o;
  return i;
}

std::size_t ScalarRuns(const char* src, std::size_t n, std::size_t, char* dst, std::size_t& made) {
  return ScalarTail(src, n, 0, dst, 0, made);
}

#ifdef KORV_X86_KERNELS

// Each block is stored whole before it is looked at: the bytes past an "="
// are written over by what comes next. The output never runs ahead of the
// input (an escape of three characters makes one byte), so a block stored
// at the output's end stays below dst + n + kQpSlack. A block that reaches
// past the n characters is taken while the bytes after them may be read;
// only its characters within the n count. Each loop returns true when it
// stopped at an "=" that is no whole escape, false when no block of its
// width fits any more.
__attribute__((always_inline)) inline bool Found(uint32_t m, const char* src, std::size_t n,
                                                 std::size_t width, std::size_t& i, char* dst,
                                                 std::size_t& o) {
  const std::size_t left = n - i;
  if (left < width) m &= (uint32_t{1} << left) - 1;
  if (m == 0) {
    const std::size_t step = std::min(width, left);
    i += step;
    o += step;
    return false;
  }
  const auto k = static_cast<std::size_t>(__builtin_ctz(m));
  i += k;
  o += k;
  return !TakeEscape(src, n, i, dst, o);
}

__attribute__((target("sse2"))) bool Sse2Loop(const char* src, std::size_t n, std::size_t over,
                                              std::size_t& i, char* dst, std::size_t& o) {
  const __m128i eq = _mm_set1_epi8('=');
  while (i < n && i + 16 <= n + over) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), v);
    const auto m = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, eq)));
    if (Found(m, src, n, 16, i, dst, o)) return true;
  }
  return false;
}

__attribute__((target("avx2"))) bool Avx2Loop(const char* src, std::size_t n, std::size_t over,
                                              std::size_t& i, char* dst, std::size_t& o) {
  const __m256i eq = _mm256_set1_epi8('=');
  while (i < n && i + 32 <= n + over) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + o), v);
    const auto m = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, eq)));
    if (Found(m, src, n, 32, i, dst, o)) return true;
  }
  return false;
}

__attribute__((target("sse2"))) std::size_t Sse2Runs(const char* src, std::size_t n,
                                                     std::size_t over, char* dst,
                                                     std::size_t& made) {
  std::size_t i = 0, o = 0;
  if (Sse2Loop(src, n, over, i, dst, o)) {
    made = o;
    return i;
  }
  return ScalarTail(src, n, i, dst, o, made);
}

__attribute__((target("avx2"))) std::size_t Avx2Runs(const char* src, std::size_t n,
                                                     std::size_t over, char* dst,
                                                     std::size_t& made) {
  std::size_t i = 0, o = 0;
  if (Avx2Loop(src, n, over, i, dst, o) || Sse2Loop(src, n, over, i, dst, o)) {
    made = o;
    return i;
  }
  return ScalarTail(src, n, i, dst, o, made);
}

#endif  // KORV_X86_KERNELS

}  // namespace

QpRunsFn QpRunsFor([[maybe_unused]] KernelLevel level) {
#ifdef KORV_X86_KERNELS
  level = std::min(level, CpuKernelLevel());
  if (level == KernelLevel::Avx2) return Avx2Runs;
  if (level >= KernelLevel::Sse2) return Sse2Runs;
#endif
  return ScalarRuns;
}

}  // namespace korv
