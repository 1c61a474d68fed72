// SPDX-License-Identifier: MIT
#include "decode/split_posts.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

// Feeds subject lines to ParsePartSubject and checks which are taken as one part of a split post,
// and with which key, number and total. It then checks that two parts written in different styles
// share one id from SplitPostId, and that IsSplitPostId tells such an id from an ordinary message
// id.
TEST(SplitPosts, SubjectsNumberTheirParts) {
  struct Case {
    const char* subject;
    bool numbered;
    const char* key;
    uint32_t number, total;
  } cases[] = {
      {"holiday.jpg (2/5)", true, "holiday.jpg", 2, 5},
      {"holiday.jpg [2/5]", true, "holiday.jpg", 2, 5},
      {"holiday.jpg - 2 of 5", true, "holiday.jpg", 2, 5},
      {"Part 2/5", true, "", 2, 5},
      {"part 3 of 12 - big.zip", true, "big.zip", 3, 12},
      // A file counter in brackets and the part in parentheses: the part wins.
      {"[3/10] - \"set.rar\" (2/4)", true, "[3/10] - \"set.rar\"", 2, 4},
      {"Re: RE: holiday.jpg (1/5)", true, "holiday.jpg", 1, 5},
      {"minutes 2/5 of the meeting", false, "", 0, 0},
      {"holiday.jpg (1/1)", false, "", 0, 0},
      {"holiday.jpg (6/5)", false, "", 0, 0},
      {"holiday.jpg (0/5)", false, "", 0, 0},
      {"no numbers", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SubjectPart p;
    ASSERT_EQ(ParsePartSubject(c.subject, p), c.numbered) << c.subject;
    // For a rejected subject only the return value counts; what the parser leaves in p is not
    // checked.
    if (!c.numbered) continue;
    EXPECT_EQ(p.key, c.key) << c.subject;
    EXPECT_EQ(p.number, c.number) << c.subject;
    EXPECT_EQ(p.total, c.total) << c.subject;
  }
  SubjectPart a, b;
  // The numbers (1 and 2) and the styles differ, while the total is 3 in both.
  ASSERT_TRUE(ParsePartSubject("x.bin (1/3)", a) && ParsePartSubject("x.bin - 2 of 3", b));
  EXPECT_EQ(SplitPostId(a), SplitPostId(b)) << "every part of a post has one id";
  EXPECT_TRUE(IsSplitPostId(SplitPostId(a)));
  EXPECT_FALSE(IsSplitPostId("<part.1@example.org>"));
}

}  // namespace
}  // namespace korv
