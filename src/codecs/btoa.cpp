// SPDX-License-Identifier: MIT
#include "codecs/btoa.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "codecs/btoa_checksum.h"
#include "codecs/group_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_BTOA 1
#endif

namespace korv {

namespace {

// Decoder working limits.
constexpr std::size_t kOutSize = 16384;
constexpr std::size_t kOutShrink = 193;
constexpr std::size_t kOutMinimum = 800;
constexpr std::size_t kPiece = 256;        // characters read at a time
constexpr std::size_t kMaxCarry = 4;       // an unfinished group never exceeds four
constexpr std::size_t kStreamSize = 4096;  // characters of whole lines decoded together

// Encoder working limits.
constexpr std::size_t kBlockSize = 624;  // 156 groups
constexpr std::size_t kTextSize = 2370;
constexpr int kLineWidth = 78;

constexpr char kEndKeyword[] = "xbtoa";

// A digit's value. Characters are not checked: anything outside "!".."u"
// just gives a value out of range, and bytes above 127 count as negative,
// the arithmetic wrapping modulo 2^32.
inline uint32_t DigitValue(char c) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)) - 33);
}

// The decoder's output batch: written out once fewer than four bytes are free.
// The bytes are taken into `sum` as they go out.
class ByteBatch {
 public:
  ByteBatch(char* data, std::size_t size, Output& output, BtoaChecksum& sum, KernelLevel level)
      : data_(data), limit_(size - 4), output_(output), sum_(sum), level_(level) {}

  void PutWord(uint32_t v) {
    data_[used_++] = static_cast<char>(v >> 24);
    data_[used_++] = static_cast<char>(v >> 16);
    data_[used_++] = static_cast<char>(v >> 8);
    data_[used_++] = static_cast<char>(v);
    if (used_ > limit_) Flush();
  }
  // The first `count` (< 4) bytes of a word.
  void PutLeading(uint32_t v, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) data_[used_++] = static_cast<char>(v >> (24 - 8 * k));
    if (used_ > limit_) Flush();
  }
  void Flush() {
    if (used_ > 0) {
      output_.Write(data_, used_);
      sum_.Add(reinterpret_cast<const uint8_t*>(data_), used_, level_);
    }
    used_ = 0;
  }
  // Room for `bytes` more, written straight behind what is held.
  uint8_t* Reserve(std::size_t bytes) {
    if (used_ + bytes > limit_ + 4) Flush();
    return reinterpret_cast<uint8_t*>(data_ + used_);
  }
  void Commit(const uint8_t* end) {
    used_ = static_cast<std::size_t>(reinterpret_cast<const char*>(end) - data_);
    if (used_ > limit_) Flush();
  }
  std::size_t Capacity() const { return limit_ + 4; }

 private:
  char* data_;
  std::size_t limit_;
  std::size_t used_ = 0;
  Output& output_;
  BtoaChecksum& sum_;
  KernelLevel level_;
};

inline uint32_t GroupValue(const char* p) {
  uint32_t v = DigitValue(p[0]);
  for (int k = 1; k < 5; ++k) v = v * 85u + DigitValue(p[k]);
  return v;
}

// The same value as a sum of independent products (the arithmetic is modulo
// 2^32 either way), so that the five digits are not one chain of multiplies.
inline uint32_t GroupValueFlat(const char* p) {
  constexpr uint32_t k85[5] = {52200625u, 614125u, 7225u, 85u, 1u};
  constexpr uint32_t kBias = 33u * (52200625u + 614125u + 7225u + 85u + 1u);
  uint32_t v = 0;
  for (int k = 0; k < 5; ++k)
    v += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[k]))) * k85[k];
  return v - kBias;
}

inline uint8_t* PutBigEndian(uint8_t* o, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(o, &v, 4);
  return o + 4;
}

#ifdef KORV_X86_BTOA
// Sixteen characters at `lo` and sixteen at `hi` as the two halves of a vector.
__attribute__((target("avx2"))) inline __m256i LoadHalves(const char* lo, const char* hi) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}

