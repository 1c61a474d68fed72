// SPDX-License-Identifier: MIT
#include "decode/line_prefilter.h"

#include <algorithm>
#include <cstring>

#include "decode/scan_text.h"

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

// The masks are made for this many blocks of 64 characters at a time.
constexpr std::size_t kChunkBlocks = 16;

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

// The bits of the characters of the block at `at` that lie before `end`.
uint64_t Present(uint64_t end, uint64_t at) {
  return at >= end ? 0 : Below(static_cast<std::size_t>(std::min<uint64_t>(end - at, 64)));
}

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
// Of the line starts `starts` of block m0 (m1 the block after it, `present`
// their characters that are known), those of the lines to look at: whose
// first two characters may start a keyword or a boundary, that are field
// lines, and those that may be field lines as far as the masks know.
struct Look {
  uint64_t key, field, unsure;
  uint64_t Any() const { return key | field | unsure; }
};

inline Look LinesToLook(const BlockMasks& m0, const BlockMasks& m1, uint64_t starts,
                        uint64_t present0, uint64_t present1) {
  uint64_t sumLo, sumHi;
  const bool beyond = Add128(m0.name, m1.name, starts & m0.name, 0, sumLo, sumHi);
  const uint64_t afterLo = sumLo & ~m0.name;
  const uint64_t afterHi = sumHi & ~m1.name;
  uint64_t blankLo, blankHi;
  const bool blanksBeyond =
      Add128(m0.blank, m1.blank, afterLo & m0.blank, afterHi & m1.blank, blankLo, blankHi);
  const uint64_t decideLo = (blankLo & ~m0.blank) | (afterLo & ~m0.blank);
  const uint64_t decideHi = (blankHi & ~m1.blank) | (afterHi & ~m1.blank);
  // The start of the line of the first deciding character of a kind.
  const auto lineOf = [starts](uint64_t lo, uint64_t hi) -> uint64_t {
    if (lo) return Highest(starts & Below(static_cast<std::size_t>(__builtin_ctzll(lo)) + 1));
    return hi ? Highest(starts) : 0;
  };
  Look look{starts & m0.first, lineOf(decideLo & m0.colon, decideHi & m1.colon),
            lineOf(decideLo & ~present0, decideHi & ~present1)};
  if (beyond || blanksBeyond) look.unsure |= Highest(starts);
  return look;
}

inline uint64_t OpenFrom(uint64_t line, uint64_t at) {
  return line > at ? AtOrAbove(static_cast<std::size_t>(line - at)) : ~uint64_t{0};
}

