// SPDX-License-Identifier: MIT
#include "codecs/btoa_checksum.h"

#include <algorithm>
#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_BTOA_SUM 1
#endif

namespace korv {

// The rotating sum over sixteen bytes at once.
//
// One step is r' = rotl(r, 1) + b. Write W_k = sum_{j<k} b_j * 2^(k-1-j)
// for the first k bytes of a run starting from r = R. If, before each of
// the steps 2..k+1, the state still equals rotl(R, k) + W_k as a plain sum
// that does not carry out of bit 30, then rotating it moves R's bits and
// doubles W_k without mixing them, and the next state is rotl(R, k + 1) +
// W_{k+1} (modulo 2^32). W_k < 2^(k+8), so the sum cannot carry out of bit 30
// while bits k+8 .. 30 of rotl(R, k), which are bits 8 .. 30-k of R, are not
// all ones. For k = 1 .. 15 all those ranges hold bits 8 .. 15, so:
//
//   when bits 8 .. 15 of R are not all ones, sixteen steps from R give
//   rotl(R, 16) + W_16, with W_16 = sum_{j<16} b_j * 2^(15-j) < 2^24.
//
// W_16 depends on the bytes alone, so it is computed for many runs at a time
// off the chain; the chain itself is one rotate and one add per sixteen
// bytes. Where bits 8 .. 15 are all ones (one state in 256 on random data)
// the sixteen bytes are taken one by one.

namespace {

constexpr std::size_t kRun = 16;
constexpr std::size_t kBatch = 64;  // runs whose W_16 is computed in one pass

inline uint32_t Step(uint32_t r, uint8_t b) { return std::rotl(r, 1) + b; }

void RunsScalar(const uint8_t* p, std::size_t runs, uint32_t* w) {
  for (std::size_t i = 0; i < runs; ++i) {
    uint32_t v = 0;
    for (std::size_t j = 0; j < kRun; ++j) v = 2 * v + p[kRun * i + j];
    w[i] = v;
  }
}

#ifdef KORV_X86_BTOA_SUM
// Two runs (32 bytes) as four partial sums each: the bytes in pairs
// (2 b0 + b1), the pairs weighted 2^14, 2^12, .. 1 and added in twos.
__attribute__((target("avx2"))) inline __m256i Quads(__m256i x) {
  const __m256i pairs = _mm256_maddubs_epi16(x, _mm256_set1_epi16(0x0102));
  return _mm256_madd_epi16(pairs, _mm256_setr_epi16(16384, 4096, 1024, 256, 64, 16, 4, 1, 16384,
                                                    4096, 1024, 256, 64, 16, 4, 1));
}

// Eight runs (128 bytes) at a time, the partial sums of each run added
// across; the exclusive or and the plain sum of the same bytes on the way.
__attribute__((target("avx2"))) void RunsAvx2(const uint8_t* p, std::size_t runs, uint32_t* w,
                                              uint32_t& x, uint64_t& sum) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i zero = _mm256_setzero_si256();
  __m256i xs = zero;
  __m256i sums = zero;  // four 64-bit sums
  std::size_t i = 0;
  for (; i + 8 <= runs; i += 8) {
    const uint8_t* at = p + kRun * i;
    __m256i b[4];
    for (int k = 0; k < 4; ++k) {
      b[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * k));
      xs = _mm256_xor_si256(xs, b[k]);
      sums = _mm256_add_epi64(sums, _mm256_sad_epu8(b[k], zero));
    }
    const __m256i ab = _mm256_hadd_epi32(Quads(b[0]), Quads(b[1]));
    const __m256i cd = _mm256_hadd_epi32(Quads(b[2]), Quads(b[3]));
    // Lane halves hold runs 0 2 4 6 | 1 3 5 7.
    const __m256i all = _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(ab, cd), order);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + i), all);
  }
  // Two runs, then one, for what is left.
  for (; i + 2 <= runs; i += 2) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kRun * i));
    xs = _mm256_xor_si256(xs, b);
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(b, zero));
    const __m256i q = Quads(b);
    const __m256i h = _mm256_hadd_epi32(q, q);
    const __m256i both = _mm256_hadd_epi32(h, h);  // each half's sum in all its lanes
    w[i] = static_cast<uint32_t>(_mm256_cvtsi256_si32(both));
    w[i + 1] = static_cast<uint32_t>(_mm256_extract_epi32(both, 4));
  }
  if (i < runs) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kRun * i));
    xs = _mm256_xor_si256(xs, _mm256_zextsi128_si256(b));
    sums = _mm256_add_epi64(sums, _mm256_zextsi128_si256(_mm_sad_epu8(b, _mm_setzero_si128())));
    const __m128i q = _mm256_castsi256_si128(Quads(_mm256_zextsi128_si256(b)));
    const __m128i h = _mm_hadd_epi32(q, q);
    w[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_hadd_epi32(h, h)));
  }
  alignas(32) uint8_t xb[32];
  alignas(32) uint64_t sb[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(xb), xs);
  _mm256_store_si256(reinterpret_cast<__m256i*>(sb), sums);
  for (uint8_t c : xb) x ^= c;
  sum += sb[0] + sb[1] + sb[2] + sb[3];
}
#endif

}  // namespace

void BtoaChecksum::AddSerial(const uint8_t* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    e ^= data[i];
    s += data[i] + 1u;
    r = Step(r, data[i]);
  }
}

void BtoaChecksum::Add(const uint8_t* data, std::size_t n, KernelLevel level) {
  level = std::min(level, CpuKernelLevel());
  // The exclusive or and the sum take no part in the rotating sum's chain:
  // the vector pass makes them too, or else a pass of their own that the
  // compiler widens.
  uint32_t x = 0;
  uint64_t sum = 0;
#ifdef KORV_X86_BTOA_SUM
  const bool vector = level == KernelLevel::Avx2;
#else
  const bool vector = false;
#endif
  if (!vector) {
    for (std::size_t i = 0; i < n; ++i) {
      x ^= data[i];
      sum += data[i];
    }
  }
  uint32_t w[kBatch];
  uint32_t v = r;
  std::size_t i = 0;
  while (n - i >= kRun) {
    const std::size_t runs = std::min(kBatch, (n - i) / kRun);
    const uint8_t* p = data + i;
#ifdef KORV_X86_BTOA_SUM
    if (vector)
      RunsAvx2(p, runs, w, x, sum);
    else
#endif
      RunsScalar(p, runs, w);
    for (std::size_t k = 0; k < runs; ++k) {
      if ((v & 0xFF00u) != 0xFF00u) [[likely]] {
        v = std::rotl(v, 16) + w[k];
      } else {
        for (std::size_t j = 0; j < kRun; ++j) v = Step(v, p[kRun * k + j]);
      }
    }
    i += kRun * runs;
  }
  for (; i < n; ++i) {
    v = Step(v, data[i]);
    if (vector) {
      x ^= data[i];
      sum += data[i];
    }
  }
  r = v;
  e ^= x;
  s += static_cast<uint32_t>(sum) + static_cast<uint32_t>(n);
}

}  // namespace korv