// Eight groups of five characters at text (40 characters, none of them "z",
// "y" or above 127) into their 32 bytes, as GroupValueFlat gives them: the
// digits in pairs (d0 * 85 + d1, d2 * 85 + d3), the pairs into d0..d3's
// share over 85, then times 85 plus d4, all modulo 2^32. False, with nothing
// written, when some character is one of those.
//
// Each half of a vector takes four groups (20 characters): one load holds
// characters 0..15 of them, another 4..19, and shuffles pick each group's
// first four digits and its fifth out of the two.
__attribute__((target("avx2"))) bool EightGroups(const char* text, uint8_t* o) {
  const __m256i a = LoadHalves(text, text + 20);      // characters 0..15 of each four groups
  const __m256i b = LoadHalves(text + 4, text + 24);  // characters 4..19
  const __m256i z = _mm256_set1_epi8('z'), y = _mm256_set1_epi8('y');
  const __m256i odd = _mm256_or_si256(
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, z), _mm256_cmpeq_epi8(a, y)),
                      _mm256_or_si256(_mm256_cmpeq_epi8(b, z), _mm256_cmpeq_epi8(b, y))),
      _mm256_or_si256(a, b));  // the sign bit of any byte above 127
  if (_mm256_movemask_epi8(odd) != 0) return false;
  constexpr char X = static_cast<char>(0x80);  // a zero byte
  // d0 d1 d2 d3 of each group: groups 0 and 1 from a, 2 and 3 from b.
  const __m256i head = _mm256_or_si256(
      _mm256_shuffle_epi8(a, _mm256_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, X, X, X, X, X, X, X, X, 0, 1,
                                              2, 3, 5, 6, 7, 8, X, X, X, X, X, X, X, X)),
      _mm256_shuffle_epi8(b, _mm256_setr_epi8(X, X, X, X, X, X, X, X, 6, 7, 8, 9, 11, 12, 13, 14, X,
                                              X, X, X, X, X, X, X, 6, 7, 8, 9, 11, 12, 13, 14)));
  // d4 of each group as a number.
  const __m256i tail = _mm256_or_si256(
      _mm256_shuffle_epi8(a, _mm256_setr_epi8(4, X, X, X, 9, X, X, X, X, X, X, X, X, X, X, X, 4, X,
                                              X, X, 9, X, X, X, X, X, X, X, X, X, X, X)),
      _mm256_shuffle_epi8(b, _mm256_setr_epi8(X, X, X, X, X, X, X, X, 10, X, X, X, 15, X, X, X, X,
                                              X, X, X, X, X, X, X, 10, X, X, X, 15, X, X, X)));
  const __m256i pairs = _mm256_maddubs_epi16(head, _mm256_set1_epi32(0x01550155));
  const __m256i four = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011C39));  // 7225, 1
  constexpr int kBias = static_cast<int>(33u * (52200625u + 614125u + 7225u + 85u + 1u));
  const __m256i v =
      _mm256_sub_epi32(_mm256_add_epi32(_mm256_mullo_epi32(four, _mm256_set1_epi32(85)), tail),
                       _mm256_set1_epi32(kBias));
  const __m256i big = _mm256_shuffle_epi8(
      v, _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5,
                          4, 11, 10, 9, 8, 15, 14, 13, 12));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), big);
  return true;
}

#endif

// Items of text[i, n) one at a time while five characters remain from an
// item's start and it starts before `until`; returns where it stopped.
inline std::size_t ScalarItems(const char* text, std::size_t n, std::size_t i, std::size_t until,
                               uint8_t*& o) {
  uint8_t* q = o;
  while (i < until && n - i >= 5) {
    const char c = text[i];
    if (c == 'z') {
      q = PutBigEndian(q, 0);
      ++i;
    } else if (c == 'y') {
      q = PutBigEndian(q, 0x20202020u);
      ++i;
    } else {
      q = PutBigEndian(q, GroupValueFlat(text + i));
      i += 5;
    }
  }
  o = q;
  return i;
}

// The items of text[0, n) that have five characters from their start on,
// without progress accounting (the caller adds what was used in one go);
// returns the characters used. `o` must have room for four bytes a character.
// Eight groups go at a time where they hold no "z", "y" or byte above 127;
// where they do, the next forty characters' items one by one.
std::size_t DecodeWholeItems(const char* text, std::size_t n, uint8_t*& o, KernelLevel level) {
  std::size_t i = 0;
#ifdef KORV_X86_BTOA
  if (level == KernelLevel::Avx2) {
    uint8_t* q = o;
    while (n - i >= 40) {
      if (EightGroups(text + i, q)) {
        i += 40;
        q += 32;
      } else {
        i = ScalarItems(text, n, i, i + 40, q);
      }
    }
    o = q;
  }
#else
  (void)level;
#endif
  return ScalarItems(text, n, i, n, o);
}

