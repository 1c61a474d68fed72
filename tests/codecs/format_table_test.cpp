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

}  // namespace
}  // namespace korv
