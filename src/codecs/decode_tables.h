// The decode tables of the four 6-bit alphabets, built once per document.
#pragma once

#include <array>
#include <cstdint>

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

}  // namespace korv
