// SPDX-License-Identifier: MIT
#include "codecs/binhex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "std_codecs_support.h"
#include "support/kernel_levels.h"

namespace korv::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kIntro[] = "(This file must be converted with BinHex 4.0)";
constexpr char kDataCrcWarning[] = "Data CRC is invalid!\nFile might not have decoded correctly.";
constexpr char kResourceCrcWarning[] =
    "Resource CRC is invalid!\nThe resource fork, which is not saved, is damaged.";
constexpr char kHeaderQuestion[] = "Header CRC is invalid!\nWould you like to continue?";

Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
  return b;
}

std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The 6-bit layer written out independently of the encoder.
std::string SixBit(const Bytes& b) {
  std::string s;
  for (std::size_t i = 0; i < b.size(); i += 3) {
    unsigned v = unsigned{b[i]} << 16;
    if (i + 1 < b.size()) v |= unsigned{b[i + 1]} << 8;
    if (i + 2 < b.size()) v |= b[i + 2];
    const std::size_t chars = std::min<std::size_t>(4, b.size() - i + 1);
    for (std::size_t k = 0; k < chars; ++k) s += kBinHexAlphabet[(v >> (18 - 6 * k)) & 63];
  }
  return s;
}

// The compressed bytes back from the characters between the colons.
Bytes UnSixBit(const std::string& text) {
  const std::size_t from = text.find(':') + 1;
  const std::size_t to = text.find(':', from);
  Bytes out;
  unsigned acc = 0;
  int bits = 0;
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') continue;
    acc = (acc << 6) | static_cast<unsigned>(std::string_view(kBinHexAlphabet).find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

// A BinHex text around the given compressed bytes, wrapped at `width`.
std::string Section(const Bytes& compressed, std::size_t width = 64, bool closingColon = true) {
  std::string chars = ":" + SixBit(compressed) + (closingColon ? ":" : "");
  std::string text = std::string(kIntro) + "\r\n";
  for (std::size_t i = 0; i < chars.size(); i += width) text += chars.substr(i, width) + "\r\n";
  return text;
}

// An uncompressed header (bytes below 0x90 only in `name`) with its CRC.
Bytes Header(const std::string& name, uint32_t dataLength, uint32_t forkLength = 0) {
  Bytes h = {static_cast<uint8_t>(name.size())};
  h.insert(h.end(), name.begin(), name.end());
  for (char c : std::string("\0TEXTMACA\0\0", 11)) h.push_back(static_cast<uint8_t>(c));
  for (int s = 24; s >= 0; s -= 8) h.push_back(static_cast<uint8_t>(dataLength >> s));
  for (int s = 24; s >= 0; s -= 8) h.push_back(static_cast<uint8_t>(forkLength >> s));
  const uint16_t crc = BinHexCrc(0, h.data(), h.size());
  h.push_back(static_cast<uint8_t>(crc >> 8));
  h.push_back(static_cast<uint8_t>(crc));
  return h;
}

// Header("name"), the data fork and its CRC, with no 0x90 in the CRC (so
// that the stream needs no run-length layer to be read as it stands).
Bytes HeaderAndData(const std::string& name, const std::string& data) {
  Bytes stream = Header(name, static_cast<uint32_t>(data.size()));
  stream.insert(stream.end(), data.begin(), data.end());
  const uint16_t crc = BinHexCrc(0, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  EXPECT_NE(crc >> 8, 0x90);
  EXPECT_NE(crc & 0xFF, 0x90);
  stream.push_back(static_cast<uint8_t>(crc >> 8));
  stream.push_back(static_cast<uint8_t>(crc));
  return stream;
}

void Decode(TextInput& in, Output& out, const DecodeTable& t, CodecHost& h) {
  DecodeBinHex(in, out, t, h);
}

// The section after its first line, where the scanner leaves the input.
std::string Data(const std::string& section) { return section.substr(section.find('\n') + 1); }

Decoded DecodeSection(const std::string& section, Rig& rig,
                      std::size_t bufferSize = TextInput::kDefaultBufferSize) {
  return RunDecoder(Decode, Data(section), Tables().binhex, rig, bufferSize);
}
std::string DecodeSection(const std::string& section,
                          std::size_t bufferSize = TextInput::kDefaultBufferSize) {
  Rig rig;
  return DecodeSection(section, rig, bufferSize).bytes;
}

std::string Encode(const std::string& data, const std::string& name, Rig& rig) {
  BinaryInput in = MemoryBinary(data);
  MemoryOutput out;
  EncodeBinHex(in, out, name, rig.host);
  return out.bytes;
}

std::string Encode(const std::string& data, const std::string& name = "f.bin") {
  Rig rig;
  return Encode(data, name, rig);
}

// Data with runs of every kind: long runs, 0x90 singles, pairs and runs.
std::string MixedData(std::size_t n, uint32_t seed) {
  std::string s = RandomBytes(n, seed);
  for (std::size_t i = 0; i + 700 < n; i += 1500) {
    s.replace(i, 300, 300, '\0');
    s.replace(i + 310, 5, 5, '\x90');
    s[i + 320] = '\x90';
    s.replace(i + 330, 2, 2, '\x90');
    s.replace(i + 400, 256, 256, 'A');
  }
  return s;
}

// --- CRC and run-length layer ---

TEST(BinHexCrc, KnownValuesAndContinuation) {
  const std::string check = "123456789";
  const auto* p = reinterpret_cast<const uint8_t*>(check.data());
  EXPECT_EQ(BinHexCrc(0, p, 9), 0x31C3);
  EXPECT_EQ(BinHexCrc(0, p, 0), 0);
  EXPECT_EQ(BinHexCrc(0x1234, p, 0), 0x1234);
  EXPECT_EQ(BinHexCrc(BinHexCrc(0, p, 4), p + 4, 5), 0x31C3);
}

// The table-driven CRC against the bit formula, byte by byte, at every length
// around its eight-byte steps and from any starting value.
TEST(BinHexCrc, MatchesTheFormulaAtEveryLength) {
  const std::string data = RandomBytes(64, 7);
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  for (unsigned start : {0x0000u, 0x1234u, 0xFFFFu, 0x9090u}) {
    unsigned want = start;
    for (std::size_t n = 0; n <= data.size(); ++n) {
      ASSERT_EQ(BinHexCrc(static_cast<uint16_t>(start), p, n), want) << n;
      if (n == data.size()) break;
      unsigned x = ((want >> 8) ^ p[n]) & 0xFFu;
      x ^= x >> 4;
      want = ((want << 8) ^ (x << 12) ^ (x << 5) ^ x) & 0xFFFFu;
    }
  }
}

TEST(BinHexRle, CompressesRuns) {
  struct Case {
    Bytes in, out;
  } cases[] = {
      {B({0x41, 0x41}), B({0x41, 0x41})},
      {B({0x41, 0x41, 0x41}), B({0x41, 0x90, 0x03})},
      {B({0x90}), B({0x90, 0x00})},
      {B({0x90, 0x90}), B({0x90, 0x00, 0x90, 0x00})},
      {B({0x90, 0x90, 0x90}), B({0x90, 0x00, 0x90, 0x03})},
      {Bytes(300, 0x00), B({0x00, 0x90, 0xFF, 0x00, 0x90, 0x2D})},
      {Bytes(256, 0x41), B({0x41, 0x90, 0xFF, 0x41})},
      {B({}), B({})},
  };
  for (const auto& c : cases) {
    Bytes out(2 * c.in.size() + 1);
    out.resize(BinHexRleCompress(c.in.data(), c.in.size(), out.data()));
    EXPECT_EQ(out, c.out) << ::testing::PrintToString(c.in);
  }
}

// Expands a whole stream with the token reader.
Bytes Expand(const Bytes& s) {
  Bytes out;
  for (std::size_t p = 0; p < s.size();) {
    RleToken t;
    EXPECT_TRUE(NextRleToken(s.data(), s.size(), p, false, t));
    out.insert(out.end(), t.count ? t.count : 1, t.byte);
    p = t.next;
  }
  return out;
}

TEST(BinHexRle, TokenTable) {
  struct Case {
    Bytes at;
    int byte, count;
    std::size_t consumed;
  } cases[] = {
      {B({0x41, 0x42}), 0x41, 0, 1},
      {B({0x41, 0x90, 0x05}), 0x41, 5, 3},
      {B({0x41, 0x90, 0x00}), 0x41, 0, 1},
      {B({0x90, 0x05}), 0x90, 0, 1},
      {B({0x90, 0x00, 0x90, 0x05}), 0x90, 5, 4},
      {B({0x90, 0x00, 0x90, 0x00}), 0x90, 0, 2},
      {B({0x90, 0x00, 0x41}), 0x90, 0, 2},
  };
  for (const auto& c : cases) {
    RleToken t;
    ASSERT_TRUE(NextRleToken(c.at.data(), c.at.size(), 0, true, t));
    EXPECT_EQ(t.byte, c.byte);
    EXPECT_EQ(t.count, static_cast<uint32_t>(c.count));
    EXPECT_EQ(t.next, c.consumed) << ::testing::PrintToString(c.at);
  }
}

TEST(BinHexRle, ExpandsStreams) {
  EXPECT_EQ(Expand(B({0x41, 0x90, 0x00})), B({0x41, 0x90}));
  EXPECT_EQ(Expand(B({0x90, 0x00, 0x90, 0x05})), Bytes(5, 0x90));
  EXPECT_EQ(Expand(B({0x90, 0x05})), B({0x90, 0x05}));
  // A marker whose count the stream cut off is dropped.
  EXPECT_EQ(Expand(B({0x41, 0x90})), B({0x41}));
  EXPECT_EQ(Expand(B({0x90, 0x00, 0x90})), B({0x90}));
}

TEST(BinHexRle, WaitsForTheBytesThatDecideAToken) {
  // Each prefix is undecided while more bytes can come.
  for (const Bytes& s :
       {B({0x41}), B({0x41, 0x90}), B({0x90}), B({0x90, 0x00}), B({0x90, 0x00, 0x90})}) {
    RleToken t;
    EXPECT_FALSE(NextRleToken(s.data(), s.size(), 0, true, t)) << ::testing::PrintToString(s);
  }
}

TEST(BinHexRle, RoundTripsThroughTheTokenReader) {
  const std::string data = MixedData(5000, 3);
  const Bytes in(data.begin(), data.end());
  Bytes packed(2 * in.size());
  packed.resize(BinHexRleCompress(in.data(), in.size(), packed.data()));
  EXPECT_LT(packed.size(), in.size());
  EXPECT_EQ(Expand(packed), in);
}

// --- encoder ---

TEST(EncodeBinHex, EmptyFileGivesHeaderAndBothCrcs) {
  const std::string text = Encode("", "abc");
  Bytes header = {3, 'a', 'b', 'c', 0, 'B', 'i', 'n', ' ', 'B', 'R', 'Y', 'X'};
  header.resize(header.size() + 10, 0);
  const uint16_t crc = BinHexCrc(0, header.data(), header.size());
  ASSERT_NE(crc >> 8, 0x90);
  ASSERT_NE(crc >> 8, 0);
  ASSERT_NE(crc & 0xFF, 0x90);
  // The ten zero bytes are one run; the CRCs are never compressed; the
  // last group 00 00 00 is "!!!!" and the single 00 after it "!!".
  Bytes stream = {3, 'a', 'b', 'c', 0, 'B', 'i', 'n', ' ', 'B', 'R', 'Y', 'X', 0x00, 0x90, 0x0A};
  stream.push_back(static_cast<uint8_t>(crc >> 8));
  stream.push_back(static_cast<uint8_t>(crc));
  stream.insert(stream.end(), 4, 0);
  const std::string chars = SixBit(stream);
  ASSERT_EQ(chars.substr(chars.size() - 6), "!!!!!!");
  EXPECT_EQ(text, std::string(kIntro) + "\r\n:" + chars + ":\r\n\r\n");

  Rig rig;
  EXPECT_EQ(DecodeSection(text, rig).bytes, "");
  EXPECT_TRUE(rig.ui.messages.empty());
}

TEST(EncodeBinHex, LineLayoutForEveryTailLength) {
  bool sawFullLastLine = false;
  for (std::size_t n = 0; n < 200; ++n) {
    const std::vector<std::string> lines = Lines(Encode(RandomBytes(n, 7), "name"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], kIntro);
    EXPECT_EQ(lines[1][0], ':');
    const std::size_t last = lines.size() - 2;
    EXPECT_EQ(lines.back(), "");
    for (std::size_t i = 1; i < last; ++i) EXPECT_EQ(lines[i].size(), 64u) << n;
    EXPECT_EQ(lines[last].back(), ':');
    EXPECT_LE(lines[last].size(), 65u);
    EXPECT_EQ(lines[last].find(':', last == 1 ? 1 : 0), lines[last].size() - 1);
    if (lines[last].size() == 65) sawFullLastLine = true;
  }
  EXPECT_TRUE(sawFullLastLine);
}

TEST(EncodeBinHex, LongNameIsCutTo63AndSpansTwoLines) {
  std::string name;
  while (name.size() < 70) name += "abcdefghij";
  const std::string text = Encode("data", name);
  const Bytes stream = UnSixBit(text);
  ASSERT_GT(stream.size(), 64u);
  EXPECT_EQ(stream[0], 63);
  EXPECT_EQ(S(Bytes(stream.begin() + 1, stream.begin() + 64)), name.substr(0, 63));
  for (std::size_t size : kBufferSizes) EXPECT_EQ(DecodeSection(text, size), "data");

  // A two-byte character across the 63rd byte goes whole or not at all.
  const Bytes cut = UnSixBit(Encode("data", name.substr(0, 62) + "é.txt"));
  ASSERT_GT(cut.size(), 63u);
  EXPECT_EQ(cut[0], 62);
  EXPECT_EQ(S(Bytes(cut.begin() + 1, cut.begin() + 63)), name.substr(0, 62));
}

TEST(EncodeBinHex, RunsStopAtBlockBoundaries) {
  // With a one-letter name the first block holds 2,017 data bytes.
  const std::string data(2017 + 10, 'A');
  const Bytes stream = UnSixBit(Encode(data, "a"));
  Bytes runs;
  for (int k = 0; k < 7; ++k) runs.insert(runs.end(), {0x41, 0x90, 0xFF});
  runs.insert(runs.end(), {0x41, 0x90, 0xE8, 0x41, 0x90, 0x0A});
  EXPECT_NE(std::search(stream.begin(), stream.end(), runs.begin(), runs.end()), stream.end());
}

TEST(EncodeBinHex, SkipEndsTheSectionProperly) {
  {
    Rig rig;
    rig.run.RequestSkip();
    EXPECT_EQ(Encode("abc", "n", rig), std::string(kIntro) + "\r\n::\r\n\r\n");
  }
  Rig rig;
  rig.ui.skipAtPump = 3;
  const std::string text = Encode(RandomBytes(10000, 1), "n", rig);
  EXPECT_EQ(text.substr(text.size() - 5), ":\r\n\r\n");
  EXPECT_LT(text.size(), Encode(RandomBytes(10000, 1), "n").size());
  EXPECT_EQ(rig.ui.progress.back(), CodecHost::kRange);
}

TEST(EncodeBinHex, NoMemoryWritesNothing) {
  // Either of the two buffers refused (the second is the larger).
  for (bool second : {false, true}) {
    Rig rig;
    if (second)
      rig.alloc.refuseAbove = 5000;
    else
      rig.alloc.refuseFirst = 1;
    EXPECT_EQ(Encode("abc", "n", rig), "");
    EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{kNoMemory});
    EXPECT_EQ(rig.ui.messages[0].caption, "Error:");
    EXPECT_EQ(rig.ui.messages[0].icon, Icon::Error);
    EXPECT_TRUE(rig.ui.progress.empty());
  }
}

// --- decoder ---

TEST(DecodeBinHex, RoundTripsAtEverySize) {
  for (std::size_t n : {0, 1, 2, 3, 64, 2017, 2018, 2019, 4100, 70000}) {
    const std::string data = MixedData(n, static_cast<uint32_t>(n));
    Rig rig;
    EXPECT_EQ(DecodeSection(Encode(data), rig).bytes, data) << n;
    EXPECT_TRUE(rig.ui.messages.empty()) << n;
    EXPECT_EQ(rig.ui.progress.back(), CodecHost::kRange);
  }
}

TEST(DecodeBinHex, IndependentOfLineWidthAndBufferSize) {
  const std::string data = MixedData(4000, 11);
  const std::string text = Encode(data);
  const Bytes stream = UnSixBit(text);
  // Every width puts tokens and groups across line breaks somewhere else.
  for (std::size_t width : {1, 2, 3, 5, 7, 63, 64, 65, 1023, 1024, 1025, 6000}) {
    EXPECT_EQ(DecodeSection(Section(stream, width)), data) << width;
  }
  for (std::size_t size : kBufferSizes) EXPECT_EQ(DecodeSection(text, size), data) << size;
}

TEST(DecodeBinHex, StopsReadingOnceItHasTheDataCrc) {
  // Header (23 bytes), data (22) and data CRC make the 47 bytes of the first
  // data line; a resource fork follows on the next lines.
  const std::string data = "abcdefghijklmnopqrstuv";
  Bytes stream = HeaderAndData("r", data);
  ASSERT_EQ(stream.size(), 47u);
  const std::string fork = RandomBytes(300, 2);
  for (char c : fork) stream.push_back(static_cast<uint8_t>(c == '\x90' ? 1 : c));
  const std::string text = Section(stream);
  for (std::size_t size : kBufferSizes) {
    Rig rig;
    const Decoded d = DecodeSection(text, rig, size);
    EXPECT_EQ(d.bytes, data);
    EXPECT_TRUE(rig.ui.messages.empty());
    EXPECT_EQ(d.end, Data(text).find("\r\n") + 2) << size;
  }
}

// The resource fork is not saved, but read through and checked; the data
// fork fitted its own CRC, so it is whole either way.
TEST(DecodeBinHex, ResourceForkIsReadThroughAndItsCrcChecked) {
  const std::string data = "abcdefghijklmnopqrstuv";
  std::string fork = RandomBytes(300, 7);
  std::replace(fork.begin(), fork.end(), '\x90', '\x01');
  Bytes stream =
      Header("r", static_cast<uint32_t>(data.size()), static_cast<uint32_t>(fork.size()));
  const Bytes dataPart = HeaderAndData("r", data);
  stream.insert(stream.end(), dataPart.end() - static_cast<long>(data.size()) - 2, dataPart.end());
  stream.insert(stream.end(), fork.begin(), fork.end());
  const uint16_t crc = BinHexCrc(0, reinterpret_cast<const uint8_t*>(fork.data()), fork.size());
  for (uint8_t b : {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)}) {
    stream.push_back(b);
    if (b == 0x90) stream.push_back(0);
  }
  Bytes wrong = stream;
  wrong[wrong.size() - 40] ^= 0x01;
  const Bytes cut(stream.begin(), stream.end() - 60);
  struct Row {
    const char* what;
    std::string text;
    bool fits;
  };
  const Row rows[] = {
      {"fits", Section(stream), true},
      {"a byte of the fork changed", Section(wrong), false},
      {"the text ends inside the fork", Section(cut, 64, false), false},
  };
  for (const Row& row : rows) {
    for (std::size_t size : kBufferSizes) {
      Rig rig;
      const Decoded d = DecodeSection(row.text, rig, size);
      EXPECT_EQ(d.bytes, data) << row.what;
      EXPECT_EQ(rig.ui.MessageTexts(), row.fits ? std::vector<std::string>{}
                                                : std::vector<std::string>{kResourceCrcWarning})
          << row.what << " " << size;
      // Read through to the closing colon.
      if (row.fits) {
        EXPECT_EQ(d.end, Data(row.text).size()) << size;
      }
    }
  }
}

TEST(DecodeBinHex, RunsGoOnAcrossFieldBoundaries) {
  // The header CRC's last byte starts a run that goes on into the data fork.
  const Bytes header = Header("z", 3);
  const uint8_t last = header.back();
  ASSERT_NE(last, 0x90);
  const std::string data(3, static_cast<char>(last));
  const uint16_t crc = BinHexCrc(0, reinterpret_cast<const uint8_t*>(data.data()), 3);
  Bytes packed(header.begin(), header.end() - 1);
  packed.insert(packed.end(), {last, 0x90, 0x04, static_cast<uint8_t>(crc >> 8),
                               static_cast<uint8_t>(crc), 0, 0});
  // A run of zeros from the data fork (00 00) into its CRC (00 00).
  Bytes zeros = Header("z", 2);
  zeros.insert(zeros.end(), {0x00, 0x90, 0x04, 0x00, 0x00});
  struct Case {
    Bytes stream;
    std::string bytes;
  } cases[] = {{packed, data}, {zeros, std::string(2, '\0')}};
  for (const auto& c : cases) {
    Rig rig;
    EXPECT_EQ(DecodeSection(Section(c.stream), rig).bytes, c.bytes);
    EXPECT_TRUE(rig.ui.messages.empty());
  }
}

TEST(DecodeBinHex, BadHeaderCrcAsks) {
  std::string text = Encode("payload", "abc");
  // The fourth character after the colon holds only bits of the name's "b".
  const std::size_t at = text.find(':') + 4;
  text[at] = text[at] == '!' ? '"' : '!';
  struct Case {
    Answer answer;
    std::string bytes;
    bool filled;
  } cases[] = {{Answer::No, "", false}, {Answer::Yes, "payload", true}};
  for (const auto& c : cases) {
    Rig rig;
    rig.ui.answers.push_back(c.answer);
    EXPECT_EQ(DecodeSection(text, rig).bytes, c.bytes);
    ASSERT_EQ(rig.ui.messages.size(), 1u);
    EXPECT_EQ(rig.ui.messages[0].text, kHeaderQuestion);
    EXPECT_EQ(rig.ui.messages[0].caption, "Header Error:");
    EXPECT_EQ(rig.ui.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(!rig.ui.progress.empty() && rig.ui.progress.back() == CodecHost::kRange, c.filled);
  }
}

TEST(DecodeBinHex, TextEndingInsideTheHeaderAsks) {
  const Bytes header = Header("name", 10);
  Rig rig;
  rig.ui.answers.push_back(Answer::No);
  DecodeSection(Section(Bytes(header.begin(), header.begin() + 12)), rig);
  EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{kHeaderQuestion});
}

TEST(DecodeBinHex, TruncatedDataForkKeepsBytesAndWarns) {
  const std::string data = RandomBytes(3000, 5);
  const std::string full = Encode(data);
  // Cut the text after about half of its lines (no closing colon).
  const std::string cut = full.substr(0, full.find("\r\n", full.size() / 2) + 2);
  Rig rig;
  const std::string got = DecodeSection(cut, rig).bytes;
  EXPECT_GT(got.size(), 1000u);
  EXPECT_EQ(got, data.substr(0, got.size()));
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, kDataCrcWarning);
  EXPECT_EQ(rig.ui.messages[0].caption, "Error:");
  EXPECT_EQ(rig.ui.messages[0].icon, Icon::Warning);

  // Also when the bytes that did arrive have a CRC of 0 (here: none did):
  // a missing stored CRC is never taken as a match.
  Rig none;
  EXPECT_EQ(DecodeSection(Section(Header("f", 500)), none).bytes, "");
  EXPECT_EQ(none.ui.MessageTexts(), std::vector<std::string>{kDataCrcWarning});
}

