// SPDX-License-Identifier: MIT
#include "codecs/base64.h"

#include <gtest/gtest.h>

#include "std_codecs_support.h"

namespace korv {
namespace {

using namespace korv::test;

// Checks the Base64 decoder and encoder in memory, at awkward buffer sizes and under refused
// allocations and skips, and then against the base64 tool. Text goes through Decode or RunDecoder,
// which give back the bytes made and the offset where reading stopped; bytes go through Encode,
// which gives back the finished body. A Rig stands for the program around the codec: its
// allocation limits and skip point are set before the call, and its requests, messages and
// progress are read after it. Many decoder tests take their input from Encode, so an encoder fault
// can show up there too.
const DecodeTable& B64() { return Tables().base64; }

// The buffer size decides where the input is cut into reads, so a small one puts the cuts inside
// groups and line ends.
Decoded Decode(const std::string& text, std::size_t bufferSize = TextInput::kDefaultBufferSize) {
  return RunDecoder(DecodeBase64, text, B64(), bufferSize);
}

// The caller keeps the rig, so it can set refusals or a skip beforehand and look at messages,
// requests and progress afterwards.
std::string Encode(const std::string& bytes, Rig& rig) {
  BinaryInput in = MemoryBinary(bytes);
  MemoryOutput out;
  EncodeBase64(in, out, rig.host);
  return out.bytes;
}

// For tests that want just the text: a fresh rig each time, so no limit or skip is left over from
// another call.
std::string Encode(const std::string& bytes) {
  Rig rig;
  return Encode(bytes, rig);
}

// The encoded text without line ends.
std::string Joined(const std::string& encoded) {
  std::string s;
  for (const auto& l : Lines(encoded)) s += l;
  return s;
}

// One decoder input with both results it must give. A row that checks the bytes alone would miss a
// decoder that reads too far and swallows what follows the body.
struct Case {
  const char* name;
  std::string text;
  std::string bytes;
  std::string rest;  // what the decoder must leave unread
};

TEST(DecodeBase64, GroupsEndLinesAndCarryAtEveryBufferSize) {
  // Twelve bytes make exactly 16 characters, the shortest line that may carry the data on past a
  // blank line.
  const std::string d12 = "123456789012";  // MTIzNDU2Nzg5MDEy
  // Characters that do not fill a group of four wait for the next line. In "QUJDRA\nQQ\n", QUJD
  // gives ABC and RA waits; RAQQ then gives the bits 01000100 00000100 00010000, which are D, 0x04
  // and 0x10. With no next line to join, as in "QUJDRA" at the end of input, the group is filled
  // with = and gives just D.
  const std::vector<Case> cases = {
      {"one byte", "QQ==\n", "A", ""},
      {"two bytes", "QUI=\n", "AB", ""},
      {"three bytes", "QUJD\n", "ABC", ""},
      {"short last line filled with =", "QQ\n", "A", ""},
      {"a lone character makes no byte", "Q\n", "", ""},
      {"a line outside the alphabet ends the data, unread", "QUJD\nQ*==\nQUJD\n", "ABC",
       "Q*==\nQUJD\n"},
      {"a broken boundary line ends the data", "QUJDRA\r\nXXXXXX--b--\r\n", "ABCD",
       "XXXXXX--b--\r\n"},
      {"8-bit text ends the data", "QUJD\n\xC3\xA9t\xC3\xA9\n", "ABC", "\xC3\xA9t\xC3\xA9\n"},
      {"carry into the next line", "QUJDRA\n==\n", "ABCD", ""},
      {"carried characters start the next line, no fill", "QUJDRA\nQQ\n",
       std::string("ABCD\x04\x10"), ""},
      {"CR LF line ends", "QUJD\r\nQUI=\r\n\r\nrest", "ABCAB", "rest"},
      {"blank line ends, consumed", "QUJD\n\nQUJD\n", "ABC", "QUJD\n"},
      {"boundary ends, consumed", "QUJD\n--b1--\nrest", "ABC", "rest"},
      {"single dash ends the data too", "QUJD\n-AAA\n", "ABC", "-AAA\n"},
      {"carry filled before a blank line", "QUJDRA\n\nrest", "ABCD", "rest"},
      {"carry filled before a boundary", "QUJDRA\n--b\nrest", "ABCD", "rest"},
      {"carry filled at the end of input", "QUJDRA", "ABCD", ""},
      {"= only takes back its own line's bytes", "QUJD\n====\n", "ABC", ""},
      {"= after carried characters", "QUJDRA=\n=\n", "ABCD", ""},
      // White space is no data; a line of nothing else is a blank line.
      {"trailing blanks and tabs", "QUJD  \nQUJD\t\nQUI= \t\n\nrest", "ABCABCAB", "rest"},
      {"CR CR LF line ends", "QUJD\r\r\nQUI=\r\r\n\r\r\nrest", "ABCAB", "rest"},
      {"a blank inside a line", "QU JD\nQ UI=\n\nrest", "ABCAB", "rest"},
      {"blanks move the carry", "QUJ D RA\n==\n", "ABCD", ""},
      {"a line of white space ends the body", "QUJD\n \t \nQUJD\n", "ABC", "QUJD\n"},
      {"a short line of blanks and data", " QQ \n", "A", ""},
      // Line breaks are no data, also after fewer than four characters.
      {"short lines carry into the next", "QU\nJD\n", "ABC", ""},
      {"one character a line", "Q\nU\nJ\nD\nQ\nU\nI\n=\n\nrest", "ABCAB", "rest"},
      {"a short line, then its padding", "QU\n==\n", "A", ""},
      {"a short line before a boundary", "QUJDQQ\nQ\n--b\nrest", std::string("ABCA\x04", 5),
       "rest"},
      // A blank line goes on into the data when the next line can only be
      // more of it: 16 characters or more, whole groups, not letters alone.
      {"a blank line inside the data", "MTIzNDU2Nzg5MDEy\n\nMTIzNDU2Nzg5MDEy\n\nrest", d12 + d12,
       "rest"},
      {"a line of white space inside the data",
       "MTIzNDU2Nzg5MDEy\r\n \t\r\nMTIzNDU2Nzg5MDE= \r\n--b\r\nrest", d12 + "12345678901", "rest"},
      {"a blank line before text ends the body", "MTIzNDU2Nzg5MDEy\n\nThanks, see you\n", d12,
       "Thanks, see you\n"},
      {"a blank line before a long word ends the body",
       "MTIzNDU2Nzg5MDEy\n\nAntidisestablishment\n", d12, "Antidisestablishment\n"},
      {"two blank lines end the body", "MTIzNDU2Nzg5MDEy\n\n\nMTIzNDU2Nzg5MDEy\n", d12,
       "\nMTIzNDU2Nzg5MDEy\n"},
  };
  for (const auto& c : cases) {
    // The result may not depend on where a read happens to end, so each row must come out the same
    // at every size.
    for (std::size_t size : kBufferSizes) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(size));
      Decoded d = Decode(c.text, size);
      EXPECT_EQ(d.bytes, c.bytes);
      // The end offset is where the next reader would go on, so the text from there must be
      // exactly the unread rest.
      EXPECT_EQ(c.text.substr(d.end), c.rest);
    }
  }
}

