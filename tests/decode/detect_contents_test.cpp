// SPDX-License-Identifier: MIT
#include "decode/detect_contents.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scan_fixture.h"

namespace korv {
namespace {

struct Case {
  const char* what;
  std::string data;
  std::optional<CodeFormat> want;  // nullopt: nothing decided
  bool btoa5 = false;
  CodeFormat header = CodeFormat::MIME;  // the format the section's header implies
};

const Case kCases[] = {
    {"nothing telling", "QUJDREVG0123+\nXYZ\n", std::nullopt},
    // Read to its end, the line's "y" is seen too.
    {"only XX-class telling characters", "stu-vwxyz\n", CodeFormat::XX, true},
    {"UU data as sharutils writes it", ",:&5L;&\\@=V]R;&0*\n`\nend\n", CodeFormat::UU},
    {"Base64 data", "dGhpc2lzYQ/w==\n", CodeFormat::MIME},
    {"BinHex data", ":#'&KB@)ZG(Kd!&4&@&4dG(Kd!!!!!!!-\n", CodeFormat::BinHex},
    {"btoa data", "y{\n", CodeFormat::BtoA, true},
    {"bytes above 0x7F fit nothing", "\xC3\xA9\n", std::nullopt},
    {"leading empty lines are passed over", "\n\nstu-vwxyz\n", CodeFormat::XX, true},
    // Each stop line hides the XX line after it.
    {"stops at an empty line", "QUJD\n\nstu-\n", std::nullopt},
    {"stops at a short end line", "QUJD\nEnd\nstu-\n", std::nullopt},
    {"stops at an xbtoa line", "QUJD\nXBTOA End N 1\nstu-\n", std::nullopt},
    {"a longer end line is data", "QUJD\nendx\nstu-\n", CodeFormat::XX},
    // A short Base64 part: the boundary and the next part's headers would
    // read as XX.
    {"stops at a MIME boundary", "QUJD\n--=_b0und-x\nContent-Type: text/plain\n", std::nullopt},
    {"an empty part: the boundary comes first", "--=_b0und-x\nstu-\n", std::nullopt},
    // A blank would fit UU alone.
    {"white space is passed over", "QUJD \t\nQU JD\r\nQUJD\r\r\n", std::nullopt},
    {"a line of white space ends the data", "QUJD\n \t\r\nstu-\n", std::nullopt},
    // "<" would leave UU alone.
    {"BinHex text ends at its closing colon", ":!!!!:\n<<<\n", std::nullopt, false,
     CodeFormat::BinHex},
    {"BinHex text spans lines up to the colon", ":!!!!\n!!!!:\n<<<\n", std::nullopt, false,
     CodeFormat::BinHex},
    // "-" rules out Base64, leaving XX, but "." later rules out XX too: a
    // verdict must hold for all of the data. (What is left is the btoa
    // verdict, which the scanner never takes.)
    {"a lone fit has to last to the end of the data", "stu-\nQUJD.\n", CodeFormat::BtoA},
    {"yEnc by its keyword line", "\n=ybegin line=128 size=2 name=a\n**\n=yend size=2\n",
     CodeFormat::Yenc},
    {"a yEnc part by its =ypart line", "=ypart begin=1 end=2\n**\n", CodeFormat::Yenc},
};

TEST(DetectFromContents, SortsDataIntoAlphabets) {
  for (const Case& c : kCases) {
    ScanFixture f(c.data);
    CodeFormat format = c.header;
    bool decided = DetectFromContents(f.ctx, *f.ctx.input, format);
    EXPECT_EQ(decided, c.want.has_value()) << c.what;
    if (c.want && decided) {
      EXPECT_EQ(format, *c.want) << c.what;
    }
    EXPECT_EQ(f.ctx.btoaVersion5, c.btoa5) << c.what;
    EXPECT_EQ(f.ctx.input->Tell(), 0u) << c.what;  // back where it started
  }
}

TEST(DetectFromContents, SkipStopsReading) {
  ScanFixture f("QUJD\nstu-\n");
  f.host.skipAtPump = 1;
  CodeFormat format = CodeFormat::MIME;
  EXPECT_FALSE(DetectFromContents(f.ctx, *f.ctx.input, format));
  EXPECT_EQ(f.host.pumps, 1);
}

}  // namespace
}  // namespace korv