// Decodes the items of text[0, n). Unless `all` is set, an item is taken only
// where five characters remain from its start, so that a group cut by a line
// break waits for the next line; the characters left over are returned as a
// count from the start. With `all`, a group short of characters is completed
// with "u" digits (so its leading bytes come out right) and gives one byte
// fewer than it has characters, as is usual for base 85.
std::size_t DecodeItems(const char* text, std::size_t n, bool all, ByteBatch& out, CodecHost& host,
                        StepCounter& steps) {
  std::size_t i = 0;
  while (all ? i < n : n - i >= 5) {
    const char c = text[i];
    if (c == 'z') {
      out.PutWord(0);
      ++i;
      steps.Add(host, 1);
    } else if (c == 'y') {
      out.PutWord(0x20202020u);
      ++i;
      steps.Add(host, 1);
    } else if (n - i >= 5) {
      out.PutWord(GroupValue(text + i));
      i += 5;
      steps.Add(host, 5);
    } else {
      char group[5] = {'u', 'u', 'u', 'u', 'u'};
      const std::size_t have = n - i;
      std::memcpy(group, text + i, have);
      out.PutLeading(GroupValue(group), have - 1);
      i = n;
      steps.Add(host, have);
    }
  }
  return i;
}

// A line's characters (at least five) into the stream: sixteen at a time,
// the last sixteen overlapping the ones before, where a general copy of an
// unknown length would cost more than the line.
inline void CopyLine(char* dst, const char* src, std::size_t len) {
  if (len < 16) {
    std::memcpy(dst, src, len);
    return;
  }
  for (std::size_t i = 0; i + 16 < len; i += 16) std::memcpy(dst + i, src + i, 16);
  std::memcpy(dst + len - 16, src + len - 16, 16);
}

bool StartsWithEndKeyword(const char* text, std::size_t len) {
  constexpr std::size_t k = sizeof(kEndKeyword) - 1;
  if (len < k) return false;
  for (std::size_t i = 0; i < k; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kEndKeyword[i]) return false;
  }
  return true;
}

// N of the end line: its first run of decimal digits (0 when there is none,
// saturating when too long). Reads the rest of a line longer than one piece,
// so the input is left after the end line.
uint64_t ReadEndCount(TextInput& input, char* piece, std::size_t len, bool ended) {
  uint64_t value = 0;
  bool inDigits = false;
  bool done = false;
  for (;;) {
    for (std::size_t i = 0; i < len && !done; ++i) {
      const char c = piece[i];
      if (c >= '0' && c <= '9') {
        inDigits = true;
        const unsigned d = static_cast<unsigned>(c - '0');
        value = value > (UINT64_MAX - d) / 10 ? UINT64_MAX : value * 10 + d;
      } else if (inDigits) {
        done = true;
      }
    }
    if (ended || !input.ReadPiece(piece, kPiece, len, ended)) return value;
  }
}

// What an end line "xbtoa End N %lu %lx E %lx S %lx R %lx" gives: the
// count in decimal and again in hexadecimal, then the three check values.
struct EndValues {
  uint64_t n = 0;
  uint32_t e = 0;
  uint32_t s = 0;
  uint32_t r = 0;
};

// The next word of `line` from `at` on (words are split by blanks).
std::string_view NextWord(std::string_view line, std::size_t& at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const std::size_t from = at;
  while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') ++at;
  return line.substr(from, at - from);
}

// A word of digits in `base` (10 or 16) that fits `most`.
bool WordValue(std::string_view word, unsigned base, uint64_t most, uint64_t& value) {
  if (word.empty() || word.size() > 20) return false;
  uint64_t v = 0;
  for (char c : word) {
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    if (d >= base || v > (most - d) / base) return false;
    v = v * base + d;
  }
  value = v;
  return true;
}

