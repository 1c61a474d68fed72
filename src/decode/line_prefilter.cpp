// SPDX-License-Identifier: MIT
#include "decode/line_prefilter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_PREFILTER 1
#endif

namespace korv {
namespace {

using BlockMasks = LinePrefilter::BlockMasks;
using FirstNibbles = LinePrefilter::FirstNibbles;

// A mailbox's line that starts the next message.
constexpr std::string_view kFromKey = "From ";

// The masks are made for a chunk of blocks of 64 characters at a time: a
// few at first, since the scan may stop at one of the first lines, then
// more, up to this many.
constexpr std::size_t kFirstChunkBlocks = 2;
constexpr std::size_t kChunkBlocks = 64;

enum : uint8_t { kLf = 1, kName = 2, kBlank = 4, kColon = 8 };

// r = a + b over 128 bits; true when the sum does not fit.
bool Add128(uint64_t aLo, uint64_t aHi, uint64_t bLo, uint64_t bHi, uint64_t& rLo, uint64_t& rHi) {
  const bool low = __builtin_add_overflow(aLo, bLo, &rLo);
  uint64_t t;
  const bool high = __builtin_add_overflow(aHi, bHi, &t);
  const bool carried = __builtin_add_overflow(t, static_cast<uint64_t>(low), &rHi);
  return high || carried;
}

uint64_t Below(std::size_t bit) { return bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << bit) - 1; }
uint64_t AtOrAbove(std::size_t bit) { return ~Below(bit); }
uint64_t Highest(uint64_t bits) { return bits ? uint64_t{1} << (63 - __builtin_clzll(bits)) : 0; }

// The bits of the characters of a block at `at` that lie in the first `n` of the text.
uint64_t Present(std::size_t n, std::size_t at) { return at >= n ? 0 : Below(n - at); }

// The builders read one character past their blocks: the second of a line
// that starts at a block's last character.
void BuildScalar(const char* p, std::size_t blocks, const uint8_t* classes, const uint8_t* firstOf,
                 const uint8_t* secondOf, BlockMasks* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  for (std::size_t b = 0; b < blocks; ++b) {
    BlockMasks m{};
    for (unsigned i = 0; i < 64; ++i) {
      const std::size_t at = b * 64 + i;
      const uint64_t c = classes[s[at]];
      m.lf |= (c & 1) << i;
      m.name |= ((c >> 1) & 1) << i;
      m.blank |= ((c >> 2) & 1) << i;
      m.colon |= ((c >> 3) & 1) << i;
      m.first |= uint64_t{(firstOf[s[at]] & secondOf[s[at + 1]]) != 0} << i;
    }
    out[b] = m;
  }
}

#ifdef KORV_X86_PREFILTER
__attribute__((target("avx2"), always_inline)) inline uint64_t Bits(__m256i v, unsigned half) {
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(v))} << (32 * half);
}

__attribute__((target("avx2"), always_inline)) inline __m256i Table256(const uint8_t* t) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
}

// The keywords character c may be of, by the two nibble tables.
__attribute__((target("avx2"), always_inline)) inline __m256i Keys(__m256i c, __m256i lo,
                                                                   __m256i hi, __m256i nibble) {
  return _mm256_and_si256(
      _mm256_shuffle_epi8(lo, _mm256_and_si256(c, nibble)),
      _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(c, 4), nibble)));
}

__attribute__((target("avx2"))) void BuildAvx2(const char* p, std::size_t blocks,
                                               const FirstNibbles& t, BlockMasks* out) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i space = _mm256_set1_epi8(' ');
  const __m256i tab = _mm256_set1_epi8('\t');
  const __m256i colon = _mm256_set1_epi8(':');
  const __m256i del = _mm256_set1_epi8(0x7F);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo0 = Table256(t.lo0);
  const __m256i hi0 = Table256(t.hi0);
  const __m256i lo1 = Table256(t.lo1);
  const __m256i hi1 = Table256(t.hi1);
  for (std::size_t b = 0; b < blocks; ++b) {
    BlockMasks m{};
    for (unsigned half = 0; half < 2; ++half) {
      const __m256i c =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + b * 64 + half * 32));
      const __m256i isColon = _mm256_cmpeq_epi8(c, colon);
      m.lf |= Bits(_mm256_cmpeq_epi8(c, lf), half);
      m.colon |= Bits(isColon, half);
      m.blank |=
          Bits(_mm256_or_si256(_mm256_cmpeq_epi8(c, space), _mm256_cmpeq_epi8(c, tab)), half);
      // Above the blank and below DEL, as signed bytes: those from 0x80 are negative.
      const __m256i printable =
          _mm256_and_si256(_mm256_cmpgt_epi8(c, space), _mm256_cmpgt_epi8(del, c));
      m.name |= Bits(_mm256_andnot_si256(isColon, printable), half);
      const __m256i next =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + b * 64 + half * 32 + 1));
      const __m256i keys =
          _mm256_and_si256(Keys(c, lo0, hi0, nibble), Keys(next, lo1, hi1, nibble));
      const __m256i none = _mm256_cmpeq_epi8(keys, zero);
      m.first |= Bits(none, half) ^ (uint64_t{0xFFFFFFFF} << (32 * half));
    }
    out[b] = m;
  }
}

