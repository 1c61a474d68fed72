// SPDX-License-Identifier: MIT
// The decode tables of the four 6-bit alphabets, built once per document, and
// the group arithmetic that every 6-bit codec shares.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace korv {

using DecodeTable = std::array<uint8_t, 256>;

struct DecodeTables {
  DecodeTable base64{};
  DecodeTable uu{};
  DecodeTable xx{};
  DecodeTable binhex{};
};

// Each alphabet character maps to its value 0..63, every other byte to 0.
void BuildDecodeTables(DecodeTables& tables);

inline constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// UU as written: the grave accent for 0, then "!" to "_".
inline constexpr char kUuEncodeAlphabet[] =
    "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
inline constexpr char kXxAlphabet[] =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr char kBinHexAlphabet[] =
    "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

// Which bytes are BinHex characters, one load a character: text around
// BinHex data is told from it a character at a time.
inline constexpr std::array<bool, 256> kIsBinHexChar = [] {
  std::array<bool, 256> is{};
  for (const char* c = kBinHexAlphabet; *c != '\0'; ++c) is[static_cast<unsigned char>(*c)] = true;
  return is;
}();

// Whether `c` is one of the 64 characters of the Base64 alphabet.
constexpr bool InBase64Alphabet(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Group arithmetic of every 6-bit code. Four characters give three bytes:
// (x0 << 2 | x1 >> 4), (x1 << 4 | x2 >> 2), (x2 << 6 | x3). Writes exactly
// 3 * groups bytes at dst.
inline void DecodeGroups(const DecodeTable& table, const char* src, std::size_t groups,
                         uint8_t* dst) {
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  auto group = [&table](const unsigned char* g) {
    return uint32_t{table[g[0]]} << 18 | uint32_t{table[g[1]]} << 12 | uint32_t{table[g[2]]} << 6 |
           table[g[3]];
  };
  // All but the last group are stored as four bytes, the fourth overwritten
  // by the next group.
  for (; groups > 1; --groups, s += 4, dst += 3) {
    uint32_t v = group(s) << 8;
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    std::memcpy(dst, &v, 4);
  }
  if (groups == 1) {
    uint32_t v = group(s);
    dst[0] = static_cast<uint8_t>(v >> 16);
    dst[1] = static_cast<uint8_t>(v >> 8);
    dst[2] = static_cast<uint8_t>(v);
  }
}

// Three bytes give four characters of the 64-character `alphabet`. Returns the
// end of the text written.
inline char* EncodeGroups(const char* alphabet, const uint8_t* src, std::size_t groups, char* dst) {
  for (; groups != 0; --groups, src += 3, dst += 4) {
    uint32_t v = uint32_t{src[0]} << 16 | uint32_t{src[1]} << 8 | src[2];
    dst[0] = alphabet[v >> 18];
    dst[1] = alphabet[(v >> 12) & 63];
    dst[2] = alphabet[(v >> 6) & 63];
    dst[3] = alphabet[v & 63];
  }
  return dst;
}

// A last group of one or two bytes: the missing bytes count as zero bits, and
// only the characters that carry data are written (two or three).
inline char* EncodeShortGroup(const char* alphabet, const uint8_t* src, std::size_t count,
                              char* dst) {
  uint32_t v = uint32_t{src[0]} << 16 | (count > 1 ? uint32_t{src[1]} << 8 : 0u);
  *dst++ = alphabet[v >> 18];
  *dst++ = alphabet[(v >> 12) & 63];
  if (count > 1) *dst++ = alphabet[(v >> 6) & 63];
  return dst;
}

}  // namespace korv
