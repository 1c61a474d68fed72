// SPDX-License-Identifier: MIT
#include "codecs/uuxx.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "codecs/base64.h"
#include "std_codecs_support.h"

namespace korv {
namespace {

using namespace korv::test;

// Tests the UU and XX encoder and decoder by themselves, against each other and against installed
// peer tools. Encode gives a whole section, from the begin line to the blank line after "end";
// Body cuts off the begin line, since the decoder starts after it, and TableOf picks the table for
// the format. The decoder stops after the line that closes the data, so several tests check its
// input position as well as its bytes. Tests that script refused memory or a skip pass in their
// own Rig and read its messages, requests or progress afterwards.
const DecodeTable& TableOf(CodeFormat f) { return f == CodeFormat::XX ? Tables().xx : Tables().uu; }

std::string Encode(const std::string& bytes, CodeFormat format, Rig& rig,
                   std::string_view name = "a.bin") {
  BinaryInput in = MemoryBinary(bytes);
  MemoryOutput out;
  EncodeUuXx(in, out, name, format, rig.host);
  return out.bytes;
}

std::string Encode(const std::string& bytes, CodeFormat format) {
  Rig rig;
  return Encode(bytes, format, rig);
}

// What the decoder is handed: the text after the begin line.
std::string Body(const std::string& section) { return section.substr(section.find('\n') + 1); }

struct Case {
  const char* name;
  CodeFormat format;
  std::string text;
  std::string bytes;
  std::string rest;  // what the decoder must leave unread
};

const CodeFormat UU = CodeFormat::UU;
const CodeFormat XX = CodeFormat::XX;

TEST(DecodeUuXx, LinesAndEndLinesAtEveryBufferSize) {
  // "#" announces 3 bytes, so the 300 further characters add nothing. Cut at 256, the
  // 305-character line would leave 49 of them to be read as a new data line of length "A", 33.
  const std::string longLine = "#0V%T" + std::string(300, 'A');
  // In UU a character stands for its code less 32: "#" is length 3, and "0V%T" is 16, 54, 5, 52,
  // whose 24 bits are the bytes 67, 97, 116, "Cat".
  const std::vector<Case> cases = {
      {"UU Cat ends at the grave accent line", UU, "#0V%T\n`\nend\n", "Cat", "end\n"},
      {"XX Cat ends at the + line", XX, "1Eq3o\n+\nend\n", "Cat", "end\n"},
      {"~ line ends", UU, "#0V%T\n~\nrest", "Cat", "rest"},
      {"blank line ends", XX, "1Eq3o\n\nrest", "Cat", "rest"},
      {"end ends", UU, "#0V%T\nend\nrest", "Cat", "rest"},
      {"END ends", XX, "1Eq3o\nEND\nrest", "Cat", "rest"},
      {"end with a blank is a data line", UU, "#0V%T\nend \n#0V%T\n\nrest", "CatCat", "rest"},
      {"one space is a zero-length data line", UU, "#0V%T\n \nend\nrest", "Cat", "rest"},
      {"space written for zero", UU, "#0V%T\n#    \n`\n", std::string("Cat\0\0\0", 6), ""},
      {"one byte: group filled", UU, "!00\n`\n", "A", ""},
      {"two bytes: group filled", UU, "\"04(\n`\n", "AB", ""},
      {"length character caps the bytes", UU, "!0V%T\n`\n", "C", ""},
      {"length beyond the groups adds nothing", UU, "M0V%T\n`\n", "Cat", ""},
      {"length outside the alphabet: no bytes", UU, "a0V%T\n#0V%T\n`\n", "Cat", ""},
      {"CR LF line ends", XX, "1Eq3o\r\n+\r\nend\r\n", "Cat", "end\r\n"},
      {"a line over 256 characters is one line", UU, longLine + "\n#0V%T\n`\n", "CatCat", ""},
      {"end of input", UU, "#0V%T", "Cat", ""},
  };
  for (const auto& c : cases) {
    for (std::size_t size : kBufferSizes) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(size));
      Decoded d = RunDecoder(DecodeUuXx, c.text, TableOf(c.format), size);
      EXPECT_EQ(d.bytes, c.bytes);
      // What is left shows which line closed the data: after a grave accent or "+" line "end" is
      // still unread, while an "end" line that closes the data is itself consumed.
      EXPECT_EQ(c.text.substr(d.end), c.rest);
    }
  }
}