__attribute__((target("ssse3"), always_inline)) inline uint64_t Bits(__m128i v, unsigned quarter) {
  return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(v))} << (16 * quarter);
}

__attribute__((target("ssse3"), always_inline)) inline __m128i Keys(__m128i c, __m128i lo,
                                                                    __m128i hi, __m128i nibble) {
  return _mm_and_si128(_mm_shuffle_epi8(lo, _mm_and_si128(c, nibble)),
                       _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(c, 4), nibble)));
}

__attribute__((target("ssse3"))) void BuildSsse3(const char* p, std::size_t blocks,
                                                 const FirstNibbles& t, BlockMasks* out) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i colon = _mm_set1_epi8(':');
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo0 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.lo0));
  const __m128i hi0 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.hi0));
  const __m128i lo1 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.lo1));
  const __m128i hi1 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.hi1));
  for (std::size_t b = 0; b < blocks; ++b) {
    BlockMasks m{};
    for (unsigned q = 0; q < 4; ++q) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b * 64 + q * 16));
      const __m128i isColon = _mm_cmpeq_epi8(c, colon);
      m.lf |= Bits(_mm_cmpeq_epi8(c, lf), q);
      m.colon |= Bits(isColon, q);
      m.blank |= Bits(_mm_or_si128(_mm_cmpeq_epi8(c, space), _mm_cmpeq_epi8(c, tab)), q);
      const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(c, space), _mm_cmpgt_epi8(del, c));
      m.name |= Bits(_mm_andnot_si128(isColon, printable), q);
      const __m128i next =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b * 64 + q * 16 + 1));
      const __m128i keys = _mm_and_si128(Keys(c, lo0, hi0, nibble), Keys(next, lo1, hi1, nibble));
      const __m128i none = _mm_cmpeq_epi8(keys, zero);
      m.first |= Bits(none, q) ^ (uint64_t{0xFFFF} << (16 * q));
    }
    out[b] = m;
  }
}
#endif

// Passes over the lines that end at the line feeds `ends` (bits of the block
// at `at`), pumping after each; false, with `line` at the line not passed,
// when skip is pressed first.
bool PassEnds(uint64_t ends, std::size_t at, std::size_t& line, CodecHost& host) {
  for (; ends; ends &= ends - 1) {
    if (host.SkipRequested()) return false;
    host.PumpMessages();
    line = at + static_cast<std::size_t>(__builtin_ctzll(ends)) + 1;
  }
  return true;
}

bool StopAt(TextInput& input, std::size_t line) {
  input.Consume(line);
  return false;
}

}  // namespace

