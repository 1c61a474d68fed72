// SPDX-License-Identifier: MIT
#include "codecs/format_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korv {
namespace {

// Walks the format table in order, checking that each row's enum value equals its index, that
// switch letters and option names are unique, and that every lookup returns the very same row,
// compared by address.
TEST(FormatTable, RowsAreInSettingsOrderAndTheirKeysAreUnique) {
  std::set<char> letters;
  std::set<std::string_view> names;
  int index = 0;
  for (const FormatRow& row : FormatTable()) {
    EXPECT_EQ(static_cast<int>(row.format), index++)
        << "the INI's CodeForm value is the row's index";
    EXPECT_TRUE(letters.insert(row.switchLetter).second) << row.optionName;
    EXPECT_TRUE(names.insert(row.optionName).second) << row.optionName;
    EXPECT_TRUE(row.decode && row.decodeFast && row.encode) << row.optionName;
    EXPECT_EQ(&FormatOf(row.format), &row);
    EXPECT_EQ(FormatBySwitchLetter(row.switchLetter), &row);
    // Setting bit 0x20 makes an ASCII capital lower case, 'B' (0x42) to 'b' (0x62), so both cases
    // must find the row.
    EXPECT_EQ(FormatBySwitchLetter(static_cast<char>(row.switchLetter | 0x20)), &row);
    EXPECT_EQ(FormatByOptionName(row.optionName), &row);
  }
  EXPECT_EQ(index, kCodeFormatCount);
  // The set iterates in sorted order, so this holds whatever the row order.
  EXPECT_EQ(std::string(letters.begin(), letters.end()), "BHMUXY");
  EXPECT_EQ(FormatBySwitchLetter('Q'), nullptr);
  EXPECT_EQ(FormatByOptionName("MIME"), nullptr) << "option names are lower case";
}

// The decode run reads pieces of split posts and tells a cut-off section by
// these facts alone; a row whose facts contradict each other would be read
// with the wrong alphabet or none.
TEST(FormatTable, SectionFactsFitTogether) {
  std::set<char> leads;
  for (const FormatRow& row : FormatTable()) {
    const SectionFacts& f = row.facts;
    EXPECT_EQ(f.fullLineLead != 0, f.lineAlphabet != nullptr) << row.optionName;
    if (f.lineAlphabet) {
      EXPECT_EQ(f.lineAlphabet[45], f.fullLineLead) << row.optionName << ": stands for 45 bytes";
      EXPECT_TRUE(leads.insert(f.fullLineLead).second) << row.optionName << ": told by its lead";
    }
    if (f.splitPieces == SplitPieces::DataLines) {
      EXPECT_TRUE(f.lineAlphabet || f.base64Text) << row.optionName << ": pieces need an alphabet";
    }
    EXPECT_FALSE(f.endsItself && f.fullLineLead) << row.optionName;
  }
}

}  // namespace
}  // namespace korv
