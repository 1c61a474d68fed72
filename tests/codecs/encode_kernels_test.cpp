// SPDX-License-Identifier: MIT
#include "codecs/encode_kernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/decode_tables.h"
#include "std_codecs_support.h"
#include "support/kernel_levels.h"

namespace korv::test {
namespace {

// Every group count around the vector widths, from several alignments, for
// each alphabet: the text the scalar step gives, the end it gives, and
// nothing written past the slack.
TEST(SixBitEncoder, EveryLevelGivesTheScalarText) {
  // Every 6-bit value at every place of a group, then random bytes.
  std::string bytes;
  for (int v = 0; v < 64; ++v) {
    const unsigned g = static_cast<unsigned>(v) << 18 | static_cast<unsigned>(63 - v) << 12 |
                       static_cast<unsigned>(v ^ 42) << 6 | static_cast<unsigned>(v * 5 % 64);
    bytes += static_cast<char>(g >> 16);
    bytes += static_cast<char>(g >> 8);
    bytes += static_cast<char>(g);
  }
  bytes += RandomBytes(900, 17);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (const char* alphabet : {kBase64Alphabet, kUuEncodeAlphabet, kXxAlphabet, kBinHexAlphabet}) {
    for (KernelLevel level : KernelLevels()) {
      const SixBitEncoder encoder(alphabet, level);
      EXPECT_EQ(encoder.Level(), level < KernelLevel::Ssse3 ? KernelLevel::Scalar : level);
      for (std::size_t groups = 0; groups <= 70; ++groups) {
        for (std::size_t from :
             {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{190}}) {
          std::string want(4 * groups, '\0');
          EncodeGroups(alphabet, data + from, groups, want.data());
          std::string got(4 * groups + kEncodeSlack + 1, '\x7F');
          ASSERT_EQ(encoder.Encode(data + from, groups, got.data()), got.data() + 4 * groups);
          ASSERT_EQ(got.substr(0, 4 * groups), want)
              << KernelLevelName(level) << " " << groups << " groups from " << from;
          ASSERT_EQ(got.back(), '\x7F');
        }
      }
      const std::size_t all = (bytes.size() - kEncodeSlack) / 3;
      std::string want(4 * all, '\0'), got(4 * all + kEncodeSlack, '\0');
      EncodeGroups(alphabet, data, all, want.data());
      encoder.Encode(data, all, got.data());
      EXPECT_EQ(got.substr(0, 4 * all), want) << KernelLevelName(level);
    }
  }
}

}  // namespace
}  // namespace korv::test