TEST(DecodeBinHex, HugeAnnouncedLengthJustRunsOut) {
  Bytes stream = Header("big", 0xFFFFFFFFu);
  stream.insert(stream.end(), {'a', 'b', 'c'});
  Rig rig;
  EXPECT_EQ(DecodeSection(Section(stream), rig).bytes, "abc");
  EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{kDataCrcWarning});
}

TEST(DecodeBinHex, MarkerAtTheVeryEnd) {
  Bytes stream = Header("m", 5);
  stream.insert(stream.end(), {0x41, 0x42, 0x90});
  for (bool colon : {true, false}) {
    Rig rig;
    EXPECT_EQ(DecodeSection(Section(stream, 64, colon), rig).bytes, "AB");
    EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{kDataCrcWarning});
  }
}

TEST(DecodeBinHex, EmptyLineEndsTheText) {
  const std::string text = Encode(RandomBytes(500, 9));
  const std::size_t second = text.find("\r\n", text.find(':')) + 2;
  std::string broken = text;
  broken.insert(second, "\r\n");
  Rig rig;
  const std::string got = DecodeSection(broken, rig).bytes;
  EXPECT_LT(got.size(), 100u);
  EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{kDataCrcWarning});
}

TEST(DecodeBinHex, SkipKeepsTheBytesDecoded) {
  const std::string data = RandomBytes(20000, 4);
  Rig rig;
  rig.ui.skipAtPump = 40;
  const std::string got = DecodeSection(Encode(data), rig).bytes;
  EXPECT_GT(got.size(), 1000u);
  EXPECT_LT(got.size(), data.size());
  EXPECT_EQ(got, data.substr(0, got.size()));
  EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{kDataCrcWarning});
}