// The carry makes line breaks irrelevant, also for lines longer than one read
// (256 characters), whose pieces never count as blank lines.
TEST(DecodeBase64, LinesOfAnyLengthDecodeAsTheUnbrokenText) {
  // 3000 bytes divide by three, so the flat text is 4000 characters with no = in it, and can be
  // cut anywhere.
  const std::string bytes = RandomBytes(3000, 7);
  const std::string flat = Joined(Encode(bytes));
  // Lengths around 256 and 512 fall just below, on and above the size of one read; 5, 6 and 7
  // leave a carry. Together they add up to 4167, so the 4000 characters use each length once, with
  // the last line cut to 833.
  const std::vector<std::size_t> lengths = {4,   5,   6,   7,   76,  253, 254, 255,
                                            256, 257, 258, 511, 512, 513, 1000};
  std::string text;
  for (std::size_t at = 0, i = 0; at < flat.size(); ++i) {
    std::size_t n = std::min(lengths[i % lengths.size()], flat.size() - at);
    text += flat.substr(at, n) + (i % 2 ? "\r\n" : "\n");
    at += n;
  }
  // This blank line ends the body. The "next" added below is too short to count as more data, so
  // it must stay unread.
  text += "\n";
  for (std::size_t size : kBufferSizes) {
    SCOPED_TRACE(size);
    Decoded d = Decode(text + "next", size);
    EXPECT_TRUE(SameBytes(d.bytes, bytes));
    EXPECT_EQ(d.end, text.size());
  }
}