TEST(DecodeUuXx, NoMemoryShowsMessageAndWritesNothing) {
  Rig rig;
  rig.alloc.refuseAbove = 0;
  Decoded d = RunDecoder(DecodeUuXx, "#0V%T\n`\n", Tables().uu, rig);
  EXPECT_EQ(d.bytes, "");
  // Position 0 and an untouched bar show that memory is asked for before any input is read.
  EXPECT_EQ(d.end, 0u);
  EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{"Unable to allocate enough memory!"});
  EXPECT_TRUE(rig.ui.progress.empty());
}

TEST(DecodeUuXx, ShrinkingRetryAndProgress) {
  const std::string bytes = RandomBytes(50000, 21);
  const std::string body = Body(Encode(bytes, UU));
  Rig rig;
  rig.alloc.refuseFirst = 1;
  EXPECT_TRUE(SameBytes(RunDecoder(DecodeUuXx, body, Tables().uu, rig).bytes, bytes));
  EXPECT_EQ(rig.alloc.requests, (std::vector<std::size_t>{16384, 16191}));
  EXPECT_GE(rig.ui.progress.size(), 30u);
  EXPECT_EQ(rig.ui.progress.back(), 35);

  Rig small;  // under 200 bytes: no step before the bar is filled
  RunDecoder(DecodeUuXx, "#0V%T\n#0V%T\n`\n", Tables().uu, small);
  EXPECT_EQ(small.ui.progress, (std::vector<int>{0, 35}));
}

TEST(DecodeUuXx, SkipKeepsWhatWasDecoded) {
  const std::string bytes = RandomBytes(45 * 10, 8);
  const std::string body = Body(Encode(bytes, XX));
  Rig rig;
  rig.ui.skipAtPump = 2;
  Decoded d = RunDecoder(DecodeUuXx, body, Tables().xx, rig);
  // Two lines were decoded before the skip: 2 x 45 bytes from 2 x 63 characters, each line being a
  // length character, 60 data characters and CR LF.
  EXPECT_TRUE(SameBytes(d.bytes, bytes.substr(0, 90)));
  EXPECT_EQ(d.end, 63u * 2);
  EXPECT_EQ(rig.ui.progress.back(), 35);
}

TEST(EncodeUuXx, Shapes) {
  EXPECT_EQ(Encode("", UU), "begin 644 a.bin\r\n`\r\nend\r\n\r\n");
  EXPECT_EQ(Encode("", XX), "begin 644 a.bin\r\n+\r\nend\r\n\r\n");
  // A short last group is not padded to four characters: one byte gives two, so "A" (65) is 16 and
  // 16, written "00" in UU and "EE" in XX.
  EXPECT_EQ(Encode("A", UU), "begin 644 a.bin\r\n!00\r\n`\r\nend\r\n\r\n");
  EXPECT_EQ(Encode("A", XX), "begin 644 a.bin\r\n-EE\r\n+\r\nend\r\n\r\n");
  EXPECT_EQ(Encode("Cat", UU), "begin 644 a.bin\r\n#0V%T\r\n`\r\nend\r\n\r\n");
  EXPECT_EQ(Encode("Cat", XX), "begin 644 a.bin\r\n1Eq3o\r\n+\r\nend\r\n\r\n");
  for (CodeFormat f : {UU, XX}) {
    const char* alphabet = f == XX ? kXxAlphabet : kUuEncodeAlphabet;
    // 1980 bytes are 44 full lines of 45. The sizes below end just before, at or after the edge of
    // a line, a block of 1980 or a whole read.
    const std::size_t read = 1980 * kEncodeBlocksPerIo;  // bytes of one read
    for (std::size_t n : {std::size_t{44}, std::size_t{45}, std::size_t{46}, std::size_t{47},
                          std::size_t{1980}, std::size_t{1981}, read, read + 1, 2 * read + 2}) {
      SCOPED_TRACE(std::to_string(n) + (f == XX ? " XX" : " UU"));
      std::vector<std::string> lines = Lines(Encode(RandomBytes(n, 2), f));
      // Data lines round up, and the four more are the begin line, the zero-length line, "end" and
      // the blank line: 46 bytes give 2 + 4 = 6.
      ASSERT_EQ(lines.size(), (n + 44) / 45 + 4);
      for (std::size_t i = 1; i + 4 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), 61u);
        EXPECT_EQ(lines[i][0], f == XX ? 'h' : 'M');
      }
      const std::string& last = lines[lines.size() - 4];
      std::size_t k = n % 45 == 0 ? 45 : n % 45;
      EXPECT_EQ(last[0], alphabet[k]);
      // k 44 gives 1 + 56 + 3 = 60 characters, k 45 gives 61 and k 1 gives 3.
      EXPECT_EQ(last.size(), 1 + k / 3 * 4 + (k % 3 ? k % 3 + 1 : 0));
      EXPECT_EQ(lines[lines.size() - 3], std::string(1, alphabet[0]));
    }
  }
}