// Every kernel level this CPU runs, each with each CRC, and both output
// steps.
std::vector<BinHexTuning> Tunings() {
  std::vector<BinHexTuning> all;
  for (KernelLevel level : KernelLevels())
    for (CrcLevel crc : {CrcLevel::Table, CrcLevel::Clmul, CrcLevel::Vpclmul})
      all.push_back({level, crc});
  // The large output step also for short texts.
  all.push_back({BestKernelLevel(), BestCrcLevel(), 0});
  return all;
}

// What the user meets: the bytes, the messages, the bar and where the input
// was left.
struct Outcome {
  std::string bytes;
  std::vector<std::string> messages;
  std::vector<int> progress;
  uint64_t end = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome DecodeWith(const std::string& text, const BinHexTuning& tuning, std::size_t bufferSize) {
  Rig rig;
  TextInput in(bufferSize);
  in.Attach(std::make_unique<MemorySource>(text));
  MemoryOutput out;
  DecodeBinHex(in, out, Tables().binhex, rig.host, tuning);
  return {out.bytes, rig.ui.MessageTexts(), rig.ui.progress, in.Tell()};
}

// A compressed stream of random tokens of every kind the token reader
// knows, also those no encoder writes (0x90 n, runs of 1 or 2), thick around
// every 4096th byte, so around the 16384-byte steps of the output and the
// 12288 bytes of gathered lines too. It starts with a plain byte, so it
// reads the same behind any header.
Bytes TokenSoup(uint32_t seed, std::size_t size) {
  const std::string noise = RandomBytes(size * 2, seed);
  Bytes stream = {0x41};
  std::size_t r = 0;
  auto next = [&] { return static_cast<uint8_t>(noise[r++ % noise.size()]); };
  while (stream.size() < size) {
    const std::size_t at = stream.size() % 4096;
    const bool edge = at < 40 || at > 4056;
    const uint8_t kind = edge ? next() % 8 : (next() < 16 ? next() % 8 : 0);
    uint8_t b = next();
    if (b == 0x90) b = 0x91;
    const uint8_t count = static_cast<uint8_t>(1 + next() % 6);
    switch (kind) {
      case 1:  // a run
        stream.insert(stream.end(), {b, 0x90, count});
        break;
      case 2:  // a literal marker, as encoders write it
        stream.insert(stream.end(), {0x90, 0x00});
        break;
      case 3:  // a marker and a byte: a run of what came before, or a literal
        stream.insert(stream.end(), {0x90, b});
        break;
      case 4:  // a run of markers
        stream.insert(stream.end(), {0x90, 0x00, 0x90, count});
        break;
      case 5:  // two literal markers
        stream.insert(stream.end(), {0x90, 0x00, 0x90, 0x00});
        break;
      case 6:  // a byte, then a literal marker
        stream.insert(stream.end(), {b, 0x90, 0x00});
        break;
      case 7:  // a long run
        stream.insert(stream.end(), {b, 0x90, 0xFF});
        break;
      default:
        stream.push_back(b);
    }
  }
  return stream;
}

// The characters wrapped in lines whose lengths go round `widths`, each
// ended by CR LF or, with `lf`, by LF.
std::string Wrapped(const Bytes& stream, const std::vector<std::size_t>& widths, bool lf) {
  const std::string chars = ":" + SixBit(stream) + ":";
  std::string text;
  std::size_t w = 0;
  for (std::size_t i = 0; i < chars.size(); w = (w + 1) % widths.size()) {
    text += chars.substr(i, widths[w]) + (lf ? "\n" : "\r\n");
    i += widths[w];
  }
  return text;
}

// Texts that put tokens, groups and line ends across every edge the decoder
// works in: the same outcome at every kernel level and CRC, in small and
// large buffers, and the bytes the tokens stand for.
TEST(DecodeBinHex, EveryLevelGivesTheSameOutcome) {
  const std::vector<std::vector<std::size_t>> layouts = {
      {64}, {63}, {65}, {1024}, {1025}, {7}, {64, 64, 64, 13, 64, 1, 64, 64}, {200, 3000}};
  for (uint32_t seed : {1u, 2u}) {
    const Bytes soup = TokenSoup(seed, 30000 + seed * 777);
    const std::string data = S(Expand(soup));
    Bytes stream = Header("soup", static_cast<uint32_t>(data.size()));
    stream.insert(stream.end(), soup.begin(), soup.end());
    const uint16_t crc = BinHexCrc(0, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    for (uint8_t b : {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)}) {
      stream.push_back(b);
      if (b == 0x90) stream.push_back(0);
    }
    stream.insert(stream.end(), {0, 0});
    for (const auto& widths : layouts) {
      for (bool lf : {false, true}) {
        const std::string text = Wrapped(stream, widths, lf);
        // Cut short too: the warning, and the bytes up to the cut.
        for (const std::string& t : {text, text.substr(0, text.size() * 2 / 3)}) {
          for (std::size_t bufferSize : {std::size_t{64}, TextInput::kDefaultBufferSize}) {
            const Outcome first = DecodeWith(t, Tunings()[0], bufferSize);
            if (t.size() == text.size()) {
              ASSERT_EQ(first.bytes, data) << widths[0] << " seed " << seed;
              EXPECT_TRUE(first.messages.empty());
            } else {
              EXPECT_EQ(first.messages, std::vector<std::string>{kDataCrcWarning});
            }
            for (const BinHexTuning& tuning : Tunings())
              ASSERT_EQ(DecodeWith(t, tuning, bufferSize), first)
                  << "level " << static_cast<int>(tuning.level) << " crc "
                  << static_cast<int>(tuning.crc) << " width " << widths[0] << " lf " << lf;
          }
        }
      }
    }
  }
}

// Also after a long data fork taken in one step: bytes handed out earlier
// in the step are not still counted as needed.
TEST(DecodeBinHex, StopsAtTheDataCrcAfterALongFork) {
  std::string data = RandomBytes(60000, 12);
  for (char& c : data)
    if (c == '\x90') c = 'x';  // nothing for the run-length layer
  Bytes stream = HeaderAndData("long", data);
  const std::size_t crcAt = stream.size() - 1;  // its last byte
  const std::string fork = RandomBytes(6000, 13);
  for (char c : fork) stream.push_back(static_cast<uint8_t>(c == '\x90' ? 1 : c));
  const std::string text = Data(Section(stream));
  // Byte 3g + k is complete with character 4g + k + 1, after the colon.
  const std::size_t at = 1 + crcAt / 3 * 4 + crcAt % 3 + 1;
  const std::size_t line = at / 64;
  const uint64_t end = (line + 1) * 66;
  for (uint64_t largeFrom : {uint64_t{0}, BinHexTuning{}.largeFrom}) {
    const Outcome o = DecodeWith(text, {BestKernelLevel(), BestCrcLevel(), largeFrom},
                                 TextInput::kDefaultBufferSize);
    EXPECT_EQ(o.bytes, data);
    EXPECT_TRUE(o.messages.empty());
    EXPECT_EQ(o.end, end) << largeFrom;
  }
}

// A source that claims more than BinHex's 32-bit length can say.
class HugeSource : public ByteSource {
 public:
  long ReadAt(uint64_t, char* dst, std::size_t n) override {
    std::memset(dst, 0, n);
    return static_cast<long>(n);
  }
  uint64_t Size() const override { return 0x100000000ull; }
};

TEST(EncodeBinHex, RefusesFilesBeyondFourGigabytes) {
  BinaryInput in;
  in.Attach(std::make_unique<HugeSource>());
  MemoryOutput out;
  Rig rig;
  EncodeBinHex(in, out, "big", rig.host);
  EXPECT_EQ(out.bytes, "");
  EXPECT_EQ(rig.ui.MessageTexts(),
            std::vector<std::string>{"File is too large for BinHex 4.0 (4 GB at most)!"});
}

TEST(DecodeBinHex, NoMemory) {
  const std::string data = RandomBytes(5000, 8);
  const std::string text = Encode(data);
  {
    Rig rig;
    rig.alloc.refuseAbove = 0;
    EXPECT_EQ(DecodeSection(text, rig).bytes, "");
    EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{kNoMemory});
    EXPECT_TRUE(rig.ui.progress.empty());
  }
  // A smaller buffer is taken instead, down to 800 bytes; a long text
  // first asks for the large one that writes go straight out of.
  const std::string big = RandomBytes(900000, 9);
  for (const auto& [bytes, first] :
       {std::pair{data, std::size_t{16384}}, std::pair{big, std::size_t{262144}}}) {
    Rig rig;
    rig.alloc.refuseAbove = 1100;
    EXPECT_EQ(DecodeSection(Encode(bytes), rig).bytes, bytes);
    ASSERT_FALSE(rig.alloc.requests.empty());
    EXPECT_EQ(rig.alloc.requests.front(), first);
    EXPECT_EQ(rig.alloc.requests.back(), 1024u);
    EXPECT_TRUE(rig.ui.messages.empty());
  }
}

