// SPDX-License-Identifier: MIT
#include "codecs/binhex_crc.h"

#include <algorithm>

#include "codecs/binhex.h"
#include "codecs/kernel_level.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_CRC 1
#endif

namespace korv {

namespace {

// The CRC a byte adds when k zero bytes follow it, for k = 0..15: sixteen
// bytes then take sixteen independent lookups instead of a chain of sixteen
// steps.
constexpr int kSlice = 16;
struct CrcTables {
  uint16_t t[kSlice][256];
};

constexpr uint16_t CrcStep(unsigned c, unsigned byte) {
  unsigned x = ((c >> 8) ^ byte) & 0xFFu;
  x ^= x >> 4;
  return static_cast<uint16_t>(((c << 8) ^ (x << 12) ^ (x << 5) ^ x) & 0xFFFFu);
}

constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (unsigned b = 0; b < 256; ++b) tables.t[0][b] = CrcStep(0, b);
  for (int k = 1; k < kSlice; ++k)
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned prev = tables.t[k - 1][b];
      tables.t[k][b] = static_cast<uint16_t>(((prev << 8) & 0xFFFFu) ^ tables.t[0][prev >> 8]);
    }
  return tables;
}

constexpr CrcTables kCrc = MakeCrcTables();

#ifdef KORV_X86_CRC

// The message as a polynomial, first bit highest: each 16-byte block read
// with its bytes reversed is a 128-bit polynomial, and a block followed by D
// more bits of message stands for itself times x^D. Folding keeps a 128-bit
// remainder that is congruent to the message so far modulo the polynomial:
// R * x^D = hi * x^(D + 64) + lo * x^D, and x^e mod P has 16 bits, so each
// product has fewer than 80.
constexpr uint32_t kPoly = 0x11021;

constexpr uint64_t XPowMod(unsigned e) {
  uint32_t r = 1;
  for (unsigned i = 0; i < e; ++i) {
    r <<= 1;
    if (r & 0x10000u) r ^= kPoly;
  }
  return r;
}

constexpr int kLanes = 4;  // remainders folded side by side, 64 bytes a round
static_assert(kLanes == 4, "the rounds below fold four lanes");
constexpr std::size_t kClmulFrom = 128;

#define KORV_CLMUL __attribute__((target("pclmul,ssse3"), always_inline)) inline

KORV_CLMUL __m128i Block(const uint8_t* p) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// r * x^D, folded to fewer than 128 bits; k holds x^(D + 64) high, x^D low.
KORV_CLMUL __m128i Shifted(__m128i r, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(r, k, 0x11), _mm_clmulepi64_si128(r, k, 0x00));
}

// x^(bits + 64) and x^bits mod P, worked out when compiling.
template <unsigned bits>
KORV_CLMUL __m128i Distance() {
  constexpr uint64_t hi = XPowMod(bits + 64), lo = XPowMod(bits);
  return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}

#undef KORV_CLMUL

#endif  // KORV_X86_CRC

}  // namespace

uint16_t BinHexCrcTable(uint16_t crc, const uint8_t* bytes, std::size_t count) {
  unsigned c = crc;
  std::size_t i = 0;
  for (; i + kSlice <= count; i += kSlice) {
    const uint8_t* b = bytes + i;
    unsigned x = kCrc.t[15][b[0] ^ (c >> 8)] ^ kCrc.t[14][b[1] ^ (c & 0xFFu)];
    for (int k = 2; k < kSlice; ++k) x ^= kCrc.t[kSlice - 1 - k][b[k]];
    c = x;
  }
  for (; i < count; ++i) c = CrcStep(c, bytes[i]);
  return static_cast<uint16_t>(c);
}

#ifdef KORV_X86_CRC

// The CRC from the remainder of the first i bytes and the bytes after them.
static __attribute__((target("pclmul,ssse3"))) uint16_t Finish(__m128i sum, const uint8_t* bytes,
                                                               std::size_t i, std::size_t count) {
  const __m128i next = Distance<128>();
  for (; i + 16 <= count; i += 16) sum = _mm_xor_si128(Shifted(sum, next), Block(bytes + i));
  // Down to 64 bits, twice hi * x^64 + lo: the first leaves fewer than 80
  // bits, the second fewer than 64.
  constexpr uint64_t kX64 = XPowMod(64);
  const __m128i x64 = _mm_set_epi64x(0, static_cast<long long>(kX64));
  for (int k = 0; k < 2; ++k)
    sum = _mm_xor_si128(_mm_clmulepi64_si128(sum, x64, 0x01), _mm_move_epi64(sum));
  // Those 64 bits are congruent to the message so far, so its CRC is theirs
  // as eight bytes from a CRC of 0.
  const auto v = static_cast<uint64_t>(_mm_cvtsi128_si64(sum));
  unsigned c = 0;
  for (int b = 0; b < 8; ++b) c ^= kCrc.t[b][(v >> (8 * b)) & 0xFFu];
  return BinHexCrcTable(static_cast<uint16_t>(c), bytes + i, count - i);
}