// False when a value is missing or unreadable, or the two counts differ.
bool ParseEndLine(std::string_view line, EndValues& out) {
  std::size_t at = 0;
  NextWord(line, at);  // "xbtoa"
  if (NextWord(line, at) != "End" || NextWord(line, at) != "N") return false;
  uint64_t n = 0;
  uint64_t hex = 0;
  if (!WordValue(NextWord(line, at), 10, UINT64_MAX, n) ||
      !WordValue(NextWord(line, at), 16, UINT64_MAX, hex) || n != hex)
    return false;
  uint64_t v[3] = {};
  for (int k = 0; k < 3; ++k) {
    const std::string_view key = NextWord(line, at);
    if (key.size() != 1 || key[0] != "ESR"[k] ||
        !WordValue(NextWord(line, at), 16, UINT32_MAX, v[k]))
      return false;
  }
  out = {n, static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2])};
  return true;
}

void Warn(CodecHost& host, const std::string& what) {
  host.ShowMessage({"btoa: " + what + "\nFile might not have decoded correctly.", kCaptionError,
                    Buttons::Ok, Icon::Warning});
}

}  // namespace

bool BtoaEndLineFits(std::string_view line, uint64_t length, const BtoaChecksum& sum,
                     CodecHost& host) {
  EndValues v;
  if (!ParseEndLine(line, v)) {
    Warn(host, "the end line is invalid!");
    return false;
  }
  // The encoder pads the last group with zero bytes: the output is the count
  // rounded up to whole groups (or the count itself, where the last group
  // came short).
  if (length < v.n || length - v.n > 3) {
    Warn(host, "size is invalid (" + std::to_string(length) + " bytes, expected " +
                   std::to_string(v.n) + ")!");
    return false;
  }
  if (sum.e != v.e || sum.s != v.s || sum.r != v.r) {
    Warn(host, "checksum is invalid!");
    return false;
  }
  return true;
}

namespace {

// The characters of `groups` groups of four bytes at `block` into `chars`
// (five a group, "z" for an all-zero one); returns their count.
std::size_t EncodeGroupsScalar(const uint8_t* block, std::size_t groups, char* chars) {
  std::size_t n = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const uint8_t* b = block + 4 * g;
    const uint32_t v =
        (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    if (v == 0) {
      chars[n++] = 'z';
    } else {
      // Two short chains of divisions by constants instead of one long one.
      const uint32_t high = v / 7225u;
      const uint32_t low = v - high * 7225u;
      const uint32_t d0 = high / 7225u;
      const uint32_t mid = high - d0 * 7225u;
      const uint32_t d1 = mid / 85u;
      const uint32_t d3 = low / 85u;
      chars[n] = static_cast<char>('!' + d0);
      chars[n + 1] = static_cast<char>('!' + d1);
      chars[n + 2] = static_cast<char>('!' + (mid - d1 * 85u));
      chars[n + 3] = static_cast<char>('!' + d3);
      chars[n + 4] = static_cast<char>('!' + (low - d3 * 85u));
      n += 5;
    }
  }
  return n;
}

#ifdef KORV_X86_BTOA
// x / d for every 32-bit lane as (x * m) >> shift, the products 64 bits wide.
__attribute__((target("avx2"))) inline __m256i DivideLanes(__m256i x, uint32_t m, int shift) {
  const __m256i mm = _mm256_set1_epi32(static_cast<int>(m));
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, mm), shift);
  const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), mm), shift);
  return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// Eight groups (32 bytes, none of them all zero) into their 40 characters