// --- peer tools ---

const std::vector<std::pair<std::string, std::string>>& InteropFiles() {
  static const std::vector<std::pair<std::string, std::string>> files = {
      {"empty.bin", ""},
      {"text.txt", "A short text file.\n"},
      {"mixed.bin", MixedData(30000, 21)},
  };
  return files;
}

constexpr char kPerlEncode[] = R"(use Convert::BinHex;
my $h = Convert::BinHex->new;
$h->filename($ARGV[0]); $h->type("TEXT"); $h->creator("ttxt"); $h->flags(0);
$h->data(Path => $ARGV[0]); $h->resource(Data => "");
$h->encode(\*STDOUT);
)";

constexpr char kPerlDecode[] = R"(use Convert::BinHex;
open my $in, '<', $ARGV[0] or die;
my $h = Convert::BinHex->open(FH => $in) or die;
$h->read_header;
open my $out, '>', $ARGV[1] or die; binmode $out;
print $out join('', $h->read_data);
close $out or die;
)";

bool HavePerlBinHex() { return std::system("perl -MConvert::BinHex -e 1 >/dev/null 2>&1") == 0; }

// Each file is encoded by `command` (followed by the file's name) and decoded by us.
void ExpectWeDecodePeerOutput(const std::string& script, const std::string& command) {
  ScratchDir dir;
  ASSERT_TRUE(dir.Ok());
  if (!script.empty()) WriteFile(dir / "peer.pl", script);
  for (const auto& [name, data] : InteropFiles()) {
    WriteFile(dir / name, data);
    ASSERT_TRUE(RunIn(dir, command + " " + name + " > " + name + ".hqx")) << name;
    std::string text = ReadFile(dir / (name + ".hqx"));
    // Start at the first data line, as the scanner leaves the input.
    text = text.substr(text.find("\n:") + 1);
    Rig rig;
    EXPECT_EQ(RunDecoder(Decode, text, Tables().binhex, rig).bytes, data) << name;
    EXPECT_TRUE(rig.ui.messages.empty()) << name;
  }
}

