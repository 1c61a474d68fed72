// SPDX-License-Identifier: MIT
// The AppleSingle reader on tables a hostile or damaged file gives: each is
// refused before anything is copied, and nothing is allocated by a length
// the file declares.
#include "decode/applesingle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace korv {
namespace {

void PutBe32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
}

// Header and table as given; `body` follows the table.
std::string AppleFile(const std::vector<AppleEntry>& table, const std::string& body,
                      uint32_t version = 0x00020000, uint32_t count = ~0u) {
  std::string s;
  PutBe32(s, kAppleSingleMagic);
  PutBe32(s, version);
  s += std::string(16, '\0');
  const uint32_t n = count == ~0u ? static_cast<uint32_t>(table.size()) : count;
  s += static_cast<char>(n >> 8);
  s += static_cast<char>(n & 0xff);
  for (const AppleEntry& e : table) {
    PutBe32(s, e.id);
    PutBe32(s, e.offset);
    PutBe32(s, e.length);
  }
  return s + body;
}

TEST(AppleSingleReader, RefusesTablesThatDoNotFitTheFile) {
  const uint32_t at = 26 + 2 * 12;  // the body after a table of two
  const std::pair<std::string, std::string> rows[] = {
      {AppleFile({}, "").substr(0, 20), "cut short"},
      {AppleFile({}, "", 0x00030000), "version"},
      // 65535 entries declared, two there.
      {AppleFile({{1, at, 4}, {2, at + 4, 4}}, "abcdefgh", 0x00020000, 0xffff), "entry table"},
      {AppleFile({{1, at, 4}, {2, at + 4, 4096}}, "abcdefgh"), "beyond the end"},
      {AppleFile({{1, at, 4}, {2, 0xffffffff, 2}}, "abcdefgh"), "beyond the end"},
      // Each inside the file, but sharing their bytes.
      {AppleFile({{1, at, 100}, {2, at, 100}}, std::string(100, 'x')), "larger than the file"},
  };
  for (const auto& [file, reason] : rows) {
    MemorySource source(file);
    AppleSingleLayout layout;
    std::string why;
    EXPECT_FALSE(ReadAppleSingle(source, layout, why)) << reason;
    EXPECT_NE(why.find(reason), std::string::npos) << why;
  }
}

TEST(AppleSingleReader, SplitsIntoDataForkAndAppleDoubleOfTheRest) {
  const uint32_t at = 26 + 3 * 12;
  MemorySource source(AppleFile({{3, at, 4}, {1, at + 4, 5}, {9, at + 9, 3}}, "nameDATA!fin"));
  AppleSingleLayout layout;
  std::string why;
  ASSERT_TRUE(ReadAppleSingle(source, layout, why)) << why;
  EXPECT_EQ(layout.realName, "name");
  EXPECT_TRUE(layout.HasMacData());
  MemoryOutput data, mac;
  ASSERT_TRUE(WriteDataFork(source, layout, data));
  ASSERT_TRUE(WriteAppleDouble(source, layout, mac));
  EXPECT_EQ(data.bytes, "DATA!");
  std::string want = AppleFile({{3, 26 + 2 * 12, 4}, {9, 26 + 2 * 12 + 4, 3}}, "namefin");
  want[3] = static_cast<char>(kAppleDoubleMagic & 0xff);
  EXPECT_EQ(mac.bytes, want);
}

}  // namespace
}  // namespace korv