bool PassEnds(uint64_t ends, uint64_t at, uint64_t& line, CodecHost& host) {
  for (; ends; ends &= ends - 1) {
    if (host.SkipRequested()) return false;
    host.PumpMessages();
    line = at + static_cast<uint64_t>(__builtin_ctzll(ends)) + 1;
  }
  return true;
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
  add({kPartLineKey, false, nullptr});
  static_assert(kMaxKeys <= 8, "a key is a bit of first_");

  // Letters are compared in any case as StartsWithNoCase compares them;
  // field names are told as MimePartHeader::IsFieldLine does.
  for (int c = 0; c < 256; ++c) {
    lower_[c] = static_cast<unsigned char>(LowerAscii(static_cast<char>(c)));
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
// may matter when its first two characters may start a keyword or a
// boundary, or when it is a field line: its first run of name characters,
// then its blanks, end at a colon. Adding a line start's bit to the run of
// name bits it opens carries it to the first character after the run,
// adding that again to the run of blank bits after it carries it on to the
// character that decides; two blocks are taken together, so the runs are
// followed into the next block. A run that reaches past what is known, or a
// character that decides in favour of a field, makes the line one to look
// at whole. Every other line is passed over without being looked at.
//
// Positions are input offsets. The masks of whole blocks (with the
// character after them) are kept in `state` for the next call, those of the
// text's last characters are made afresh each time.
bool LinePrefilter::PassOver(TextInput& input, CodecHost& host, PassState& state) const {
  const std::string_view buffered = input.Buffered();
  const uint64_t first = input.Tell();  // the offset of buffered[0]
  const uint64_t last = first + buffered.size();
  const auto text = [&](uint64_t pos) { return buffered.data() + (pos - first); };
  BlockMasks* const m = state.masks;
  uint64_t line = first;  // the start of the line at hand: all before it is passed
  const auto stop = [&](uint64_t at) {
    input.Consume(static_cast<std::size_t>(at - first));
    return false;
  };

  // The masks made before serve while the input is within them at the start
  // of a line (after a line feed they show); anywhere else, as at the first
  // call, the text is taken to start a line here.
  const auto atLineStart = [&] {
    if (first == state.start) return state.carry != 0;
    const uint64_t before = first - state.start - 1;
    return ((m[before / 64].lf >> (before % 64)) & 1) != 0;
  };
  // Masks made while more text was buffered serve only as far as this
  // buffer goes, with the character after their last block as when made:
  // the text after it can't be looked at or passed over from here.
  if (state.count != 0) {
    const uint64_t known = last > state.start ? (last - 1 - state.start) / 64 : 0;
    if (known < state.count) state.count = static_cast<std::size_t>(known);
  }
  if (state.count == 0 || first < state.start || first >= state.start + 64 * state.count ||
      !atLineStart()) {
    state.start = first;
    state.count = 0;
    state.carry = 1;
  }
  std::size_t b = static_cast<std::size_t>((line - state.start) / 64);
  BlockMasks tail[2];
  const BlockMasks none{};
  for (;;) {
    // The usual case first: this block and the next one made from whole text.
    while (b > 0 && b + 1 < state.count) {
      const uint64_t at = state.start + 64 * b;
      const uint64_t open = OpenFrom(line, at);
      const uint64_t starts = ((m[b].lf << 1) | (m[b - 1].lf >> 63)) & open;
      if (LinesToLook(m[b], m[b + 1], starts, ~uint64_t{0}, ~uint64_t{0}).Any()) break;
      if (!PassEnds(m[b].lf & open, at, line, host)) return stop(line);
      ++b;
    }
    if (state.start + 64 * b >= last) break;
    if (b > state.count) {
      // The line looked at whole went on past the masks made.
      state.start = line;
      state.count = 0;
      state.carry = 1;
      b = 0;
    }
    if (b + 1 >= state.count) {
      // Room for more: the blocks before this one are done with.
      if (b + 2 > kWindowBlocks && b > 0) {
        state.carry = m[b - 1].lf >> 63;
        std::memmove(m, m + b, (state.count - b) * sizeof(BlockMasks));
        state.count -= b;
        state.start += 64 * b;
        b = 0;
      }
      const uint64_t next = state.start + 64 * state.count;
      const std::size_t whole = next < last ? static_cast<std::size_t>((last - 1 - next) / 64) : 0;
      const std::size_t make = std::min({whole, kWindowBlocks - state.count, kChunkBlocks});
      Build(text(next), make, m + state.count);
      state.count += make;
    }
    const uint64_t at = state.start + 64 * b;
    const BlockMasks* m0 = &m[b];
    if (b >= state.count) {
      BuildPart(text(at), static_cast<std::size_t>(std::min<uint64_t>(64, last - at)), tail[0]);
      m0 = &tail[0];
    }
    const BlockMasks* m1 = &none;
    if (b + 1 < state.count) {
      m1 = &m[b + 1];
    } else if (at + 64 < last) {
      BuildPart(text(at + 64), static_cast<std::size_t>(std::min<uint64_t>(64, last - at - 64)),
                tail[1]);
      m1 = &tail[1];
    }
    const uint64_t present0 = Present(last, at);
    const uint64_t present1 = Present(last, at + 64);
    const uint64_t carry = b == 0 ? state.carry : m[b - 1].lf >> 63;
    const uint64_t open = OpenFrom(line, at);
    const uint64_t starts = ((m0->lf << 1) | carry) & present0 & open;

    const Look look = LinesToLook(*m0, *m1, starts, present0, present1);
    const uint64_t ends = m0->lf & present0;
    bool moved = false;  // to a line after the one looked at whole
    for (uint64_t bits = look.Any(); bits && !moved; bits &= bits - 1) {
      // The lines before the one to look at, then that one.
      const uint64_t bit = bits & (~bits + 1);
      const uint64_t k = at + static_cast<uint64_t>(__builtin_ctzll(bits));
      if (!PassEnds(ends & OpenFrom(line, at) & (bit - 1), at, line, host)) return stop(line);
      if (host.SkipRequested()) return stop(k);
      if (look.field & bit) return stop(k);
      if (!(look.unsure & bit)) {
        // Its characters up to the line end tell whether it starts a keyword:
        // none of them is a line end.
        const std::size_t avail = static_cast<std::size_t>(last - k);
        const char* p = text(k);
        if ((avail >= 2 && p[0] == '-' && p[1] == '-') || KeyOf(p, avail)) return stop(k);
        continue;  // a line like any other: its end is passed with the others
      }
      // Its end, from the masks as far as they go.
      uint64_t end = last;
      for (std::size_t j = b; j < state.count && end == last; ++j) {
        const uint64_t e =
            m[j].lf & (j == b ? AtOrAbove(static_cast<std::size_t>(k - at)) : ~uint64_t{0});
        if (e) end = state.start + 64 * j + static_cast<uint64_t>(__builtin_ctzll(e));
      }
      if (end == last) {
        const uint64_t from = std::max(k, state.start + 64 * state.count);
        if (const void* q = std::memchr(text(from), '\n', static_cast<std::size_t>(last - from)))
          end = first + static_cast<uint64_t>(static_cast<const char*>(q) - buffered.data());
      }
      if (end == last) {
        // Its end is not read yet.
        input.Consume(static_cast<std::size_t>(k - first));
        return input.BufferMore();
      }
      std::size_t len = static_cast<std::size_t>(end - k);
      if (len > 0 && *text(end - 1) == '\r') --len;
      if (!Skips(text(k), len)) return stop(k);
      host.PumpMessages();
      line = end + 1;
      b = static_cast<std::size_t>((line - state.start) / 64);
      moved = true;
    }
    if (moved) continue;
    if (!PassEnds(ends & OpenFrom(line, at), at, line, host)) return stop(line);
    ++b;
  }
  // What is left is the start of a line: bring in the next part of the input.
  input.Consume(static_cast<std::size_t>(line - first));
  return input.BufferMore();
}

}  // namespace korv
