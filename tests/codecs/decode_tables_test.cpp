// SPDX-License-Identifier: MIT
#include "codecs/decode_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace korv {
namespace {

// Checks the lookup tables that BuildDecodeTables fills, first at hand-picked entries, then for
// all 256 byte values of each table against its alphabet. Each test takes its own freshly built
// copy, so the tests share no state.
DecodeTables Built() {
  DecodeTables t;
  BuildDecodeTables(t);
  return t;
}

TEST(DecodeTables, KnownEntries) {
  const DecodeTables t = Built();
  EXPECT_EQ(t.base64['A'], 0);
  EXPECT_EQ(t.base64['='], 0);
  EXPECT_EQ(t.base64['/'], 63);
  EXPECT_EQ(t.base64['+'], 62);
  for (int c = 128; c < 256; ++c) EXPECT_EQ(t.base64[c], 0) << c;
  EXPECT_EQ(t.uu[' '], 0);
  // The grave accent is 96, one past the 32 to 95 range of the UU alphabet, so it reads as 0 just
  // as the space does.
  EXPECT_EQ(t.uu['`'], 0);
  EXPECT_EQ(t.uu['_'], 63);
  EXPECT_EQ(t.uu['~'], 0);
  EXPECT_EQ(t.uu['!'], 1);
  EXPECT_EQ(t.xx['+'], 0);
  EXPECT_EQ(t.xx['z'], 63);
  EXPECT_EQ(t.xx['~'], 0);
  EXPECT_EQ(t.binhex['!'], 0);
  EXPECT_EQ(t.binhex['r'], 63);
}

// Each alphabet character maps to its position and every other byte to 0;
// the alphabets hold 64 distinct characters.
TEST(DecodeTables, AlphabetsAndEverythingElse) {
  const DecodeTables t = Built();
  struct Row {
    const char* name;
    const DecodeTable& table;
    std::string alphabet;
  };
  // A character's position is its code minus 32: '!' (33) gives 1 and '_' (95) gives 63.
  std::string uuDecoding;
  for (int c = 32; c <= 95; ++c) uuDecoding += static_cast<char>(c);
  const Row rows[] = {
      {"base64", t.base64, kBase64Alphabet},
      {"uu", t.uu, uuDecoding},
      {"xx", t.xx, kXxAlphabet},
      {"binhex", t.binhex, kBinHexAlphabet},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(r.alphabet.size(), 64u);
    for (int c = 0; c < 256; ++c) {
      std::size_t at = r.alphabet.find(static_cast<char>(c));
      // A 0 is ambiguous: it stands for the alphabet's first character and for any byte outside
      // the alphabet.
      EXPECT_EQ(r.table[c], at == std::string::npos ? 0 : at) << c;
      if (at != std::string::npos) {
        // First and last occurrence coincide only if the character appears once.
        EXPECT_EQ(r.alphabet.rfind(static_cast<char>(c)), at);
      }
    }
  }
  // The UU encoding alphabet writes the grave accent for 0, never a space.
  EXPECT_EQ(std::strlen(kUuEncodeAlphabet), 64u);
  EXPECT_EQ(kUuEncodeAlphabet[0], '`');
  EXPECT_EQ(std::string(kUuEncodeAlphabet + 1), uuDecoding.substr(1));
}

}  // namespace
}  // namespace korv