// as EncodeGroupsScalar makes them: v / 7225 by (v * 2434904643) >> 44 and
// that again by (h * 1188919) >> 33, exact for every 32-bit v; the two
// remainders below 7225 side by side in 16-bit halves, divided by 85 as
// (x * 12337) >> 20. False, with nothing written, when a group is zero.
__attribute__((target("avx2"))) bool EncodeEightGroups(const uint8_t* block, char* chars) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i v = _mm256_shuffle_epi8(
      bytes, _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7,
                              6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, _mm256_setzero_si256()))) != 0)
    return false;
  const __m256i k7225 = _mm256_set1_epi32(7225);
  const __m256i high = DivideLanes(v, 2434904643u, 44);
  const __m256i low = _mm256_sub_epi32(v, _mm256_mullo_epi32(high, k7225));
  const __m256i d0 = DivideLanes(high, 1188919u, 33);
  const __m256i mid = _mm256_sub_epi32(high, _mm256_mullo_epi32(d0, k7225));
  const __m256i pair = _mm256_or_si256(mid, _mm256_slli_epi32(low, 16));  // mid | low << 16
  const __m256i quot = _mm256_srli_epi16(_mm256_mulhi_epu16(pair, _mm256_set1_epi16(12337)), 4);
  const __m256i rem = _mm256_sub_epi16(pair, _mm256_mullo_epi16(quot, _mm256_set1_epi16(85)));
  // Bytes d1 d2 d3 d4 of each group, and d0 in the low byte of its lane.
  const __m256i bang = _mm256_set1_epi8('!');
  const __m256i tail = _mm256_add_epi8(_mm256_or_si256(quot, _mm256_slli_epi16(rem, 8)), bang);
  const __m256i head = _mm256_add_epi8(d0, bang);
  // Each half's four groups as 20 characters: h0 t0 h1 t1 h2 t2 h3 in the
  // first sixteen, t3 after them.
  constexpr char X = static_cast<char>(0x80);  // a zero byte
  const __m256i first = _mm256_or_si256(
      _mm256_shuffle_epi8(head, _mm256_setr_epi8(0, X, X, X, X, 4, X, X, X, X, 8, X, X, X, X, 12, 0,
                                                 X, X, X, X, 4, X, X, X, X, 8, X, X, X, X, 12)),
      _mm256_shuffle_epi8(
          tail, _mm256_setr_epi8(X, 0, 1, 2, 3, X, 4, 5, 6, 7, X, 8, 9, 10, 11, X, X, 0, 1, 2, 3, X,
                                 4, 5, 6, 7, X, 8, 9, 10, 11, X)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chars), _mm256_castsi256_si128(first));
  const uint32_t last0 = static_cast<uint32_t>(_mm256_extract_epi32(tail, 3));
  std::memcpy(chars + 16, &last0, 4);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + 20), _mm256_extracti128_si256(first, 1));
  const uint32_t last1 = static_cast<uint32_t>(_mm256_extract_epi32(tail, 7));
  std::memcpy(chars + 36, &last1, 4);
  return true;
}
#endif

std::size_t EncodeGroups(const uint8_t* block, std::size_t groups, char* chars, KernelLevel level) {
  std::size_t n = 0;
  std::size_t g = 0;
#ifdef KORV_X86_BTOA
  if (level == KernelLevel::Avx2) {
    while (groups - g >= 8) {
      if (EncodeEightGroups(block + 4 * g, chars + n)) {
        n += 40;
      } else {
        n += EncodeGroupsScalar(block + 4 * g, 8, chars + n);
      }
      g += 8;
    }
  }
#else
  (void)level;
#endif
  return n + EncodeGroupsScalar(block + 4 * g, groups - g, chars + n);
}

}  // namespace