TEST(EncodeUuXx, ShortLastGroupCarriesZeroBits) {
  // A whole read of ones (1980 of each block's 2052) before the last byte.
  std::string bytes(1980 * kEncodeBlocksPerIo, '\xff');
  bytes += std::string("\x00", 1);
  // The fourth line from the end is the last data line. If an old 0xFF behind the last byte leaked
  // into its group, the second character would be 15, "/" in UU, instead of 0.
  EXPECT_EQ(Lines(Encode(bytes, UU)).end()[-4], "!``");
  EXPECT_EQ(Lines(Encode(bytes, XX)).end()[-4], "-++");
}

TEST(EncodeUuXx, NoMemoryWritesNothingAtAll) {
  // Refusing the input block, or granting it and refusing the output block.
  for (std::size_t grant : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(grant);
    Rig rig;
    rig.alloc.grant = grant;
    // Not even the begin line is out, so both blocks must be had before the first write.
    EXPECT_EQ(Encode("ABC", UU, rig), "");
    EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{"Unable to allocate enough memory!"});
    EXPECT_EQ(rig.ui.messages[0].caption, "Error:");
    EXPECT_EQ(rig.ui.messages[0].icon, Icon::Error);
    EXPECT_TRUE(rig.ui.progress.empty());
  }
}

TEST(EncodeUuXx, SkipStillWritesTheEndLines) {
  const std::string bytes = RandomBytes(45 * 100, 6);
  const std::vector<std::string> full = Lines(Encode(bytes, UU));
  Rig rig;
  rig.ui.skipAtPump = 2;
  // The begin line and two data lines survive the skip, and the closing lines still make it a
  // complete section.
  std::vector<std::string> expected(full.begin(), full.begin() + 3);
  expected.insert(expected.end(), {"`", "end", ""});
  EXPECT_EQ(Lines(Encode(bytes, UU, rig)), expected);
  EXPECT_EQ(rig.ui.progress.back(), 35);
}

TEST(UuXx, RoundTrips) {
  for (CodeFormat f : {UU, XX}) {
    for (std::size_t n : {0u, 1u, 2u, 3u, 44u, 45u, 46u, 57u, 58u, 1u << 20}) {
      SCOPED_TRACE(std::to_string(n) + (f == XX ? " XX" : " UU"));
      const std::string bytes = RandomBytes(n, static_cast<uint32_t>(n) + 5);
      const std::string body = Body(Encode(bytes, f));
      Decoded d = RunDecoder(DecodeUuXx, body, TableOf(f));
      EXPECT_TRUE(SameBytes(d.bytes, bytes));
      EXPECT_EQ(body.substr(d.end), "end\r\n\r\n");
      if (f == UU) {
        std::string spaced = body;
        // This turns the zero-length line into a single space, which is data, so the "end" line
        // closes the section instead; the position would differ, and just the bytes are compared.
        std::replace(spaced.begin(), spaced.end(), '`', ' ');
        EXPECT_TRUE(SameBytes(RunDecoder(DecodeUuXx, spaced, TableOf(f)).bytes, bytes));
      }
    }
  }
}

// --- peers ---

