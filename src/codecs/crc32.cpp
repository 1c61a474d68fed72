// SPDX-License-Identifier: MIT
#include "codecs/crc32.h"

#include <array>
#include <bit>
#include <cstring>

#include "codecs/kernel_level.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_CRC 1
#endif

namespace korv {

namespace {

// Sixteen tables, so that sixteen bytes are folded in per step
// (slicing-by-16): table s holds the CRC of a byte followed by s zero bytes.
using Tables = std::array<std::array<uint32_t, 256>, 16>;

constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (std::size_t s = 1; s < t.size(); ++s)
      t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  return t;
}

constexpr Tables kTables = MakeTables();

inline uint32_t LittleWord(const uint8_t* p) {
  uint32_t w = 0;
  std::memcpy(&w, p, 4);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

// The register form: the CRC without its final inversion.
uint32_t FoldTables(uint32_t c, const uint8_t* p, std::size_t n) {
  const auto& t = kTables;
  while (n >= 16) {
    const uint32_t a = LittleWord(p) ^ c;
    const uint32_t b = LittleWord(p + 4);
    const uint32_t d = LittleWord(p + 8);
    const uint32_t e = LittleWord(p + 12);
    c = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
        t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
        t[7][d & 0xFF] ^ t[6][(d >> 8) & 0xFF] ^ t[5][(d >> 16) & 0xFF] ^ t[4][d >> 24] ^
        t[3][e & 0xFF] ^ t[2][(e >> 8) & 0xFF] ^ t[1][(e >> 16) & 0xFF] ^ t[0][e >> 24];
    p += 16;
    n -= 16;
  }
  while (n-- > 0) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return c;
}

#ifdef KORV_X86_CRC

// Folding with carry-less multiplication: four 128-bit lanes take in 64
// bytes per step, each lane multiplied forward by x^512 (mod P) and the new
// data xor-ed in; then the lanes fold into one, sixteen bytes at a time into
// that one, and a Barrett reduction gives the 32-bit remainder. The constants
// are x^k mod P for the fold distances, bit-reflected, and P with its
// Barrett quotient. Takes n >= 64, a multiple of 16; works on the register
// form of the CRC.
__attribute__((target("sse2"), always_inline)) inline __m128i Load(const uint8_t* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// x times the fold constant pair, plus the next data.
__attribute__((target("pclmul,sse2"), always_inline)) inline __m128i Fold(__m128i x, __m128i k,
                                                                          __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

__attribute__((target("pclmul,sse2"))) uint32_t FoldClmul(uint32_t c, const uint8_t* p,
                                                          std::size_t n) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);  // x^(512+32), x^(512-32)
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);  // x^(128+32), x^(128-32)
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);               // x^64
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);  // P and its quotient
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  n -= 64;
  while (n >= 64) {
    x1 = Fold(x1, k1k2, Load(p));
    x2 = Fold(x2, k1k2, Load(p + 16));
    x3 = Fold(x3, k1k2, Load(p + 32));
    x4 = Fold(x4, k1k2, Load(p + 48));
    p += 64;
    n -= 64;
  }
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  while (n >= 16) {
    x1 = Fold(x1, k3k4, Load(p));
    p += 16;
    n -= 16;
  }
  // 128 bits to 64.
  __m128i x2b = _mm_clmulepi64_si128(x1, k3k4, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2b);
  __m128i x3b = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, low32);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k5, 0x00), x3b);
  // Barrett reduction to 32 bits.
  __m128i t = _mm_and_si128(x1, low32);
  t = _mm_clmulepi64_si128(t, poly, 0x10);
  t = _mm_and_si128(t, low32);
  t = _mm_clmulepi64_si128(t, poly, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

#endif

}  // namespace

uint32_t Crc32Tables(uint32_t crc, const void* bytes, std::size_t n) {
  return ~FoldTables(~crc, static_cast<const uint8_t*>(bytes), n);
}

bool Crc32HasClmul() {
#ifdef KORV_X86_CRC
  return CpuHasClmul() && BestKernelLevel() >= KernelLevel::Sse2;
#else
  return false;
#endif
}

uint32_t Crc32(uint32_t crc, const void* bytes, std::size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint32_t c = ~crc;
#ifdef KORV_X86_CRC
  // Below a few blocks the tables are as quick; the tail under sixteen
  // bytes is theirs too.
  if (n >= 64 && Crc32HasClmul()) {
    const std::size_t whole = n & ~static_cast<std::size_t>(15);
    c = FoldClmul(c, p, whole);
    p += whole;
    n -= whole;
  }
#endif
  return ~FoldTables(c, p, n);
}

}  // namespace korv