BtoaEnd DecodeBtoa(TextInput& input, Output& output, bool version5, CodecHost& host,
                   BtoaState& state, KernelLevel level) {
  level = std::min(level, CpuKernelLevel());
  std::size_t size = 0;
  Buffer buffer = host.AllocateShrinking(kOutSize, kOutShrink, kOutMinimum, size);
  if (!buffer) {
    host.ShowNoMemory();
    return BtoaEnd::Stopped;
  }
  ByteBatch out(buffer.get(), size, output, state.sum, level);
  StepCounter steps(DecodeStepSize(input.Length(), version5 ? 81 : 80));
  host.ResetProgress();

  // The carry (the characters an earlier piece left undecoded) stays at the
  // front of `text`. A piece is decoded where it lies in the input's buffer;
  // only a piece whose progress steps fall inside it, or a short last line,
  // is copied behind the carry and decoded item by item.
  char text[kMaxCarry + kPiece];
  // A group the end of the part before cut goes on here.
  std::memcpy(text, state.carry, state.carryLength);
  std::size_t carry = state.carryLength;
  state.carryLength = 0;
  uint64_t cut = 0;
  bool atLineStart = true;
  bool endLineSeen = false;
  // The end line's first piece, which holds its values.
  char endLine[kPiece];
  std::size_t endLineLength = 0;
  // Where the data ends before an end line, a join's next part may go on
  // with the group it cut.
  auto keepCarry = [&] {
    std::memcpy(state.carry, text, carry);
    state.carryLength = static_cast<uint8_t>(carry);
  };

  // Whole lines that lie in the input's buffer are joined, behind the carry,
  // into `stream` and decoded together: a group cut by a line break waits
  // for the next line, so decoding the lines' characters as one run gives
  // the same items. Only lines the piece-by-piece loop below would decode
  // without accounting are taken (five characters at least, no step of the
  // bar inside, not the end line); any other line goes through that loop.
  char stream[kStreamSize];
  const std::size_t streamLimit = std::min(kStreamSize, out.Capacity() / 4);

  while (!host.SkipRequested()) {
    if (atLineStart) {
      std::memcpy(stream, text, carry);
      std::size_t n = carry;
      bool took = false;
      input.SkipLines([&](const char* line, std::size_t len) {
        if (host.SkipRequested() || len > kPiece || StartsWithEndKeyword(line, len)) return false;
        if (version5 && len > 0) --len;  // the line's check character
        if (len < 5 || n + len > streamLimit || steps.Room() <= n + len) return false;
        CopyLine(stream + n, line, len);
        n += len;
        took = true;
        host.PumpMessages();
        return true;
      });
      if (took) {
        uint8_t* o = out.Reserve(4 * n);
        const std::size_t k = DecodeWholeItems(stream, n, o, level);
        out.Commit(o);
        steps.Add(host, k);
        carry = n - k;
        std::memcpy(text, stream + k, carry);
        continue;
      }
    }
    const char* piece = nullptr;
    std::size_t len = 0;
    bool ended = false;
    if (!input.PeekPiece(kPiece, piece, len, ended)) {
      // No end line: what the carry holds is still data, unless the next
      // part of a joined file goes on with it.
      if (state.partOfJoin) {
        keepCarry();
      } else {
        DecodeItems(text, carry, true, out, host, steps);
      }
      break;
    }
    if (atLineStart && StartsWithEndKeyword(piece, len)) {
      endLineSeen = true;
      endLineLength = len;
      std::memcpy(endLine, piece, len);
      std::memcpy(text + carry, piece, len);
      cut = ReadEndCount(input, text + carry, len, ended);
      DecodeItems(text, carry, true, out, host, steps);
      break;
    }
    const bool wholeLine = atLineStart && ended;
    atLineStart = ended;
    if (ended && version5 && len > 0) --len;  // the line's check character
    const std::size_t n = carry + len;
    if (wholeLine && n == 0) break;  // an empty line ends the data
    if (wholeLine && len == 0 && state.partOfJoin) {
      // The part ends here; its last group goes on in the next one.
      keepCarry();
      break;
    }
    // Only a short line is decoded to its last character; the pieces of a
    // long line join through the carry like lines do.
    const bool all = wholeLine && n < 5;
    if (!all && steps.Room() > n && 4 * n <= out.Capacity()) {
      // No step of the bar falls in this piece: the items go without
      // accounting one by one.
      uint8_t* o = out.Reserve(4 * n);
      // Items that begin in the carry take their other characters from the
      // piece's first few.
      std::size_t i = 0;
      if (carry > 0) {
        const std::size_t head = std::min<std::size_t>(len, 8);
        std::memcpy(text + carry, piece, head);
        while (i < carry && n - i >= 5) {
          const char c = text[i];
          if (c == 'z' || c == 'y') {
            o = PutBigEndian(o, c == 'z' ? 0 : 0x20202020u);
            ++i;
          } else {
            o = PutBigEndian(o, GroupValueFlat(text + i));
            i += 5;
          }
        }
      }
      std::size_t left;
      if (i < carry) {
        // Fewer than five characters in all are left, from the carry on.
        left = n - i;
        std::memmove(text, text + i, left);
      } else {
        const std::size_t from = i - carry;
        const std::size_t k = DecodeWholeItems(piece + from, len - from, o, level);
        left = len - from - k;
        std::memcpy(text, piece + from + k, left);
      }
      out.Commit(o);
      steps.Add(host, n - left);
      carry = left;
    } else {
      std::memcpy(text + carry, piece, len);
      const std::size_t used = DecodeItems(text, n, all, out, host, steps);
      carry = n - used;
      std::memmove(text, text + used, carry);
    }
    host.PumpMessages();
  }

  out.Flush();
  const bool stopped = host.SkipRequested();
  const uint64_t length = output.Length();
  // N removes the padding of the last group; it counts from the start of the
  // output, which for a joined file holds all of its parts.
  if (cut != 0 && length > cut) output.Truncate(cut);
  host.FillProgress();
  output.Flush();
  if (!endLineSeen) return stopped ? BtoaEnd::Stopped : BtoaEnd::NoEndLine;
  return BtoaEndLineFits(std::string_view(endLine, endLineLength), length, state.sum, host)
             ? BtoaEnd::Checked
             : BtoaEnd::Mismatch;
}