// A long run of "=" reaches back into bytes of its own line that were already
// written out, but never into an earlier line.
TEST(DecodeBase64, PadRunsStayWithinTheirLine) {
  // 30000 bytes make 40000 characters, whole groups, so the run of = starts on a group of its own.
  const std::string bytes = RandomBytes(30000, 3);
  std::string line = Joined(Encode(bytes)) + std::string(12000, '=');
  // The 12000 = characters form 3000 groups, which add 9000 bytes, while each = takes one back.
  // The net loss is 3000 bytes, leaving the first 27000.
  EXPECT_TRUE(SameBytes(Decode(line + "\n").bytes, bytes.substr(0, 30000 - 12000 / 4)));
  EXPECT_EQ(Decode("QUJD\n" + std::string(12000, '=') + "\n").bytes, "ABC");
}

TEST(DecodeBase64, NoMemoryShowsMessageAndWritesNothing) {
  Rig rig;
  // With a limit of 0 every request is refused, so the decoder runs through all its sizes before
  // it gives up.
  rig.alloc.refuseAbove = 0;
  Decoded d = RunDecoder(DecodeBase64, "QUJD\n", B64(), rig);
  EXPECT_EQ(d.bytes, "");
  // Nothing may be read either: the input still stands at its start after the failure.
  EXPECT_EQ(d.end, 0u);
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, "Unable to allocate enough memory!");
  EXPECT_EQ(rig.ui.messages[0].caption, "Error:");
  EXPECT_EQ(rig.ui.messages[0].icon, Icon::Error);
  EXPECT_TRUE(rig.ui.progress.empty());
  // 16384 down by 193 while at least 800.
  EXPECT_EQ(rig.alloc.requests.front(), 16384u);
  // 80 steps of 193 lead from 16384 to 944; one more would give 751, below 800. With the first
  // request that makes 81.
  EXPECT_EQ(rig.alloc.requests.back(), 944u);
  EXPECT_EQ(rig.alloc.requests.size(), 81u);
}

// A smaller buffer may change how often output is written, but not what is written, and a retry
// that succeeds shows no message.
TEST(DecodeBase64, ShrinkingRetryStillDecodesEverything) {
  const std::string bytes = RandomBytes(60000, 11);
  const std::string text = Encode(bytes);
  {
    Rig rig;
    rig.alloc.refuseFirst = 1;
    EXPECT_TRUE(SameBytes(RunDecoder(DecodeBase64, text, B64(), rig).bytes, bytes));
    EXPECT_EQ(rig.alloc.requests, (std::vector<std::size_t>{16384, 16191}));
    EXPECT_TRUE(rig.ui.messages.empty());
  }
  {
    Rig rig;  // the smallest batch: many writes
    // The sizes go down to 1137, still refused, and then 944, the first one within the limit.
    rig.alloc.refuseAbove = 1000;
    EXPECT_TRUE(SameBytes(RunDecoder(DecodeBase64, text, B64(), rig).bytes, bytes));
    EXPECT_EQ(rig.alloc.requests.back(), 944u);
  }
}

TEST(DecodeBase64, ProgressSteps) {
  {
    Rig rig;  // under 200 bytes: no step before the bar is filled
    RunDecoder(DecodeBase64, "QUJDQUJDQUJD\nQUJD\n", B64(), rig);
    EXPECT_EQ(rig.ui.progress, (std::vector<int>{0, 35}));
    EXPECT_EQ(rig.ui.repaints, 1);
  }
  {
    Rig rig;
    RunDecoder(DecodeBase64, Encode(RandomBytes(100000, 5)), B64(), rig);
    const std::vector<int>& p = rig.ui.progress;
    ASSERT_GE(p.size(), 30u);
    EXPECT_EQ(p.front(), 0);
    EXPECT_EQ(p.back(), 35);
    // Between the first value and the last, the bar moves one step at a time with no value
    // repeated or left out. The last is left out here because filling the bar may jump.
    for (std::size_t i = 1; i + 1 < p.size(); ++i) EXPECT_EQ(p[i], static_cast<int>(i));
  }
}

