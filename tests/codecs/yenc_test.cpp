// SPDX-License-Identifier: MIT
#include "codecs/yenc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/crc32.h"
#include "std_codecs_support.h"
#include "support/kernel_levels.h"

namespace korv::test {
namespace {

struct YencRun {
  YencBody body;
  std::string bytes;
  uint64_t end = 0;
};

// Decodes `text` from its first line (the scanner leaves the input after "=ybegin").
YencRun DecodeBody(const std::string& text, std::size_t bufferSize = TextInput::kDefaultBufferSize,
                   KernelLevel level = BestKernelLevel()) {
  Rig rig;
  TextInput in(bufferSize);
  in.Attach(std::make_unique<MemorySource>(text));
  MemoryOutput out;
  YencRun run;
  run.body = DecodeYencBody(in, out, rig.host, level);
  run.bytes = out.bytes;
  run.end = in.Tell();
  return run;
}

std::string Encode(const std::string& data, const std::string& name = "f.bin",
                   KernelLevel level = BestKernelLevel()) {
  Rig rig;
  BinaryInput in = MemoryBinary(data);
  MemoryOutput out;
  EncodeYenc(in, out, name, rig.host, level);
  return out.bytes;
}

// Every byte value, runs of the characters that need escaping at line starts
// and ends, and random bytes.
std::string Awkward(std::size_t randomBytes) {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  for (char c : {'\xF6', '\xF6', '\xDF', '\x04', '\xE0', '\xE3', '\x13'})  // tab, space, ".", ...
    s.append(200, c);
  return s + RandomBytes(randomBytes, 7);
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(Crc32(0, "", 0), 0u);
  EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
  std::string data = RandomBytes(1000, 3);
  uint32_t split = Crc32(Crc32(0, data.data(), 333), data.data() + 333, 667);
  EXPECT_EQ(split, Crc32(0, data.data(), data.size()));
}

// The CRC a bit at a time, as the polynomial defines it.
uint32_t Crc32Bits(uint32_t crc, const std::string& s, std::size_t from, std::size_t n) {
  uint32_t c = ~crc;
  for (std::size_t i = from; i < from + n; ++i) {
    c ^= static_cast<uint8_t>(s[i]);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// Both ways (the carry-less multiply folds 64 and 16 bytes at a time, the
// tables take 16 and then single bytes) at every alignment, across their
// block edges, and continued from a CRC other than 0.
TEST(Crc32, MatchesTheBitFormulaAtEveryLengthAndAlignment) {
  const std::string data = RandomBytes(5000, 11);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {511u, 512u, 513u, 1023u, 4096u, 4977u}) lengths.push_back(n);
  for (std::size_t from = 0; from < 16; ++from) {
    for (std::size_t n : lengths) {
      const uint32_t want = Crc32Bits(0x5A17C0DEu, data, from, n);
      ASSERT_EQ(Crc32(0x5A17C0DEu, data.data() + from, n), want) << from << "+" << n;
      ASSERT_EQ(Crc32Tables(0x5A17C0DEu, data.data() + from, n), want) << from << "+" << n;
    }
  }
  const std::string ff(1000, '\xFF');
  EXPECT_EQ(Crc32(0, ff.data(), ff.size()), Crc32Bits(0, ff, 0, ff.size()));
}

TEST(YencLines, ParsesKeywords) {
  YencBegin b;
  ASSERT_TRUE(
      ParseYencBegin("=ybegin part=2 total=5 line=128 size=123456 name=my file  .bin  ", b));
  EXPECT_EQ(b.part, 2u);
  EXPECT_EQ(b.total, 5u);
  EXPECT_EQ(b.line, 128u);
  EXPECT_EQ(b.size, 123456u);
  EXPECT_EQ(b.name, "my file  .bin");
  ASSERT_TRUE(ParseYencBegin("=ybegin line=128 size=9 name=size=1 part=3", b));
  EXPECT_EQ(b.size, 9u) << "keywords inside the name are part of the name";
  EXPECT_EQ(b.part, 0u);
  EXPECT_EQ(b.name, "size=1 part=3");
  EXPECT_FALSE(ParseYencBegin("=ybegin line=128 size=9", b)) << "no name";
  EXPECT_FALSE(ParseYencBegin("=ybeginning name=x", b));

  YencPart p;
  ASSERT_TRUE(ParseYencPart("=ypart begin=1 end=100000", p));
  EXPECT_EQ(p.begin, 1u);
  EXPECT_EQ(p.end, 100000u);
  EXPECT_FALSE(ParseYencPart("=ypart begin=1", p));

  YencEnd e;
  ASSERT_TRUE(ParseYencEnd("=yend size=100 part=2 pcrc32=0a1B2c3D crc32=ffffffff", e));
  EXPECT_TRUE(e.hasSize && e.hasPcrc32 && e.hasCrc32);
  EXPECT_EQ(e.size, 100u);
  EXPECT_EQ(e.part, 2u);
  EXPECT_EQ(e.pcrc32, 0x0a1b2c3du);
  EXPECT_EQ(e.crc32, 0xffffffffu);
  ASSERT_TRUE(ParseYencEnd("=yend size=3", e));
  EXPECT_FALSE(e.hasCrc32);
  EXPECT_FALSE(ParseYencEnd("=yendx size=3", e));
}

TEST(YencCodec, RoundTripsAtEveryBufferSize) {
  for (std::size_t size : {0u, 1u, 127u, 128u, 129u, 5000u}) {
    std::string data = Awkward(size);
    std::string text = Encode(data);
    std::size_t firstLf = text.find('\n');
    YencBegin b;
    ASSERT_TRUE(ParseYencBegin(text.substr(0, firstLf - 1), b));
    EXPECT_EQ(b.size, data.size());
    for (std::size_t buffer : kBufferSizes) {
      YencRun run = DecodeBody(text.substr(firstLf + 1), buffer);
      ASSERT_TRUE(SameBytes(run.bytes, data)) << size << " at buffer " << buffer;
      EXPECT_TRUE(run.body.endFound);
      EXPECT_EQ(run.body.end.size, data.size());
      EXPECT_EQ(run.body.end.crc32, Crc32(0, data.data(), data.size()));
      EXPECT_EQ(run.body.crc, run.body.end.crc32);
    }
  }
}

// Lines far longer than the decoder's pieces put an escape at every piece
// edge sooner or later; a lone CR in a line is dropped (it is no data).
TEST(YencCodec, LongLinesAndLoneCrDecodeAsShortOnes) {
  const std::string data = Awkward(60000);
  const std::string text = Encode(data);
  const std::size_t body = text.find('\n') + 1;
  const std::size_t end = text.find("=yend");
  std::string joined;
  for (char c : text.substr(body, end - body))
    if (c != '\r' && c != '\n') joined += c;
  std::string withCr = joined;
  for (std::size_t at = 100; at < withCr.size(); at += 9000) withCr.insert(at, "\r");
  for (const std::string& line : {joined, withCr}) {
    YencRun run = DecodeBody(line + "\r\n" + text.substr(end));
    EXPECT_TRUE(SameBytes(run.bytes, data));
    EXPECT_EQ(run.body.crc, run.body.end.crc32);
  }
}

TEST(YencCodec, EncodedLinesAreSafeForMailAndNews) {
  std::string text = Encode(Awkward(20000));
  for (const std::string& line : Lines(text)) {
    if (line.rfind("=y", 0) == 0) continue;
    ASSERT_FALSE(line.empty());
    EXPECT_LE(line.size(), kYencLineLength + 1);
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.front(), '\t');
    EXPECT_NE(line.front(), '.');
    EXPECT_NE(line.back(), ' ');
    EXPECT_NE(line.back(), '\t');
    EXPECT_EQ(line.find('\0'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
  }
}

TEST(YencCodec, DecoderReadsWhatNewsLeavesInTheBody) {
  // "*" is 0, "+" is 1, "=}" is an escaped 0x13 ('}' - 106), "..*" a stuffed dot.
  struct Case {
    const char* name;
    std::string text;
    std::string bytes;
    bool endFound;
  } cases[] = {
      {"plain", "*+,\r\n=yend size=3\r\n", std::string("\0\1\2", 3), true},
      {"escape", "=}*\n=yend size=2\n", std::string("\x13\0", 2), true},
      {"dot stuffing", "..*\r\n.+\r\n=yend size=4\r\n", std::string("\x04\0\x04\x01", 4), true},
      {"lone CR is not data", "*\r+\r\n=yend\r\n", std::string("\0\1", 2), true},
      {"part line skipped", "=ypart begin=1 end=2\r\n**\r\n=yend size=2 part=1\r\n",
       std::string(2, '\0'), true},
      {"no end", "**\r\n", std::string(2, '\0'), false},
  };
  for (const Case& c : cases) {
    YencRun run = DecodeBody(c.text);
    EXPECT_EQ(run.bytes, c.bytes) << c.name;
    EXPECT_EQ(run.body.endFound, c.endFound) << c.name;
    EXPECT_EQ(run.end, c.text.size()) << c.name;
  }
}

// The body as the format reads, a line at a time: line ends (LF, CR LF)
// and lone CRs are no data, a line starting ".." loses a dot, "=" takes the
// next character that is not a CR, and an "=" at the end of a line is lost.
std::string DecodeModel(const std::string& text) {
  std::string bytes;
  for (std::string line : Lines(text)) {
    if (line.starts_with("..")) line.erase(0, 1);
    bool escaped = false;
    for (char c : line) {
      if (c == '\r') continue;
      if (!escaped && c == '=') {
        escaped = true;
        continue;
      }
      bytes += static_cast<char>(c - (escaped ? 106 : 42));
      escaped = false;
    }
  }
  return bytes;
}

// Every kernel on lines that put an escape, an "=" followed by CRs, a lone
// CR and a doubled "=" at each place in and around the 16 and 32 character
// registers, "=" at the ends of lines, dot-stuffed lines, LF and CR LF ends;
// each buffer size, so that lines also fall across the input's buffer edges.
TEST(YencCodec, EveryKernelDecodesLikeTheFormat) {
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&";
  std::string text;
  int k = 0;
  for (const char* special : {"=J", "=\r\rJ", "\r", "==", "=\r", "="}) {
    for (std::size_t len = 0; len <= plain.size(); ++len) {
      for (std::size_t at = 0; at <= len; ++at) {
        std::string line = plain.substr(0, at) + special + plain.substr(at, len - at);
        if (++k % 5 == 0) line = ".." + line;
        text += line + (k % 3 ? "\r\n" : "\n");
      }
    }
  }
  text += "..\r\n.\n=\n=\r\n=yend size=0\r\n";
  const std::string want = DecodeModel(text.substr(0, text.find("=yend")));
  for (KernelLevel level : KernelLevels()) {
    for (std::size_t buffer :
         {std::size_t{7}, std::size_t{64}, std::size_t{4096}, TextInput::kDefaultBufferSize}) {
      YencRun run = DecodeBody(text, buffer, level);
      ASSERT_TRUE(SameBytes(run.bytes, want))
          << "level " << static_cast<int>(level) << " buffer " << buffer;
      EXPECT_TRUE(run.body.endFound);
      EXPECT_EQ(run.end, text.size());
      EXPECT_EQ(run.body.crc, Crc32(0, want.data(), want.size()));
    }
  }
}

// The body lines as the format's rules give them: each byte plus 42, with
// "=" and 64 more for NUL, LF, CR and "=", for a TAB or space that starts or
// ends a line (the input's last byte ends one) and a "." that starts one;
// a line ends once it holds 128 characters or more.
std::string EncodeModel(const std::string& data) {
  std::string text;
  std::size_t column = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    auto c = static_cast<uint8_t>(data[i] + 42);
    const bool starts = column == 0;
    const bool ends = column + 1 >= kYencLineLength || i + 1 == data.size();
    const bool blank = c == ' ' || c == '\t';
    if (c == 0 || c == '\n' || c == '\r' || c == '=' || (blank && (starts || ends)) ||
        (c == '.' && starts)) {
      text += '=';
      c = static_cast<uint8_t>(c + 64);
      ++column;
    }
    text += static_cast<char>(c);
    if (++column >= kYencLineLength) {
      text += "\r\n";
      column = 0;
    }
  }
  return column ? text + "\r\n" : text;
}

// Every kernel writes the body of the rules: for every short length, and
// with a character that must be escaped (critical, or a blank or dot where
// a line starts or ends) at every column of a line, and across the
// encoder's blocks of input.
TEST(YencCodec, EveryKernelEncodesByTheRules) {
  // Whole blocks of characters that all need escapes: the most text a block
  // can make.
  std::vector<std::string> inputs = {Awkward(300000), std::string(300000, '\xD6')};
  const std::string random = RandomBytes(400, 5);
  for (std::size_t n = 0; n <= 300; ++n) inputs.push_back(random.substr(0, n));
  // 0xD6 + 42 is NUL, 0xE0 LF, 0xE3 CR, 0x13 "=", 0xF6 TAB, 0xDF ".".
  for (char c : {'\xD6', '\xE0', '\xE3', '\x13', '\xF6', '\xDF'}) {
    std::string data;
    for (std::size_t col = 0; col < 300; ++col) data += std::string(col % 131, 'A') + c;
    inputs.push_back(data);
    inputs.push_back(std::string(130, c));
  }
  for (const std::string& data : inputs) {
    const std::string want = EncodeModel(data);
    for (KernelLevel level : KernelLevels()) {
      const std::string text = Encode(data, "f.bin", level);
      const std::size_t body = text.find('\n') + 1;
      ASSERT_EQ(text.substr(body, text.rfind("=yend") - body), want)
          << data.size() << " bytes at level " << static_cast<int>(level);
    }
  }
}

// The encoder reads large blocks; its bar still takes every step for an
// input of a few of them.
TEST(YencCodec, EncoderBarStepsAsTheBytesGo) {
  Rig rig;
  BinaryInput in = MemoryBinary(RandomBytes(1000000, 8));
  MemoryOutput out;
  EncodeYenc(in, out, "f.bin", rig.host);
  const std::vector<int>& p = rig.ui.progress;
  ASSERT_GE(p.size(), 36u);
  EXPECT_EQ(p.back(), CodecHost::kRange);
  for (int i = 0; i <= CodecHost::kRange; ++i) EXPECT_EQ(p[static_cast<std::size_t>(i)], i);
}

TEST(YencCodec, NewBeginLineEndsTheBodyAndIsLeftUnread) {
  std::string next = "=ybegin line=128 size=1 name=b\r\n*\r\n=yend size=1\r\n";
  std::string text = "**\r\n" + next;
  YencRun run = DecodeBody(text);
  EXPECT_EQ(run.bytes, std::string(2, '\0'));
  EXPECT_FALSE(run.body.endFound);
  EXPECT_EQ(run.end, 4u);
}

TEST(YencCodec, PeerToolReadsOursAndWeReadThePeers) {
  if (!HaveTool("uuenview") || !HaveTool("uudeview")) GTEST_SKIP() << "uudeview not installed";
  ScratchDir dir;
  ASSERT_TRUE(dir.Ok());
  std::string data = Awkward(70000);
  WriteFile(dir / "ours.ync", Encode(data, "back.bin"));
  ASSERT_TRUE(RunIn(dir, "uudeview -i -o -q ours.ync"));
  EXPECT_TRUE(SameBytes(ReadFile(dir / "back.bin"), data));

  WriteFile(dir / "theirs.bin", data);
  ASSERT_TRUE(RunIn(dir, "uuenview -y theirs.bin > theirs.ync"));
  std::string text = ReadFile(dir / "theirs.ync");
  YencRun run = DecodeBody(text.substr(text.find('\n') + 1));
  EXPECT_TRUE(SameBytes(run.bytes, data));
  EXPECT_TRUE(run.body.endFound);
  EXPECT_EQ(run.body.crc, run.body.end.crc32);
}

}  // namespace
}  // namespace korv::test