bool DecodeBtoa(TextInput& input, Output& output, bool version5, CodecHost& host,
                KernelLevel level) {
  BtoaState state;
  return DecodeBtoa(input, output, version5, host, state, level) != BtoaEnd::NoEndLine;
}

void EncodeBtoa(BinaryInput& input, Output& output, std::string_view name, CodecHost& host,
                KernelLevel level) {
  level = std::min(level, CpuKernelLevel());
  Buffer blockBuffer = host.Allocate(kBlockSize);
  Buffer textBuffer = host.Allocate(kTextSize);
  if (!blockBuffer || !textBuffer) {
    host.ShowNoMemory();
    return;
  }
  auto* block = reinterpret_cast<uint8_t*>(blockBuffer.get());
  char* text = textBuffer.get();

  const uint64_t length = input.Length();
  StepCounter steps(static_cast<uint32_t>(length / 35));
  host.ResetProgress();
  BtoaChecksum sum;
  int column = 0;
  std::size_t used = 0;

  output.Write("xbtoa Begin ");
  output.Write(name);
  output.Write("\r\n");

  // A block's characters are made first, without line breaks, and then
  // copied into the text buffer a line at a time.
  char chars[kBlockSize / 4 * 5];
  auto putLines = [&](const char* c, std::size_t n) {
    while (n > 0) {
      const std::size_t k = std::min(n, static_cast<std::size_t>(kLineWidth - column));
      if (used + k + 2 > kTextSize) {
        output.Write(text, used);
        used = 0;
      }
      std::memcpy(text + used, c, k);
      used += k;
      c += k;
      n -= k;
      column += static_cast<int>(k);
      if (column == kLineWidth) {
        text[used++] = '\r';
        text[used++] = '\n';
        column = 0;
      }
    }
  };

  while (!host.SkipRequested()) {
    const std::size_t got = input.Read(reinterpret_cast<char*>(block), kBlockSize);
    if (got == 0) break;
    if (got < kBlockSize) std::memset(block + got, 0, kBlockSize - got);
    const std::size_t groups = (got + 3) / 4;
    sum.Add(block, 4 * groups, level);
    const std::size_t n = EncodeGroups(block, groups, chars, level);
    putLines(chars, n);
    if (steps.Room() > 4 * groups) {
      steps.Add(host, 4 * groups);
    } else {
      for (std::size_t g = 0; g < groups; ++g) steps.Add(host, 4);
    }
    host.PumpMessages();
  }

  // The last data line always ends before the end line.
  if (column != 0) {
    text[used++] = '\r';
    text[used++] = '\n';
  }
  output.Write(text, used);
  char endLine[128];
  const int k = std::snprintf(endLine, sizeof endLine,
                              "xbtoa End N %" PRIu64 " %" PRIx64 " E %" PRIx32 " S %" PRIx32
                              " R %" PRIx32 "\r\n\r\n",
                              length, length, sum.e, sum.s, sum.r);
  output.Write(endLine, static_cast<std::size_t>(k));
  host.FillProgress();
  output.Flush();
}

bool DecodeBtoa(TextInput& input, Output& output, bool version5, CodecHost& host) {
  return DecodeBtoa(input, output, version5, host, BestKernelLevel());
}

void EncodeBtoa(BinaryInput& input, Output& output, std::string_view name, CodecHost& host) {
  EncodeBtoa(input, output, name, host, BestKernelLevel());
}

}  // namespace korv