TEST(DecodeBase64, SkipKeepsWhatWasDecoded) {
  const std::string bytes = RandomBytes(57 * 10, 9);
  const std::string text = Encode(bytes);
  {
    Rig rig;
    rig.ui.skipAtPump = 3;
    Decoded d = RunDecoder(DecodeBase64, text, B64(), rig);
    // An encoded line holds 57 bytes in 76 characters plus CR LF, 78 in all. A skip at the third
    // pump therefore leaves 171 bytes decoded and the input at offset 234, on a line start.
    EXPECT_TRUE(SameBytes(d.bytes, bytes.substr(0, 57 * 3)));
    EXPECT_EQ(d.end, 78u * 3);
    EXPECT_EQ(rig.ui.progress.back(), 35);
  }
  {
    Rig rig;  // skipped before it starts
    rig.run.RequestSkip();
    Decoded d = RunDecoder(DecodeBase64, text, B64(), rig);
    EXPECT_EQ(d.bytes, "");
    EXPECT_EQ(d.end, 0u);
    // Even a run skipped beforehand shows the bar at 0 and then filled, so progress ends the same
    // way as in a full run.
    EXPECT_EQ(rig.ui.progress, (std::vector<int>{0, 35}));
  }
}

TEST(DecodeBase64, AppendsToWhatTheOutputHolds) {
  TextInput in;
  in.Attach(std::make_unique<MemorySource>("QUJD\n====\n"));
  MemoryOutput out;
  // The four = have no bytes of their own line left to take back, and must not reach into ABC or
  // into what was in the output before the call.
  out.bytes = "earlier";
  Rig rig;
  DecodeBase64(in, out, B64(), rig.host);
  EXPECT_EQ(out.bytes, "earlierABC");
}

TEST(EncodeBase64, Shapes) {
  // Empty input still gets the blank line that closes the body, but no data line before it.
  EXPECT_EQ(Encode(""), "\r\n");
  EXPECT_EQ(Encode("A"), "QQ==\r\n\r\n");
  EXPECT_EQ(Encode("AB"), "QUI=\r\n\r\n");
  EXPECT_EQ(Encode("ABC"), "QUJD\r\n\r\n");
  const std::size_t read = kEncodeInBlock * kEncodeBlocksPerIo;  // bytes of one read
  // The sizes lie around one line of 57 bytes, around 36 lines (2052), and around one and two
  // whole reads, where a short group or line could be closed too early.
  for (std::size_t n : {std::size_t{56}, std::size_t{57}, std::size_t{58}, std::size_t{2052},
                        std::size_t{2053}, read, read + 1, 2 * read + 2}) {
    SCOPED_TRACE(n);
    const std::string text = Encode(RandomBytes(n, 1));
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    std::vector<std::string> lines = Lines(text);
    // The line count is rounded up, plus the closing blank line: 58 bytes give 114 / 57 + 1 = 3
    // lines.
    ASSERT_EQ(lines.size(), (n + 56) / 57 + 1);
    EXPECT_EQ(lines.back(), "");
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 76u);
    const std::string& last = lines[lines.size() - 2];
    // For 58 bytes the last line holds one byte: (1 + 2) / 3 * 4 = 4 characters. A remainder of 0
    // means a full line, so it counts as 57.
    EXPECT_EQ(last.size(), (n % 57 == 0 ? 57 : n % 57 + 2) / 3 * 4);
    // As 57 divides by three, n % 3 also holds for the last line. For 58 bytes there are two =, so
    // the first stands at 4 - 2 = 2.
    EXPECT_EQ(last.find('='), n % 3 == 0 ? std::string::npos : last.size() - (3 - n % 3));
  }
}

TEST(EncodeBase64, ShortLastGroupCarriesZeroBits) {
  // The read before the last one is all ones; nothing of it may show.
  std::string bytes(kEncodeInBlock * kEncodeBlocksPerIo, '\xff');
  // The length is given because a plain literal would end at its zero byte and add nothing.
  bytes += std::string("\x00", 1);
  std::vector<std::string> lines = Lines(Encode(bytes));
  EXPECT_EQ(lines[lines.size() - 2], "AA==");
  bytes.back() = '\x01';
  bytes += '\x00';
  lines = Lines(Encode(bytes));
  // The bytes 01 00 give the bits 000000 010000 0000, filled up with two zero bits: A, Q, A and
  // one =. Ones left over from the earlier read would change the third character.
  EXPECT_EQ(lines[lines.size() - 2], "AQA=");
}