// Decodes a peer's section file from the line after its begin line.
std::string DecodeFile(const std::string& path, CodeFormat format, std::size_t bufferSize,
                       std::string* restOut = nullptr) {
  TextInput in(bufferSize);
  if (in.Open(path) != FileCause::None) return "(cannot open)";
  std::string begin;
  // Drops the first line, which must be the begin line.
  in.ReadLine(begin);
  MemoryOutput out;
  Rig rig;
  DecodeUuXx(in, out, TableOf(format), rig.host);
  // The next unread line tells the caller whether "end" was consumed.
  if (restOut) {
    std::string rest;
    in.ReadLine(rest);
    *restOut = rest;
  }
  return out.bytes;
}

TEST(UuXxInterop, OurSectionsDecodeWithPeers) {
  const bool uudecode = HaveTool("uudecode"), uudeview = HaveTool("uudeview");
  if (!uudecode && !uudeview) GTEST_SKIP() << "neither uudecode nor uudeview installed";
  ScratchDir dir;
  ASSERT_TRUE(dir.Ok());
  for (std::size_t n : {1u, 45u, 46u, 4000u, 4020u, 250002u}) {
    SCOPED_TRACE(n);
    const std::string bytes = RandomBytes(n, static_cast<uint32_t>(n) + 3);
    Rig rig;
    // The name in the begin line is the file uudeview writes, so the two sections need different
    // ones.
    WriteFile(dir / "ours.uu", Encode(bytes, UU, rig, "dec.bin"));
    WriteFile(dir / "ours.xx", Encode(bytes, XX, rig, "decx.bin"));
    if (uudecode) {
      EXPECT_TRUE(RunIn(dir, "uudecode -o got.bin ours.uu"));
      EXPECT_TRUE(SameBytes(ReadFile(dir / "got.bin"), bytes));
    }
    // uudeview passes over sections of only a few lines (uuencode's too), and
    // over a last XX line whose short group is not padded out to four
    // characters for some length characters; it takes those lines in UU.
    if (uudeview && n >= 4000) {
      // v is made anew for each size, so a file from an earlier round cannot stand in for this
      // one's.
      ASSERT_TRUE(RunIn(dir, "rm -rf v && mkdir v && uudeview -i -o -q -p v/ ours.uu ours.xx"));
      EXPECT_TRUE(SameBytes(ReadFile(dir / "v/dec.bin"), bytes));
      // Of the sizes that get here, 4020 and 250002 divide by 3 and so have no short group.
      if (n % 3 == 0) {
        EXPECT_TRUE(SameBytes(ReadFile(dir / "v/decx.bin"), bytes));
      }
    }
  }
}

TEST(UuXxInterop, PeerSectionsDecode) {
  ScratchDir dir;
  ASSERT_TRUE(dir.Ok());
  // The two encoders are looked for separately; the test counts as skipped just when neither ran.
  bool ran = false;
  for (std::size_t n : {1u, 100u, 300000u}) {
    SCOPED_TRACE(n);
    const std::string bytes = RandomBytes(n, static_cast<uint32_t>(n) + 4);
    WriteFile(dir / "in.bin", bytes);
    if (HaveTool("uuencode")) {
      ran = true;
      ASSERT_TRUE(RunIn(dir, "uuencode in.bin in.bin > peer.uu"));
      // The historical form writes a space for 0 where uuencode writes "`".
      ASSERT_TRUE(RunIn(dir, "sed '1!s/`/ /g' peer.uu > spaced.uu"));
      for (std::size_t size : {std::size_t{3}, TextInput::kDefaultBufferSize}) {
        std::string rest;
        EXPECT_TRUE(SameBytes(DecodeFile(dir / "peer.uu", UU, size, &rest), bytes));
        EXPECT_EQ(rest, "end");
        // Its zero-length line, one space, is data: "end" closes the section.
        EXPECT_TRUE(SameBytes(DecodeFile(dir / "spaced.uu", UU, size, &rest), bytes));
        EXPECT_EQ(rest, "");
      }
    }
    if (HaveTool("uuenview")) {
      ran = true;
      ASSERT_TRUE(RunIn(dir, "uuenview -x in.bin > peer.xx"));
      EXPECT_TRUE(SameBytes(DecodeFile(dir / "peer.xx", XX, TextInput::kDefaultBufferSize), bytes));
    }
  }
  if (!ran) GTEST_SKIP() << "neither uuencode nor uuenview installed";
}

}  // namespace
}  // namespace korv