LinePrefilter::LinePrefilter(KernelLevel level) : level_(level) {
  const auto add = [this](SectionKey key) {
    for (std::size_t i = 0; i < keyCount_; ++i)
      if (keys_[i].text == key.text) return;
    keys_[keyCount_++] = key;
  };
  for (const FormatRow& row : FormatTable())
    if (!row.sectionStart.empty()) add({row.sectionStart, !row.sectionStartExact, &row});
  add({kFromKey, false, nullptr});
  static_assert(kMaxKeys <= 8, "a key is a bit of first_");

  // Letters are compared in any case as std::tolower compares them; field
  // names are told as MimePartHeader::IsFieldLine does.
  for (int c = 0; c < 256; ++c) {
    lower_[c] = static_cast<unsigned char>(std::tolower(c));
    nameChar_[c] = c > ' ' && c < 0x7F && c != ':';
  }
  for (int c = 0; c < 256; ++c)
    for (std::size_t i = 0; i < keyCount_; ++i) {
      const auto k = static_cast<unsigned char>(keys_[i].text.front());
      if (keys_[i].anyCase ? lower_[c] == lower_[k] : c == k) first_[c] |= 1u << i;
    }
  // The first two characters of each keyword, and of a boundary ("--").
  for (std::size_t i = 0; i <= keyCount_; ++i) {
    const bool boundary = i == keyCount_;
    const std::string_view text = boundary ? std::string_view("--") : keys_[i].text;
    const bool anyCase = !boundary && keys_[i].anyCase;
    const auto bit = static_cast<uint8_t>(1u << (i % 8));
    for (int c = 0; c < 256; ++c) {
      const auto is = [&](std::size_t at) {
        if (at >= text.size()) return true;
        const auto k = static_cast<unsigned char>(text[at]);
        return anyCase ? lower_[c] == lower_[k] : c == k;
      };
      if (is(0)) {
        firstOf_[c] |= bit;
        nibbles_.lo0[c & 15] |= bit;
        nibbles_.hi0[c >> 4] |= bit;
      }
      if (is(1)) {
        secondOf_[c] |= bit;
        nibbles_.lo1[c & 15] |= bit;
        nibbles_.hi1[c >> 4] |= bit;
      }
    }
  }
  for (int c = 0; c < 256; ++c)
    classes_[c] =
        static_cast<uint8_t>((c == '\n' ? kLf : 0) | (nameChar_[c] ? kName : 0) |
                             (c == ' ' || c == '\t' ? kBlank : 0) | (c == ':' ? kColon : 0));
}

bool LinePrefilter::StartsWithKey(const unsigned char* s, std::size_t len,
                                  const SectionKey& key) const {
  const std::string_view k = key.text;
  if (len < k.size()) return false;
  if (!key.anyCase) return std::memcmp(s, k.data(), k.size()) == 0;
  for (std::size_t i = 0; i < k.size(); ++i)
    if (lower_[s[i]] != lower_[static_cast<unsigned char>(k[i])]) return false;
  return true;
}

const SectionKey* LinePrefilter::KeyOf(const char* chars, std::size_t len) const {
  const auto* s = reinterpret_cast<const unsigned char*>(chars);
  if (len == 0) return nullptr;
  for (unsigned keys = first_[s[0]]; keys; keys &= keys - 1) {
    const SectionKey& key = keys_[__builtin_ctz(keys)];
    if (StartsWithKey(s, len, key)) return &key;
  }
  return nullptr;
}