TEST(EncodeBase64, NoMemoryWritesNothing) {
  // Refusing the input block, or granting it and refusing the output block.
  for (std::size_t grant : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(grant);
    Rig rig;
    rig.alloc.grant = grant;
    EXPECT_EQ(Encode("ABC", rig), "");
    // The encoder stops at the first refusal: one request when the input block is refused, two
    // when the output block is.
    EXPECT_EQ(rig.alloc.requests.size(), grant + 1);
    EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{"Unable to allocate enough memory!"});
    EXPECT_EQ(rig.ui.messages[0].caption, "Error:");
    EXPECT_EQ(rig.ui.messages[0].icon, Icon::Error);
    EXPECT_TRUE(rig.ui.progress.empty());
  }
}

TEST(EncodeBase64, SkipKeepsTheLinesMadeAndEndsTheBody) {
  const std::string bytes = RandomBytes(57 * 50, 4);
  const std::string full = Encode(bytes);
  Rig rig;
  rig.ui.skipAtPump = 2;
  // Two whole lines of 78 characters remain, and the blank line still follows them, so the
  // shortened text is a properly ended body.
  EXPECT_EQ(Encode(bytes, rig), full.substr(0, 78 * 2) + "\r\n");
  EXPECT_EQ(rig.ui.progress.back(), 35);
}

TEST(Base64, RoundTrips) {
  // Covers each remainder of three, the edges of 45-byte and 57-byte lines, and a mebibyte that
  // takes many reads. Each size is also the seed, so a failure can be repeated.
  for (std::size_t n : {0u, 1u, 2u, 3u, 44u, 45u, 46u, 57u, 58u, 1u << 20}) {
    SCOPED_TRACE(n);
    const std::string bytes = RandomBytes(n, static_cast<uint32_t>(n));
    EXPECT_TRUE(SameBytes(Decode(Encode(bytes)).bytes, bytes));
  }
}

// --- peers ---

TEST(Base64Interop, PeerEncodedBodiesDecode) {
  if (!HaveTool("base64")) GTEST_SKIP() << "base64 not installed";
  ScratchDir dir;
  ASSERT_TRUE(dir.Ok());
  for (std::size_t n : {1u, 57u, 200000u}) {
    SCOPED_TRACE(n);
    const std::string bytes = RandomBytes(n, static_cast<uint32_t>(n) + 1);
    WriteFile(dir / "in.bin", bytes);
    ASSERT_TRUE(RunIn(dir, "base64 -w 76 in.bin > in.b64"));
    // Here the input is a real file with LF line ends and no closing blank line, so the data ends
    // with the file. A 7-byte buffer cuts it inside nearly every line.
    for (std::size_t size : {std::size_t{7}, TextInput::kDefaultBufferSize}) {
      TextInput in(size);
      ASSERT_EQ(in.Open(dir / "in.b64"), FileCause::None);
      MemoryOutput out;
      Rig rig;
      DecodeBase64(in, out, B64(), rig.host);
      EXPECT_TRUE(SameBytes(out.bytes, bytes));
    }
  }
}

TEST(Base64Interop, OurBodiesDecodeWithPeer) {
  if (!HaveTool("base64")) GTEST_SKIP() << "base64 not installed";
  ScratchDir dir;
  ASSERT_TRUE(dir.Ok());
  for (std::size_t n : {0u, 1u, 2u, 58u, 300000u}) {
    SCOPED_TRACE(n);
    const std::string bytes = RandomBytes(n, static_cast<uint32_t>(n) + 2);
    const std::string text = Encode(bytes);
    WriteFile(dir / "out.b64", text);
    // base64 -d wants LF line ends.
    ASSERT_TRUE(RunIn(dir, "tr -d '\\r' < out.b64 | base64 -d > out.bin"));
    EXPECT_TRUE(SameBytes(ReadFile(dir / "out.bin"), bytes));
    // And the characters are the peer's, line for line.
    WriteFile(dir / "in.bin", bytes);
    ASSERT_TRUE(RunIn(dir, "base64 -w 76 in.bin > ref.b64"));
    std::string ref = ReadFile(dir / "ref.b64");
    std::vector<std::string> ours = Lines(text);
    // The peer writes no such line, so it must go before the two lists can match; for empty input
    // both are then empty.
    ours.pop_back();  // the closing empty line
    EXPECT_EQ(ours, Lines(ref));
  }
}

}  // namespace
}  // namespace korv