TEST(BinHexInterop, DecodesMacutilsOutput) {
  if (!HaveTool("binhex")) GTEST_SKIP() << "macutils binhex not installed";
  ExpectWeDecodePeerOutput("", "binhex -d");
}

TEST(BinHexInterop, DecodesConvertBinHexOutput) {
  if (!HavePerlBinHex()) GTEST_SKIP() << "Convert::BinHex not installed";
  ExpectWeDecodePeerOutput(kPerlEncode, "perl peer.pl");
}

TEST(BinHexInterop, PeersDecodeOurOutput) {
  const bool hexbin = HaveTool("hexbin");
  const bool perl = HavePerlBinHex();
  if (!hexbin && !perl) GTEST_SKIP() << "neither hexbin nor Convert::BinHex installed";
  ScratchDir dir;
  ASSERT_TRUE(dir.Ok());
  WriteFile(dir / "dec.pl", kPerlDecode);
  for (const auto& [name, data] : InteropFiles()) {
    const std::string hqx = name + ".hqx";
    WriteFile(dir / hqx, Encode(data, name));
    if (hexbin) {
      ASSERT_TRUE(RunIn(dir, "hexbin -d " + hqx)) << name;
      EXPECT_EQ(ReadFile(dir / (name + ".data")), data) << name;
    }
    if (perl) {
      ASSERT_TRUE(RunIn(dir, "perl dec.pl " + hqx + " " + name + ".perl")) << name;
      EXPECT_EQ(ReadFile(dir / (name + ".perl")), data) << name;
    }
  }
}

}  // namespace
}  // namespace korv::test