bool LinePrefilter::Skips(const char* chars, std::size_t len) const {
  const auto* s = reinterpret_cast<const unsigned char*>(chars);
  if (len == 0) return true;
  if (first_[s[0]] && KeyOf(chars, len)) return false;
  // A boundary line is kept: the part header after it takes it.
  if (len >= 2 && s[0] == '-' && s[1] == '-') return false;
  // A field line: a name, blanks, a colon.
  std::size_t i = 0;
  while (i < len && nameChar_[s[i]]) ++i;
  if (i == 0) return true;
  while (i < len && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i == len || s[i] != ':';
}

void LinePrefilter::Build(const char* p, std::size_t blocks, BlockMasks* out) const {
#ifdef KORV_X86_PREFILTER
  if (level_ == KernelLevel::Avx2) return BuildAvx2(p, blocks, nibbles_, out);
  if (level_ == KernelLevel::Ssse3) return BuildSsse3(p, blocks, nibbles_, out);
#endif
  BuildScalar(p, blocks, classes_, firstOf_, secondOf_, out);
}

void LinePrefilter::BuildPart(const char* p, std::size_t n, BlockMasks& out) const {
  char block[65] = {};
  std::memcpy(block, p, n);
  Build(block, 1, &out);
  const uint64_t present = Below(n);
  out = {out.lf & present, out.name & present, out.blank & present, out.colon & present,
         out.first & present};
}

// Each block's masks give its line starts (after its line feeds). A line
// may matter when its first character may start a keyword or a boundary,
// or when it is a field line: its first run of name characters, then its
// blanks, end at a colon. Adding a line start's bit to the run of name bits
// it opens carries it to the first character after the run, adding that
// again to the run of blank bits after it carries it on to the character
// that decides; two blocks are taken together, so the runs are followed
// into the next block. A run that reaches past what is known, or a
// character that decides in favour of a field, makes the line one to look
// at whole. Every other line is passed over without being looked at.
bool LinePrefilter::PassOver(TextInput& input, CodecHost& host) const {
  const std::string_view buffered = input.Buffered();
  const char* const base = buffered.data();
  const std::size_t n = buffered.size();
  std::size_t line = 0;    // the start of the line at hand: all before it is passed
  std::size_t from = 0;    // where the masks being made start
  bool fromStarts = true;  // `from` is the start of a line
  BlockMasks m[kChunkBlocks + 1];
  std::size_t chunk = kFirstChunkBlocks;

  while (from < n) {
    const std::size_t left = n - from;
    const std::size_t blocks = std::min(chunk, (left + 63) / 64);
    chunk = std::min(2 * chunk, kChunkBlocks);
    // The chunk's blocks and the one after it, as far as there is text.
    const std::size_t made = std::min(blocks + 1, (left + 63) / 64);
    // Whole blocks with the character after them; the last one is copied.
    const std::size_t whole = std::min(made, (left - 1) / 64);
    Build(base + from, whole, m);
    if (whole < made) BuildPart(base + from + whole * 64, left - whole * 64, m[whole]);
    for (std::size_t b = made; b <= blocks; ++b) m[b] = BlockMasks{};
    const std::size_t chunkEnd = from + blocks * 64;

    std::size_t b = 0;
    while (b < blocks) {
      const std::size_t at = from + b * 64;
      const BlockMasks& m0 = m[b];
      const BlockMasks& m1 = m[b + 1];
      const uint64_t present0 = Present(n, at);
      const uint64_t present1 = Present(n, at + 64);
      const uint64_t carry = b == 0 ? uint64_t{fromStarts} : m[b - 1].lf >> 63;
      const uint64_t open = line > at ? AtOrAbove(line - at) : ~uint64_t{0};
      const uint64_t starts = ((m0.lf << 1) | carry) & present0 & open;

      uint64_t sumLo, sumHi;
      bool beyond = Add128(m0.name, m1.name, starts & m0.name, 0, sumLo, sumHi);
      const uint64_t afterLo = sumLo & ~m0.name;
      const uint64_t afterHi = sumHi & ~m1.name;
      uint64_t blankLo, blankHi;
      beyond |=
          Add128(m0.blank, m1.blank, afterLo & m0.blank, afterHi & m1.blank, blankLo, blankHi);
      const uint64_t decideLo = (blankLo & ~m0.blank) | (afterLo & ~m0.blank);
      const uint64_t decideHi = (blankHi & ~m1.blank) | (afterHi & ~m1.blank);
      const uint64_t fieldLo = decideLo & (m0.colon | ~present0);
      const uint64_t fieldHi = decideHi & (m1.colon | ~present1);

      uint64_t look = starts & m0.first;
      if (fieldLo)
        look |= Highest(starts & Below(static_cast<std::size_t>(__builtin_ctzll(fieldLo)) + 1));
      else if (fieldHi)
        look |= Highest(starts);
      if (beyond) look |= Highest(starts);

      if (!look) {
        if (!PassEnds(m0.lf & present0 & open, at, line, host)) return StopAt(input, line);
        ++b;
        continue;
      }
      // The lines before the one to look at, then that one whole.
      const std::size_t k = at + static_cast<std::size_t>(__builtin_ctzll(look));
      if (!PassEnds(m0.lf & present0 & open & Below(k - at), at, line, host))
        return StopAt(input, line);
      if (host.SkipRequested()) return StopAt(input, k);
      // Its end, from the masks as far as they go.
      std::size_t end = n;
      for (std::size_t j = b; j < made && end == n; ++j) {
        const uint64_t ends = m[j].lf & (j == b ? AtOrAbove(k - at) : ~uint64_t{0});
        if (ends) end = from + j * 64 + static_cast<std::size_t>(__builtin_ctzll(ends));
      }
      if (end == n && from + made * 64 < n) {
        const auto* q = static_cast<const char*>(
            std::memchr(base + from + made * 64, '\n', n - from - made * 64));
        if (q) end = static_cast<std::size_t>(q - base);
      }
      if (end == n) {
        line = k;
        from = n;
        break;
      }
      std::size_t len = end - k;
      if (len > 0 && base[k + len - 1] == '\r') --len;
      if (!Skips(base + k, len)) return StopAt(input, k);
      host.PumpMessages();
      line = end + 1;
      if (line >= chunkEnd) break;
      b = (line - from) / 64;
    }
    if (from == n) break;
    if (line >= chunkEnd) {
      from = line;
      fromStarts = true;
    } else {
      from = chunkEnd;
      fromStarts = false;
    }
  }
  // What is left is the start of a line: bring in the next part of the input.
  input.Consume(line);
  return input.BufferMore();
}

}  // namespace korv
