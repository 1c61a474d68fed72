// SPDX-License-Identifier: MIT
// A part's body in a mailbox ends where the next message starts, wherever
// the reads that bring it in happen to be cut.
#include "decode/mailbox.h"

#include <gtest/gtest.h>

#include <string>

namespace korv::test {
namespace {

// Everything the source gives from `start` on, read `chunk` bytes at a time.
std::string ReadAll(const std::string& box, uint64_t start, std::size_t chunk) {
  UpToNextMessage source(std::make_unique<MemorySource>(box), start);
  std::string got;
  char buf[64];
  for (long n; (n = source.ReadAt(start + got.size(), buf, chunk)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(source.Size(), start + got.size());
  return got;
}

TEST(UpToNextMessage, EndsBeforeTheNextFromLineWhateverTheReadSize) {
  const std::string head = "From a@example.org Mon Jan  1 00:00:00 2024\nSubject: x\n\n";
  struct Case {
    const char* label;
    std::string body, rest;  // what the part keeps, and what follows it
  } cases[] = {
      {"empty line and LF", "line one\nline two", "\n\nFrom b@example.org\nSubject: y\n"},
      {"empty line and CR LF", "line one\r\nline two", "\r\n\r\nFrom b@example.org\r\n"},
      {"no empty line", "SGVsbG8sIG1haWxib3gh", "\nFrom b@example.org\n"},
      {"at the body's start", "", "From b@example.org\n"},
      {"an empty body line", "line one\n", "\n\nFrom b@example.org\n"},
      {"no next message", "a\n>From here\nFrom-not\nfrom x\n", ""},
  };
  for (const Case& c : cases) {
    const std::string box = head + c.body + c.rest;
    for (std::size_t chunk = 1; chunk <= 40; ++chunk)
      EXPECT_EQ(ReadAll(box, head.size(), chunk), c.body) << c.label << ", reads of " << chunk;
  }
}

TEST(UpToNextMessage, AMailboxStartsWithAFromLine) {
  MemorySource box("From a@example.org\n"), mail("Subject: From here\n"), tiny("From");
  EXPECT_TRUE(IsMailbox(box));
  EXPECT_FALSE(IsMailbox(mail));
  EXPECT_FALSE(IsMailbox(tiny));
}

}  // namespace
}  // namespace korv::test
