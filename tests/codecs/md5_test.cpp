// SPDX-License-Identifier: MIT
#include "codecs/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korv {
namespace {

// Checks MD5 digests, written as lowercase hex, against the published suite and against each
// other. Of hashes a text in one Update; the pieces test feeds the same bytes to a fresh Md5 in
// one or more Updates and expects the same digest, with Finish called once at the end.
std::string Hex(const Md5::Digest& d) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::string Of(const std::string& text) {
  Md5 md5;
  md5.Update(text.data(), text.size());
  return Hex(md5.Finish());
}

// The test suite of RFC 1321.
TEST(Md5, RfcSuite) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(Of(text), want) << text;
}

// Pieces of any size give the digest of the whole, across the block and
// padding edges (55, 56, 63, 64 bytes).
TEST(Md5, PiecesGiveTheDigestOfTheWhole) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7 + 3);
  for (std::size_t n : {55u, 56u, 63u, 64u, 65u, 1000u}) {
    const std::string whole = data.substr(0, n);
    for (std::size_t piece : {1u, 5u, 63u, 64u, 200u}) {
      Md5 md5;
      for (std::size_t at = 0; at < n; at += piece)
        md5.Update(whole.data() + at, std::min(piece, n - at));
      EXPECT_EQ(Hex(md5.Finish()), Of(whole)) << n << " in pieces of " << piece;
    }
  }
  // A fixed digest, since the loop above would miss an error that both ways of feeding share. At
  // 56 bytes the padding byte and the 8 length bytes no longer fit in the first 64-byte block (56
  // + 1 + 8 = 65).
  EXPECT_EQ(Of(data.substr(0, 56)), "46c9907fc908ee68b1e7b8e71286a518");
}

}  // namespace
}  // namespace korv
