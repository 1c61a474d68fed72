// SPDX-License-Identifier: MIT
#include "platform/text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korv {
namespace {

// Checks that TextInput splits text into lines and pieces the same way whatever its buffer size,
// and that its offsets stay exact to the byte. Each test attaches an in-memory source through Load
// before its first read, then reads until a call returns false or compares single results. The
// small buffer sizes make line ends and pieces fall across reads. The AllLines and AllPieces
// helpers gather a whole text so that one expectation can be repeated for many sizes.
TextInput& Load(TextInput& t, const std::string& data) {
  t.Attach(std::make_unique<MemorySource>(data));
  return t;
}

std::vector<std::string> AllLines(const std::string& data, std::size_t bufferSize) {
  TextInput t(bufferSize);
  Load(t, data);
  std::vector<std::string> lines;
  std::string line;
  while (t.ReadLine(line)) lines.push_back(line);
  return lines;
}

// Line ends: CR LF and LF end a line, a lone CR is a character; the answer must
// not depend on how the reads fall.
TEST(TextInput, LineEndsAtEveryBufferSize) {
  // The two empty lines come from the second "\r\n" and the bare "\n" after it. The last line has
  // no LF and is still returned, with both its CRs.
  const std::string data = "a\r\nb\nc\rd\r\n\r\n\n\re\rf";
  const std::vector<std::string> want = {"a", "b", "c\rd", "", "", "\re\rf"};
  for (std::size_t size : {1, 2, 3, 4, 5, 7, 64, 4096}) {
    EXPECT_EQ(AllLines(data, size), want) << "buffer " << size;
  }
}

TEST(TextInput, TellAndSeekAreByteExact) {
  TextInput t(3);
  Load(t, "one\r\ntwo\nthree\r\n");
  std::string line;
  ASSERT_TRUE(t.ReadLine(line));
  // "one\r\n" takes 5 bytes and "two\n" 4 more, so the offsets are 5 and 9: Tell counts the line
  // end, not just the text returned.
  EXPECT_EQ(t.Tell(), 5u);
  uint64_t mark = t.Tell();
  ASSERT_TRUE(t.ReadLine(line));
  EXPECT_EQ(line, "two");
  EXPECT_EQ(t.Tell(), 9u);
  t.Seek(mark);
  ASSERT_TRUE(t.ReadLine(line));
  EXPECT_EQ(line, "two");
  t.Seek(0);
  ASSERT_TRUE(t.ReadLine(line));
  EXPECT_EQ(line, "one");
}

TEST(TextInput, LongLineIsCutButConsumedWhole) {
  // The limit of 10 drops the other 99990 characters, so the next call must start at "next" and
  // not inside the long line.
  std::string data(100000, 'x');
  data += "\r\nnext\n";
  TextInput t(1000);
  Load(t, data);
  std::string line;
  ASSERT_TRUE(t.ReadLine(line, 10));
  EXPECT_EQ(line, std::string(10, 'x'));
  ASSERT_TRUE(t.ReadLine(line, 10));
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(t.ReadLine(line));
}

struct Piece {
  std::string text;
  // Also true for the last piece of the input, even when no LF follows it.
  bool ended;
};

std::vector<Piece> AllPieces(const std::string& data, std::size_t max, std::size_t bufferSize) {
  TextInput t(bufferSize);
  Load(t, data);
  std::vector<Piece> out;
  // The buffer is reused by each call, so the first `len` characters are copied out before the
  // next one.
  std::string buf(max, '\0');
  std::size_t len = 0;
  bool ended = false;
  while (t.ReadPiece(buf.data(), max, len, ended)) out.push_back({buf.substr(0, len), ended});
  return out;
}

// A line of exactly `max` characters comes back whole and ended; a longer
// one in pieces; a CR LF split across pieces or reads is still one line end.
TEST(TextInput, PiecesAtEveryBufferSize) {
  // With max 4 the lines give 1, 3, 1, 1 and 1 pieces, seven in all. The final CR has no LF after
  // it, so it counts as the fourth character of "abc\r".
  const std::string data = "abcd\r\nabcdefghij\nab\rc\r\n\r\nabc\r";
  for (std::size_t size : {1, 2, 3, 5, 4096}) {
    auto got = AllPieces(data, 4, size);
    ASSERT_EQ(got.size(), 7u) << size;
    EXPECT_EQ(got[0].text, "abcd");
    EXPECT_TRUE(got[0].ended);
    EXPECT_EQ(got[1].text, "abcd");
    EXPECT_FALSE(got[1].ended);
    EXPECT_EQ(got[2].text, "efgh");
    EXPECT_FALSE(got[2].ended);
    EXPECT_EQ(got[3].text, "ij");
    EXPECT_TRUE(got[3].ended);
    EXPECT_EQ(got[4].text, "ab\rc");
    EXPECT_TRUE(got[4].ended) << size;
    EXPECT_EQ(got[5].text, "");
    EXPECT_TRUE(got[5].ended);
    EXPECT_EQ(got[6].text, "abc\r");
    EXPECT_TRUE(got[6].ended);
  }
}

// Peeking gives the pieces reading gives, ends them alike and leaves the
// input at the same offsets, whatever the text, piece and buffer sizes.
TEST(TextInput, PeekedPiecesMatchReadPieces) {
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  // The low bits of such a generator repeat after a few steps, so the upper 16 are used.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  const char kAlphabet[] = "ab\r\n";
  for (int round = 0; round < 300; ++round) {
    std::string data;
    const std::size_t length = next() % 40;
    for (std::size_t i = 0; i < length; ++i) data += kAlphabet[next() % 4];
    for (std::size_t max : {1, 2, 3, 5, 8}) {
      for (std::size_t size : {1, 3, 7, 4096}) {
        TextInput read(size), peek(size);
        Load(read, data);
        Load(peek, data);
        std::string buf(max, '\0');
        for (;;) {
          std::size_t readLen = 0, peekLen = 0;
          bool readEnded = false, peekEnded = false;
          const char* piece = nullptr;
          const bool r = read.ReadPiece(buf.data(), max, readLen, readEnded);
          // PeekPiece moves past the piece it returns, which is why the loop needs no separate
          // step to consume it.
          const bool p = peek.PeekPiece(max, piece, peekLen, peekEnded);
          ASSERT_EQ(r, p) << data;
          if (!r) break;
          ASSERT_EQ(std::string(buf.data(), readLen), std::string(piece, peekLen)) << data;
          ASSERT_EQ(readEnded, peekEnded) << data;
          ASSERT_EQ(read.Tell(), peek.Tell()) << data;
        }
      }
    }
  }
}

TEST(TextInput, RawReadKeepsLineEnds) {
  TextInput t(2);
  Load(t, "ab\r\ncd");
  std::string line;
  ASSERT_TRUE(t.ReadLine(line));
  char buf[8];
  // Only 2 bytes remain after the first line, so a request for 8 comes back short.
  EXPECT_EQ(t.ReadRaw(buf, sizeof buf), 2u);
  EXPECT_EQ(std::string(buf, 2), "cd");
  t.Seek(0);
  EXPECT_EQ(t.ReadRaw(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "ab\r\n");
}

}  // namespace
}  // namespace korv
