// SPDX-License-Identifier: MIT
#include "codecs/fast_decoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "codecs/base64.h"
#include "codecs/fast_tuning.h"
#include "codecs/uuxx.h"
#include "std_codecs_support.h"
#include "support/kernel_levels.h"

namespace korv {
namespace {

using namespace korv::test;

enum class Kind { Base64, Uu, Xx };

const DecodeTable& TableOf(Kind kind) {
  switch (kind) {
    case Kind::Base64:
      return Tables().base64;
    case Kind::Uu:
      return Tables().uu;
    case Kind::Xx:
      return Tables().xx;
  }
  return Tables().base64;
}

// The input is brought to `start` as the scanner brings it, by reading the
// lines before it, so that the reader's buffer may hold what follows.
Decoded RunFrom(const std::string& text, uint64_t start,
                const std::function<void(TextInput&, MemoryOutput&)>& decode,
                std::size_t bufferSize = TextInput::kDefaultBufferSize) {
  TextInput in(bufferSize);
  in.Attach(std::make_unique<MemorySource>(text));
  std::string line;
  while (in.Tell() < start && in.ReadLine(line)) {
  }
  in.Seek(start);
  MemoryOutput out;
  decode(in, out);
  return {out.bytes, in.Tell()};
}

Decoded Standard(Kind kind, const std::string& text, uint64_t start = 0) {
  Rig rig;
  return RunFrom(text, start, [&](TextInput& in, MemoryOutput& out) {
    (kind == Kind::Base64 ? DecodeBase64 : DecodeUuXx)(in, out, TableOf(kind), rig.host);
  });
}

Decoded Fast(Kind kind, const std::string& text, Rig& rig, const FastTuning& tuning = {},
             uint64_t start = 0, std::size_t bufferSize = TextInput::kDefaultBufferSize) {
  return RunFrom(
      text, start,
      [&](TextInput& in, MemoryOutput& out) {
        if (kind == Kind::Base64)
          DecodeBase64Fast(in, out, TableOf(kind), rig.host, tuning);
        else
          DecodeUuXxFast(in, out, TableOf(kind), rig.host, tuning);
      },
      bufferSize);
}

Decoded Fast(Kind kind, const std::string& text, const FastTuning& tuning = {}, uint64_t start = 0,
             std::size_t bufferSize = TextInput::kDefaultBufferSize) {
  Rig rig;
  return Fast(kind, text, rig, tuning, start, bufferSize);
}

struct Setup {
  FastTuning tuning;
  std::size_t textBuffer;
};

// Every kernel this CPU runs, each with the default chunk and with small
// chunks whose edges fall all over the lines, over readers of several buffer
// sizes.
std::vector<Setup> Setups() {
  std::vector<Setup> all;
  const std::size_t chunks[] = {FastTuning::kDefaultChunk, 517, 1543};
  const std::size_t buffers[] = {TextInput::kDefaultBufferSize, 7, 4096};
  for (KernelLevel level : KernelLevels()) {
    for (std::size_t i = 0; i < 3; ++i)
      all.push_back({{chunks[i], level}, buffers[(i + static_cast<std::size_t>(level)) % 3]});
  }
  return all;
}

std::string SetupName(const Setup& s) {
  return std::string(KernelLevelName(s.tuning.level)) + " kernel, chunk " +
         std::to_string(s.tuning.chunkSize) + ", text buffer " + std::to_string(s.textBuffer);
}

// --- the text of sections, as encoders and mailers write them ---

std::string FlatBase64(const std::string& bytes) {
  std::string s((bytes.size() + 2) / 3 * 4, '\0');
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  char* o = EncodeGroups(kBase64Alphabet, p, bytes.size() / 3, s.data());
  if (std::size_t r = bytes.size() % 3; r != 0) {
    o = EncodeShortGroup(kBase64Alphabet, p + bytes.size() / 3 * 3, r, o);
    *o++ = '=';
    if (r == 1) *o = '=';
  }
  return s;
}

// The bytes as Base64 lines of 76 characters (57 bytes), CR LF; the last one
// may be shorter.
std::string FullBase64Lines(const std::string& bytes) {
  std::string text;
  const std::string flat = FlatBase64(bytes);
  for (std::size_t at = 0; at < flat.size(); at += 76) text += flat.substr(at, 76) + "\r\n";
  return text;
}

// A UU or XX data line of the bytes; `wholeGroups` pads the last group to four
// characters as most encoders do, otherwise it has two or three.
std::string UuLine(const char* alphabet, const std::string& bytes, bool wholeGroups) {
  std::string line(1, alphabet[bytes.size() & 63]);
  line.resize(1 + (bytes.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  char* o = EncodeGroups(alphabet, p, bytes.size() / 3, line.data() + 1);
  if (std::size_t r = bytes.size() % 3; r != 0) {
    o = EncodeShortGroup(alphabet, p + bytes.size() / 3 * 3, r, o);
    if (wholeGroups)
      while (o < line.data() + line.size()) *o++ = alphabet[0];
    else
      line.resize(static_cast<std::size_t>(o - line.data()));
  }
  return line;
}

class Maker {
 public:
  explicit Maker(uint32_t seed) : gen_(seed) {}
  std::size_t Pick(std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(gen_);
  }
  bool Chance(int percent) { return Pick(0, 99) < static_cast<std::size_t>(percent); }
  std::string Bytes(std::size_t n) { return RandomBytes(n, static_cast<uint32_t>(gen_())); }

  // Payload sizes: small ones, whole-line counts around 150 lines (where a
  // reader taking 150 lines at a time turns over), and larger ones.
  std::size_t PayloadSize(std::size_t perLine) {
    std::size_t kind = Pick(0, 9);
    if (kind < 4) return Pick(0, 200);
    if (kind < 7) {
      static constexpr std::size_t kLines[] = {1, 2, 149, 150, 151, 300};
      std::size_t n = kLines[Pick(0, 5)] * perLine + Pick(0, 4);
      return n >= 2 ? n - 2 : n;
    }
    return kind < 9 ? Pick(0, 20000) : Pick(20000, 60000);
  }

  // Line ends: all CR LF, all LF, or mixed line by line.
  void ChooseLineEnds() { endStyle_ = static_cast<int>(Pick(0, 2)); }
  std::string End() {
    int style = endStyle_ == 2 ? static_cast<int>(Pick(0, 1)) : endStyle_;
    return style == 0 ? "\r\n" : "\n";
  }

  // Now and then a few characters of the text replaced by anything at all.
  void Corrupt(std::string& text, std::size_t from) {
    if (text.size() <= from || !Chance(12)) return;
    static constexpr char kNasty[] = "\n\r=-~`+ \t\x80\xff";
    for (std::size_t k = Pick(1, 4); k > 0; --k) {
      char c = Chance(50) ? kNasty[Pick(0, sizeof kNasty - 2)] : static_cast<char>(Pick(0, 255));
      text[Pick(from, text.size() - 1)] = c;
    }
  }

 private:
  std::mt19937 gen_;
  int endStyle_ = 0;
};

struct Sample {
  std::string text;
  uint64_t start = 0;  // the first data line
};

Sample Base64Sample(Maker& m) {
  Sample s;
  if (m.Chance(30)) s.text = "Content-Type: application/octet-stream; name=\"a.bin\"\r\n\r\n";
  s.start = s.text.size();
  m.ChooseLineEnds();

  std::string flat = FlatBase64(m.Bytes(m.PayloadSize(57)));
  if (m.Chance(10)) flat += FlatBase64(m.Bytes(m.Pick(1, 5)));  // "=" before the last line
  // Mostly 76 characters a line; else 64, any whole groups up to 260 (some
  // over 256), any length at all, or a new length every line (0).
  std::size_t length = 76;
  const std::size_t style = m.Pick(0, 9);
  if (style == 5) length = 64;
  if (style == 6) length = m.Pick(1, 65) * 4;
  if (style == 7) length = m.Pick(1, 300);
  if (style == 8) length = 0;
  const bool oddLines = m.Chance(20);
  // White space as mailers leave it: blanks or tabs at line ends, a doubled
  // CR, a blank inside a line, now and then a line of white space only.
  const bool blanks = m.Chance(15);
  for (std::size_t at = 0; at < flat.size();) {
    std::size_t n = length != 0 ? length : m.Pick(1, 90);
    if (oddLines && m.Chance(3)) n = std::max<std::size_t>(1, n + m.Pick(0, 6) - 3);
    if (m.Chance(1)) n = m.Pick(250, 400);  // a line too long to read at once
    std::string line = flat.substr(at, n);
    if (blanks && m.Chance(40)) {
      static constexpr const char* kWhite[] = {" ", "\t", "  \t", "\r"};
      const char* w = kWhite[m.Pick(0, 3)];
      if (m.Chance(30) && !line.empty())
        line.insert(m.Pick(0, line.size() - 1), w);
      else
        line += w;
      if (m.Chance(2)) line += m.End() + (m.Chance(50) ? " \t" : "");  // white or empty
    }
    s.text += line + m.End();
    at += n;
  }
  m.Corrupt(s.text, s.start);

  switch (m.Pick(0, 6)) {
    case 0:
    case 1:
      s.text += m.End();  // the blank line
      break;
    case 2:
      s.text += "--=_boundary" + m.End();  // a boundary right after the data
      break;
    case 3:
      s.text += "--=_boundary--" + m.End();
      break;
    case 4:
      s.text += "Content-Type: text/plain" + m.End();  // no blank line
      break;
    case 5:
      if (!s.text.empty() && s.text.back() == '\n') s.text.pop_back();  // no last line end
      if (!s.text.empty() && s.text.back() == '\r') s.text.pop_back();
      return s;
    default:
      return s;  // the end of the input
  }
  s.text += "After the body." + m.End();
  if (m.Chance(40)) s.text += FullBase64Lines(m.Bytes(m.Pick(0, 3000))) + "\r\n";
  return s;
}

Sample UuXxSample(Maker& m, Kind kind) {
  Sample s;
  if (m.Chance(30)) s.text = "begin 644 a.bin\r\n";
  s.start = s.text.size();
  m.ChooseLineEnds();

  std::string alphabet = kind == Kind::Xx ? kXxAlphabet : kUuEncodeAlphabet;
  if (kind == Kind::Uu && m.Chance(30)) alphabet[0] = ' ';  // older encoders
  const bool wholeGroups = m.Chance(60);
  std::size_t perLine = m.Chance(80) ? 45 : m.Pick(1, 63);
  const bool varying = m.Chance(10);
  const bool oddLines = m.Chance(20);
  const std::string bytes = m.Bytes(m.PayloadSize(perLine));
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t k = std::min(varying ? m.Pick(1, 63) : perLine, bytes.size() - at);
    std::string line = UuLine(alphabet.c_str(), bytes.substr(at, k), wholeGroups);
    if (oddLines && m.Chance(3))
      line.resize(std::max<std::size_t>(1, line.size() + m.Pick(0, 6) - 3), 'M');
    if (m.Chance(1)) line += std::string(m.Pick(1, 300), 'M');  // extra characters, some long
    s.text += line + m.End();
    at += k;
  }
  m.Corrupt(s.text, s.start);

  switch (m.Pick(0, 9)) {
    case 0:
    case 1:
    case 2:
    case 3:
      s.text += std::string(1, alphabet[0]) + m.End() + "end" + m.End();
      break;
    case 4:
      s.text += std::string(m.Chance(50) ? "~" : "+") + m.End() + "end" + m.End();
      break;
    case 5:
      s.text += " " + m.End() + "end" + m.End();  // a line of one space, then "end"
      break;
    case 6:
      s.text += (m.Chance(50) ? "END" : "end ") + m.End();
      break;
    case 7:
      s.text += m.End();  // a blank line
      break;
    case 8:
      if (!s.text.empty() && s.text.back() == '\n') s.text.pop_back();
      return s;
    default:
      return s;
  }
  s.text += "After the section." + m.End();
  if (m.Chance(30))
    s.text += "begin 644 b.bin\r\n" + UuLine(alphabet.c_str(), "Cat", true) + "\r\n";
  return s;
}

// --- the fast decoders give what the line decoders give ---

void ExpectSameAsLineDecoder(Kind kind, const Sample& s, const std::string& what) {
  const Decoded want = Standard(kind, s.text, s.start);
  for (const Setup& setup : Setups()) {
    SCOPED_TRACE(what + ", " + SetupName(setup));
    Decoded got = Fast(kind, s.text, setup.tuning, s.start, setup.textBuffer);
    EXPECT_TRUE(SameBytes(got.bytes, want.bytes));
    EXPECT_EQ(got.end, want.end);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(FastDecoders, Base64GivesTheLineDecodersBytesAndPosition) {
  for (uint32_t seed = 1; seed <= 400 && !HasFailure(); ++seed) {
    Maker m(seed);
    ExpectSameAsLineDecoder(Kind::Base64, Base64Sample(m), "seed " + std::to_string(seed));
  }
}

TEST(FastDecoders, UuAndXxGiveTheLineDecodersBytesAndPosition) {
  for (uint32_t seed = 1; seed <= 400 && !HasFailure(); ++seed) {
    Maker m(seed);
    Kind kind = seed % 3 == 0 ? Kind::Xx : Kind::Uu;
    ExpectSameAsLineDecoder(kind, UuXxSample(m, kind), "seed " + std::to_string(seed));
  }
}

// Sections larger than the default chunk, so that its edge falls inside them.
TEST(FastDecoders, SectionsAcrossTheDefaultChunkEdge) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Maker m(seed);
    std::string bytes = m.Bytes(FastTuning::kDefaultChunk * 3 / 4 + m.Pick(0, 100000));
    Sample b64{FullBase64Lines(bytes) + "\r\nnext\r\n", 0};
    ExpectSameAsLineDecoder(Kind::Base64, b64, "Base64 " + std::to_string(seed));

    Sample uu;
    for (std::size_t at = 0; at < bytes.size(); at += 45)
      uu.text += UuLine(kUuEncodeAlphabet, bytes.substr(at, 45), seed % 2 == 0) + "\n";
    uu.text += "`\nend\n";
    ExpectSameAsLineDecoder(Kind::Uu, uu, "UU " + std::to_string(seed));
  }
}

// --- sections of the fast decoders' regular form, at the chunk edges ---

struct EdgeCase {
  const char* name;
  Kind kind;
  std::string text;
  std::size_t chunk;  // 0 for the default
  std::string bytes;
  std::string rest;  // what must be left unread
};

TEST(FastDecoders, RegularSectionsAtChunkEdges) {
  const std::string full = RandomBytes(57 * 150, 21);
  const std::string padded = RandomBytes(57 * 150 - 1, 22);  // its last line ends in "="
  const std::string b64 = FullBase64Lines(full);
  const std::string b64Padded = FullBase64Lines(padded);
  std::string many;  // a long text after the blank line
  for (int i = 0; i < 3000; ++i) many += "Line " + std::to_string(i) + " of the message.\r\n";

  const std::string uuBytes = RandomBytes(45 * 150 + 7, 23);
  std::string uuFull;
  for (std::size_t at = 0; at < 45 * 150; at += 45)
    uuFull += UuLine(kUuEncodeAlphabet, uuBytes.substr(at, 45), true) + "\r\n";
  const std::string uuShort = UuLine(kUuEncodeAlphabet, uuBytes.substr(45 * 150), false) + "\r\n";

  const std::vector<EdgeCase> cases = {
      // The blank line's line end opens the second chunk.
      {"150 Base64 lines, blank line at a chunk start", Kind::Base64, b64 + "\r\nnext\r\n",
       b64.size(), full, "next\r\n"},
      {"150 Base64 lines, blank line inside the chunk", Kind::Base64, b64 + "\r\nnext\r\n", 0, full,
       "next\r\n"},
      // The "=" line ends one chunk, its blank line opens the next.
      {"last line with = at a chunk end", Kind::Base64, b64Padded + "\r\n", b64Padded.size(),
       padded, ""},
      {"left just after the blank line, many lines read beyond", Kind::Base64, b64 + "\r\n" + many,
       0, full, many},
      {"LF line ends", Kind::Base64, "QUJD\nQUI=\n\nnext\n", 0, "ABCAB", "next\n"},
      {"boundary right after the data is consumed", Kind::Base64, b64 + "--b\r\nnext\r\n", 0, full,
       "next\r\n"},
      {"150 full UU lines, the short line opens the next chunk", Kind::Uu,
       uuFull + uuShort + "`\r\nend\r\n", uuFull.size(), uuBytes, "end\r\n"},
      {"single short UU line gives its length character's count", Kind::Uu, "#0V%T\r\n`\r\nend\r\n",
       0, "Cat", "end\r\n"},
      {"single short UU line of one group cut short", Kind::Uu, "!00\r\n`\r\nend\r\n", 0, "A",
       "end\r\n"},
      {"XX line", Kind::Xx, "1Eq3o\n+\nend\n", 0, "Cat", "end\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FastTuning t;
    if (c.chunk != 0) t.chunkSize = c.chunk;
    Decoded d = Fast(c.kind, c.text, t);
    EXPECT_TRUE(SameBytes(d.bytes, c.bytes));
    EXPECT_EQ(c.text.substr(d.end), c.rest);
  }
}

// --- the host: memory, bar and skip ---

TEST(FastDecoders, NoMemoryShowsMessageAndWritesNothing) {
  for (Kind kind : {Kind::Base64, Kind::Uu}) {
    for (bool chunkRefused : {true, false}) {
      SCOPED_TRACE(chunkRefused ? "chunk buffer refused" : "output buffer refused");
      Rig rig;
      if (chunkRefused)
        rig.alloc.refuseFirst = 1;
      else
        rig.alloc.refuseAbove = FastTuning::kDefaultChunk;  // the output buffer is larger
      Decoded d = Fast(kind, "QUJD\n\nnext\n", rig);
      EXPECT_EQ(d.bytes, "");
      EXPECT_EQ(d.end, 0u);
      EXPECT_EQ(rig.alloc.requests.size(), chunkRefused ? 1u : 2u);  // no retry
      ASSERT_EQ(rig.ui.messages.size(), 1u);
      EXPECT_EQ(rig.ui.messages[0].text, "Unable to allocate enough memory!");
      EXPECT_EQ(rig.ui.messages[0].caption, "Error:");
      EXPECT_EQ(rig.ui.messages[0].icon, Icon::Error);
      EXPECT_TRUE(rig.ui.progress.empty());
    }
  }
}

// When the line decoder takes over, the bar goes on from where it stood.
TEST(FastDecoders, BarMovesOnAndNeverBackAcrossATakeOver) {
  const std::string bytes = RandomBytes(200000, 31);
  const std::string regular = FullBase64Lines(bytes);
  // An odd line near the end hands the rest to the line decoder.
  const std::string text = regular + "QUJDRA\r\n==\r\n\r\n";
  Rig rig;
  FastTuning t;
  t.chunkSize = 4096;
  Decoded d = Fast(Kind::Base64, text, rig, t);
  EXPECT_TRUE(SameBytes(d.bytes, bytes + "ABCD"));
  const std::vector<int>& p = rig.ui.progress;
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p.front(), 0);
  EXPECT_EQ(p.back(), 35);
  EXPECT_GE(*std::max_element(p.begin(), p.end() - 1), 30);  // it moved while decoding
  EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
  EXPECT_EQ(rig.ui.repaints, 2);  // ours and the line decoder's

  Rig small;  // under 200 bytes: no step before the bar is filled
  Fast(Kind::Uu, "#0V%T\n`\nend\n", small);
  EXPECT_EQ(small.ui.progress, (std::vector<int>{0, 35}));
}

// A skip stops after a chunk. What was written and what is left unread make
// up the section: nothing is lost or decoded twice.
TEST(FastDecoders, SkipKeepsWhatWasDecodedAtALineStart) {
  const std::string bytes = RandomBytes(57 * 400, 41);
  const std::string text = FullBase64Lines(bytes) + "\r\n";
  FastTuning t;
  t.chunkSize = 1000;
  Rig rig;
  rig.ui.skipAtPump = 3;
  Decoded d = Fast(Kind::Base64, text, rig, t);
  EXPECT_GT(d.bytes.size(), 0u);
  EXPECT_LT(d.bytes.size(), bytes.size());
  EXPECT_EQ(rig.ui.pumps, 3);
  EXPECT_EQ(rig.ui.progress.back(), 35);
  Decoded rest = Standard(Kind::Base64, text, d.end);
  EXPECT_TRUE(SameBytes(d.bytes + rest.bytes, bytes));

  Rig before;  // skipped before it starts
  before.run.RequestSkip();
  Decoded none = Fast(Kind::Base64, text, before, t, 78);
  EXPECT_EQ(none.bytes, "");
  EXPECT_EQ(none.end, 78u);
  EXPECT_EQ(before.ui.progress, (std::vector<int>{0, 35}));
}

TEST(FastDecoders, AppendsToWhatTheOutputHolds) {
  TextInput in;
  in.Attach(std::make_unique<MemorySource>("QUJD\n\n"));
  MemoryOutput out;
  out.bytes = "earlier";
  Rig rig;
  DecodeBase64Fast(in, out, Tables().base64, rig.host);
  EXPECT_EQ(out.bytes, "earlierABC");
}

}  // namespace
}  // namespace korv