__attribute__((target("pclmul,ssse3"))) uint16_t BinHexCrcClmul(uint16_t crc, const uint8_t* bytes,
                                                                std::size_t count) {
  if (count < kClmulFrom) return BinHexCrcTable(crc, bytes, count);
  // A starting CRC adds to the first two bytes of the message.
  __m128i r[kLanes];
  for (int l = 0; l < kLanes; ++l) r[l] = Block(bytes + 16 * l);
  r[0] = _mm_xor_si128(r[0], _mm_set_epi64x(static_cast<long long>(uint64_t{crc} << 48), 0));
  std::size_t i = 16 * kLanes;
  const __m128i round = Distance<128 * kLanes>();
  for (; i + 16 * kLanes <= count; i += 16 * kLanes) {
    r[0] = _mm_xor_si128(Shifted(r[0], round), Block(bytes + i));
    r[1] = _mm_xor_si128(Shifted(r[1], round), Block(bytes + i + 16));
    r[2] = _mm_xor_si128(Shifted(r[2], round), Block(bytes + i + 32));
    r[3] = _mm_xor_si128(Shifted(r[3], round), Block(bytes + i + 48));
  }
  // The lanes into one, then the whole blocks left.
  __m128i sum = _mm_xor_si128(r[3], Shifted(r[2], Distance<128>()));
  sum = _mm_xor_si128(sum, Shifted(r[1], Distance<256>()));
  sum = _mm_xor_si128(sum, Shifted(r[0], Distance<384>()));
  return Finish(sum, bytes, i, count);
}

// Eight lanes of 128 bits in four 256-bit registers, 128 bytes a round;
// the rest as above.
constexpr std::size_t kWideFrom = 512;

#define KORV_VPCLMUL __attribute__((target("avx2,vpclmulqdq,pclmul"), always_inline)) inline

KORV_VPCLMUL __m256i WideBlocks(const uint8_t* p) {
  const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15,
                                           14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), reverse);
}

KORV_VPCLMUL __m256i WideShifted(__m256i r, __m256i k) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(r, k, 0x11),
                          _mm256_clmulepi64_epi128(r, k, 0x00));
}

#undef KORV_VPCLMUL

__attribute__((target("avx2,vpclmulqdq,pclmul"))) uint16_t BinHexCrcVpclmul(uint16_t crc,
                                                                            const uint8_t* bytes,
                                                                            std::size_t count) {
  if (count < kWideFrom) return BinHexCrcClmul(crc, bytes, count);
  // Lane l of register j holds the blocks 8m + 2j + l.
  __m256i r[4];
  for (int j = 0; j < 4; ++j) r[j] = WideBlocks(bytes + 32 * j);
  r[0] = _mm256_xor_si256(r[0],
                          _mm256_set_epi64x(0, 0, static_cast<long long>(uint64_t{crc} << 48), 0));
  constexpr uint64_t hi = XPowMod(1024 + 64), lo = XPowMod(1024);
  const __m256i round = _mm256_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo),
                                          static_cast<long long>(hi), static_cast<long long>(lo));
  std::size_t i = 128;
  for (; i + 128 <= count; i += 128) {
    r[0] = _mm256_xor_si256(WideShifted(r[0], round), WideBlocks(bytes + i));
    r[1] = _mm256_xor_si256(WideShifted(r[1], round), WideBlocks(bytes + i + 32));
    r[2] = _mm256_xor_si256(WideShifted(r[2], round), WideBlocks(bytes + i + 64));
    r[3] = _mm256_xor_si256(WideShifted(r[3], round), WideBlocks(bytes + i + 96));
  }
  // The eight lanes into one: lane s stands 7 - s blocks before the last.
  __m128i s[8];
  for (int j = 0; j < 4; ++j) {
    s[2 * j] = _mm256_castsi256_si128(r[j]);
    s[2 * j + 1] = _mm256_extracti128_si256(r[j], 1);
  }
  __m128i sum = s[7];
  sum = _mm_xor_si128(sum, Shifted(s[6], Distance<128>()));
  sum = _mm_xor_si128(sum, Shifted(s[5], Distance<256>()));
  sum = _mm_xor_si128(sum, Shifted(s[4], Distance<384>()));
  sum = _mm_xor_si128(sum, Shifted(s[3], Distance<512>()));
  sum = _mm_xor_si128(sum, Shifted(s[2], Distance<640>()));
  sum = _mm_xor_si128(sum, Shifted(s[1], Distance<768>()));
  sum = _mm_xor_si128(sum, Shifted(s[0], Distance<896>()));
  return Finish(sum, bytes, i, count);
}

namespace {

// The CRC level of a kernel level: the folding kernels shuffle bytes
// (SSSE3), the wide one works on AVX2 registers.
CrcLevel CrcLevelAt(KernelLevel level) {
  if (!CpuHasClmul() || level < KernelLevel::Ssse3) return CrcLevel::Table;
  if (CpuHasVpclmul() && level == KernelLevel::Avx2) return CrcLevel::Vpclmul;
  return CrcLevel::Clmul;
}

}  // namespace

CrcLevel CpuCrcLevel() { return CrcLevelAt(CpuKernelLevel()); }
CrcLevel BestCrcLevel() { return CrcLevelAt(BestKernelLevel()); }

#else

uint16_t BinHexCrcClmul(uint16_t crc, const uint8_t* bytes, std::size_t count) {
  return BinHexCrcTable(crc, bytes, count);
}

uint16_t BinHexCrcVpclmul(uint16_t crc, const uint8_t* bytes, std::size_t count) {
  return BinHexCrcTable(crc, bytes, count);
}

CrcLevel CpuCrcLevel() { return CrcLevel::Table; }
CrcLevel BestCrcLevel() { return CrcLevel::Table; }

#endif  // KORV_X86_CRC

CrcFn CrcFor(CrcLevel level) {
  level = std::min(level, CpuCrcLevel());  // never one this CPU cannot run
  if (level == CrcLevel::Vpclmul) return BinHexCrcVpclmul;
  if (level == CrcLevel::Clmul) return BinHexCrcClmul;
  return BinHexCrcTable;
}

uint16_t BinHexCrc(uint16_t crc, const uint8_t* bytes, std::size_t count) {
  return CrcFor(BestCrcLevel())(crc, bytes, count);
}

}  // namespace korv
