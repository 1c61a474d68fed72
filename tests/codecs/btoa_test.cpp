// SPDX-License-Identifier: MIT
#include "codecs/btoa.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codecs/btoa_checksum.h"
#include "std_codecs_support.h"

namespace korv::test {
namespace {

// The three bytes are padded with one zero to 78 79 7A 00, or 2021227008. Its base-85 digits are
// 38, 61, 19, 51 and 23, and adding 33 to each gives "G^4T8". The sums cover the padding too,
// while N counts only the input: E is 78^79^7A^00 = 7b, S adds each byte plus one (16b + 4 = 16f),
// and R rotates left one bit before each addition (78, 169, 34c, 698).
constexpr char kXyzSection[] =
    "xbtoa Begin xyz.dat\r\nG^4T8\r\nxbtoa End N 3 3 E 7b S 16f R 698\r\n\r\n";

// RunDecoder takes a plain function with a table parameter, so the version flag cannot be passed
// through it. This wrapper and the next one each fix the flag and ignore the table.
void DecodeClassic(TextInput& in, Output& out, const DecodeTable&, CodecHost& h) {
  DecodeBtoa(in, out, false, h);
}
void DecodeV5(TextInput& in, Output& out, const DecodeTable&, CodecHost& h) {
  DecodeBtoa(in, out, true, h);
}

// Decodes `text` from its first line (the data, as the scanner leaves it).
Decoded DecodeText(const std::string& text, bool v5, Rig& rig,
                   std::size_t bufferSize = TextInput::kDefaultBufferSize) {
  // The base64 table only fills the parameter; neither wrapper reads it.
  return RunDecoder(v5 ? DecodeV5 : DecodeClassic, text, Tables().base64, rig, bufferSize);
}
// Builds its own Rig and drops it, so use this overload only where messages, progress and the stop
// position don't matter. Passing a Rig as the third argument selects the other one.
std::string DecodeText(const std::string& text, bool v5 = false) {
  Rig rig;
  return DecodeText(text, v5, rig).bytes;
}

std::string Encode(const std::string& data, const std::string& name, Rig& rig,
                   KernelLevel level = BestKernelLevel()) {
  BinaryInput in = MemoryBinary(data);
  MemoryOutput out;
  EncodeBtoa(in, out, name, rig.host, level);
  return out.bytes;
}
std::string Encode(const std::string& data, const std::string& name = "f") {
  Rig rig;
  return Encode(data, name, rig);
}

// The section without its begin line.
std::string Body(const std::string& section) { return section.substr(section.find('\n') + 1); }

// Random bytes with all-zero and all-space groups among them.
std::string GroupedData(std::size_t n, uint32_t seed) {
  // Offsets stay multiples of four, so the runs written below replace whole groups rather than
  // parts of two neighbours.
  std::string s = RandomBytes(n, seed);
  for (std::size_t i = 0; i + 12 <= n; i += 60) {
    // Eight zero bytes make two adjacent groups, which the encoder writes as "zz".
    s.replace(i, 8, 8, '\0');
    // The encoder has no short form for four spaces: 0x20202020 goes out as the five characters
    // "+<VdL". Only the decoder knows "y", so tests that need it write it by hand.
    s.replace(i + 20, 4, 4, ' ');
  }
  return s;
}

std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

// Every kernel level a caller can ask for (one this CPU lacks runs a lower one).
constexpr KernelLevel kLevels[] = {KernelLevel::Scalar, KernelLevel::Sse2, KernelLevel::Ssse3,
                                   KernelLevel::Avx2};

// The single zero byte shows what each field counts: N is 1, the input length, but S is 4 because
// the three padding bytes are summed as well, each adding its value plus one.
TEST(EncodeBtoa, KnownSections) {
  struct Case {
    std::string data, name, text;
  } cases[] = {
      {"xyz", "xyz.dat", kXyzSection},
      {"", "empty", "xbtoa Begin empty\r\nxbtoa End N 0 0 E 0 S 0 R 0\r\n\r\n"},
      {std::string(1, '\0'), "z", "xbtoa Begin z\r\nz\r\nxbtoa End N 1 1 E 0 S 4 R 0\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.data, c.name), c.text) << c.name;
}

TEST(EncodeBtoa, LinesHold78Characters) {
  // The sizes sit around line ends. 62 to 64 bytes all pad to 16 groups, or 80 characters, giving
  // lines of 78 and 2; 124 bytes give 155 characters (78 and 77), and 125 give 160, which needs a
  // third line.
  for (std::size_t n : {62, 63, 64, 65, 124, 125, 1000, 5000}) {
    const std::vector<std::string> lines = Lines(Encode(RandomBytes(n, 3)));
    ASSERT_GE(lines.size(), 4u);
    // Counting back from the end, the list holds one empty string, the end line and then the last
    // data line.
    const std::size_t last = lines.size() - 3;  // the last data line
    for (std::size_t i = 1; i < last; ++i) EXPECT_EQ(lines[i].size(), 78u) << n;
    EXPECT_GE(lines[last].size(), 1u);
    EXPECT_LE(lines[last].size(), 78u);
    EXPECT_EQ(lines[last + 1].rfind("xbtoa End N ", 0), 0u);
  }
}

TEST(EncodeBtoa, SkipStillWritesTheEndLine) {
  {
    Rig rig;
    // With the skip requested before the call, no group is encoded and the sums stay 0, yet N
    // still reports the four input bytes.
    rig.run.RequestSkip();
    EXPECT_EQ(Encode("abcd", "s", rig), "xbtoa Begin s\r\nxbtoa End N 4 4 E 0 S 0 R 0\r\n\r\n");
  }
  Rig rig;
  // 624 bytes are 156 groups or 780 characters, exactly ten lines of 78, so two blocks stop on a
  // line end.
  rig.ui.skipAtPump = 2;
  const std::string text = Encode(RandomBytes(5000, 2), "s", rig);
  // Two blocks of 624 bytes were encoded; N still gives the full length.
  EXPECT_NE(text.find("\r\nxbtoa End N 5000 1388 E "), std::string::npos);
  // N 5000 is larger than the 1,248 bytes decoded. The count only ever shortens output, so nothing
  // is cut or added here.
  const std::string decoded = DecodeText(Body(text));
  EXPECT_EQ(decoded, RandomBytes(5000, 2).substr(0, 1248));
  EXPECT_EQ(rig.ui.progress.back(), CodecHost::kRange);
}

TEST(EncodeBtoa, NoMemoryWritesNothing) {
  // The first round refuses the first allocation; the second lets requests up to 1,000 bytes
  // through and refuses the text buffer. Either way even the begin line must be absent, so memory
  // has to be obtained before anything is written.
  for (bool second : {false, true}) {
    Rig rig;
    if (second)
      rig.alloc.refuseAbove = 1000;  // the 2,370-byte text buffer
    else
      rig.alloc.refuseFirst = 1;
    EXPECT_EQ(Encode("abc", "n", rig), "");
    ASSERT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{kNoMemory});
    EXPECT_EQ(rig.ui.messages[0].caption, "Error:");
    EXPECT_EQ(rig.ui.messages[0].icon, Icon::Error);
    EXPECT_TRUE(rig.ui.progress.empty());
  }
}

TEST(EncodeBtoa, EveryKernelLevelGivesTheSameSection) {
  // Group values at the edges of the digit arithmetic, all-zero groups
  // among them, at every place in a batch of eight and with odd tails.
  std::vector<uint32_t> values = {0,
                                  1,
                                  84,
                                  85,
                                  86,
                                  7224,
                                  7225,
                                  7226,
                                  614124,
                                  614125,
                                  614126,
                                  52200624,
                                  52200625,
                                  52200626,
                                  0x20202020,
                                  0xFFFFFFFF,
                                  0xFFFFFFFE,
                                  0x80000000,
                                  0x7FFFFFFF,
                                  594452u * 7225u,
                                  594452u * 7225u - 1,
                                  82u * 52200625u,
                                  82u * 52200625u - 1};
  // The fixed values straddle powers of 85 (85, 7225, 614125, 52200625), where a digit rolls over.
  // 82 is the largest first digit a 32-bit group can have, so the last pair straddles the step
  // from 81 to 82. Fixed seeds keep failures repeatable.
  std::mt19937 random(8);
  for (int i = 0; i < 2000; ++i) {
    const uint32_t v = static_cast<uint32_t>(random());
    values.push_back(v);
    // A multiple of 7225 has zero for its last two digits.
    values.push_back(v - v % 7225);
    // One below a multiple of 85 has 84, the largest digit, in last place. For v under 85 the
    // subtraction wraps to 0xFFFFFFFF, which is still a valid group.
    values.push_back(v - v % 85 - 1);
  }
  std::string data;
  for (uint32_t v : values)
    data += {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
             static_cast<char>(v)};
  // Each step puts one more zero group in front, so over eight steps every value visits each place
  // in a batch of eight. The tail of 0 to 3 bytes adds an incomplete last group.
  for (std::size_t shift = 0; shift < 8; ++shift) {
    for (std::size_t tail = 0; tail < 4; ++tail) {
      const std::string d = Zeros(4 * shift) + data + RandomBytes(tail, 3);
      Rig scalarRig;
      const std::string want = Encode(d, "e", scalarRig, KernelLevel::Scalar);
      // The scalar text becomes the reference for the other levels, so it is first checked on its
      // own by decoding it.
      EXPECT_EQ(DecodeText(Body(want)).substr(0, d.size()), d);
      for (KernelLevel level : kLevels) {
        Rig rig;
        EXPECT_EQ(Encode(d, "e", rig, level), want) << shift << " " << tail;
        // Progress must match too, so a faster kernel may not change how often or with what values
        // the bar is reported.
        EXPECT_EQ(rig.ui.progress, scalarRig.ui.progress);
      }
    }
  }
}

TEST(BtoaChecksum, EveryLevelAndLengthAgreesWithByteByByte) {
  const std::string data = RandomBytes(800, 11);
  // All-ones bytes often leave the rotating sum with bits 8..15 all ones,
  // where the bytes are taken one by one.
  const std::string ones(800, '\xFF');
  std::mt19937 random(5);
  for (const std::string* d : {&data, &ones}) {
    // The same start value goes into all three sums, so the carried-in state is tested as well as
    // the bytes. 0xFF00 begins with bits 8 to 15 already all ones.
    for (uint32_t start :
         {0u, 0xFF00u, 0xFFFFFFFFu, 0x1234FE78u, static_cast<uint32_t>(random())}) {
      for (std::size_t n = 0; n <= 700; ++n) {
        // The offset of 0 to 6 gives the kernels unaligned pointers. The furthest read ends at 706
        // at most, inside the 800 bytes.
        const auto* p = reinterpret_cast<const uint8_t*>(d->data()) + n % 7;
        BtoaChecksum want{start, start, start};
        want.AddSerial(p, n);
        for (KernelLevel level : kLevels) {
          BtoaChecksum got{start, start, start};
          got.Add(p, n, level);
          ASSERT_TRUE(got.e == want.e && got.s == want.s && got.r == want.r)
              << n << " " << start << " " << static_cast<int>(level);
        }
      }
    }
  }
  // A long run from many states, added in pieces of any size.
  const std::string big = RandomBytes(300000, 12);
  const auto* p = reinterpret_cast<const uint8_t*>(big.data());
  for (KernelLevel level : kLevels) {
    BtoaChecksum want, got;
    want.AddSerial(p, big.size());
    for (std::size_t at = 0; at < big.size();) {
      // A piece may be empty, which must leave the sums unchanged. The last piece is clipped to
      // what remains.
      const std::size_t n = std::min<std::size_t>(random() % 1000, big.size() - at);
      got.Add(p + at, n, level);
      at += n;
    }
    EXPECT_TRUE(got.e == want.e && got.s == want.s && got.r == want.r) << static_cast<int>(level);
  }
}

TEST(DecodeBtoa, DataLines) {
  // 'v' is 33 + 85, one past the largest proper digit. Five of them come to 4489875185, which
  // wraps to 0B9E0EF1; the decoder is expected to wrap the same way instead of rejecting the
  // group.
  const uint32_t past = [] {  // "vvvvv": every digit 85, wrapping modulo 2^32
    uint32_t v = 0;
    for (int k = 0; k < 5; ++k) v = v * 85u + 85u;
    return v;
  }();
  const std::string pastBytes = {static_cast<char>(past >> 24), static_cast<char>(past >> 16),
                                 static_cast<char>(past >> 8), static_cast<char>(past)};
  // Some expected values need working out. "\x80" is -128, so its digit is -161 and the group
  // wraps to FFFFFF5F. "G^4" gets two "u" digits, giving 78798532, and keeps one byte fewer than
  // its characters: "xy". N 0 leaves all 12 bytes in place, while N 5 cuts 12 to 5. Data after an
  // empty line is not read, nor is the end line there, so the padding byte stays.
  struct Case {
    const char* what;
    std::string text;
    bool v5;
    std::string bytes;
  } cases[] = {
      {"xyz section", Body(kXyzSection), false, "xyz"},
      {"no end line keeps the padding", "G^4T8\r\n", false, std::string("xyz\0", 4)},
      {"z", "z\r\n", false, Zeros(4)},
      {"y", "y\r\n", false, "    "},
      {"zz last line", "G^4T8\r\nzz\r\nxbtoa End N 0\r\n", false,
       std::string("xyz\0", 4) + Zeros(8)},
      {"z and y inside a line", "zG^4T8y\r\n", false, Zeros(4) + std::string("xyz\0", 4) + "    "},
      {"z items left over at the end of the input", "G^4T8zz\r\n", false,
       std::string("xyz\0", 4) + Zeros(8)},
      {"z items left over at the end line", "G^4T8zz\r\nxbtoa End N 5\r\n", false,
       std::string("xyz\0\0", 5)},
      {"end line in capitals", "G^4T8\r\nXBTOA END N 3\r\n", false, "xyz"},
      {"empty line ends the data", "G^4T8\r\n\r\nzz\r\nxbtoa End N 3\r\n", false,
       std::string("xyz\0", 4)},
      {"characters past u", "vvvvv\r\n", false, pastBytes},
      {"bytes above 127 count as negative", "!!!!\x80\r\n", false, "\xFF\xFF\xFF\x5F"},
      {"short group completed with u", "G^4\r\n", false, "xy"},
      {"single leftover character gives nothing", "zG\r\n", false, Zeros(4)},
      {"version 5 drops the check character", "G^4T8%\r\ny!\r\nxbtoa End N 7\r\n", true,
       std::string("xyz\0   ", 7)},
      {"version 5 zz line", "zz#\r\n", true, Zeros(8)},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeText(c.text, c.v5), c.bytes) << c.what;
}

TEST(DecodeBtoa, RoundTripsAndJoinsGroupsAcrossLines) {
  // 78 characters hold 15 groups and three characters of the next, so longer sections split groups
  // across line ends and the decoder must carry the leftover. Sizes that are not multiples of four
  // also rely on N to remove the padding.
  for (std::size_t n : {0, 1, 3, 4, 5, 61, 62, 63, 64, 100, 1000, 40000}) {
    const std::string data = GroupedData(n, static_cast<uint32_t>(n));
    Rig rig;
    EXPECT_EQ(DecodeText(Body(Encode(data)), false, rig).bytes, data) << n;
    EXPECT_EQ(rig.ui.progress.back(), CodecHost::kRange);
    EXPECT_TRUE(rig.ui.messages.empty());
  }
}

// The data lines of a section wrapped again at `width` (with a check
// character per line for version 5), followed by its end line.
std::string Rewrap(const std::string& section, std::size_t width, bool v5) {
  std::string chars;
  std::string end;
  for (const std::string& l : Lines(Body(section))) {
    // The encoder's alphabet stops at "u" apart from "z", so a data line cannot start with "x" and
    // the prefix test is unambiguous.
    if (l.rfind("xbtoa", 0) == 0)
      end = l;
    else
      chars += l;
  }
  std::string text;
  // The check character comes on top of the width, so version 5 lines are one longer. Any
  // character will do, since the decoder drops it without comparing it.
  for (std::size_t i = 0; i < chars.size(); i += width)
    text += chars.substr(i, width) + (v5 ? "#" : "") + "\r\n";
  return text + end + "\r\n";
}

TEST(DecodeBtoa, AnyLineLengthAndBufferSize) {
  const std::string data = GroupedData(90000, 5);
  const std::string section = Encode(data);
  // Lines just longer than a read piece end in a piece of a few characters.
  for (std::size_t width : {5, 6, 77, 79, 255, 256, 257, 258, 259, 1000, 200000}) {
    for (bool v5 : {false, true})
      EXPECT_EQ(DecodeText(Rewrap(section, width, v5), v5), data) << width << " " << v5;
  }
  // Each 60 bytes of the data hold two "z" groups and 13 groups of five characters, 67 in all, so
  // 90,000 bytes give about 100,500 characters. A width of 200000 therefore puts everything on one
  // line.
  const std::string oneLine = Rewrap(section, 200000, true);
  ASSERT_GT(oneLine.size(), 100000u);
  for (std::size_t size : kBufferSizes) {
    Rig rig;
    EXPECT_EQ(DecodeText(Body(section), false, rig, size).bytes, data) << size;
    EXPECT_EQ(DecodeText(oneLine, true, rig, size).bytes, data) << size;
  }
}

// What a decode gives at one kernel level: bytes, where it stopped, the bar.
std::string DecodeAt(const std::string& text, bool v5, KernelLevel level, std::size_t bufferSize) {
  Rig rig;
  TextInput in(bufferSize);
  in.Attach(std::make_unique<MemorySource>(text));
  MemoryOutput out;
  DecodeBtoa(in, out, v5, rig.host, level);
  std::string progress;
  for (int p : rig.ui.progress) progress += std::to_string(p) + ' ';
  // Joining the three results lets one string comparison cover them all, so a level that gives the
  // right bytes but stops at a different place still fails.
  return out.bytes + '|' + std::to_string(in.Tell()) + '|' + progress;
}

// Long sections go through the lines joined in batches, each batch ending
// anywhere in a group; "z" and "y" items, short lines and lines longer than
// a piece send lines to the piece-by-piece path in between.
TEST(DecodeBtoa, EveryKernelLevelGivesTheSameResult) {
  const std::string data = GroupedData(250000, 12);
  const std::string section = Encode(data);
  std::string mixed;  // "y" and "z" items and odd groups by hand, wrapped later
  std::mt19937 random(4);
  // Nine "z" in a row and single "y" and "z" items shift the five-character groups against the
  // line ends, so the groups start at changing columns.
  for (int i = 0; i < 30000; ++i) {
    const unsigned pick = random() % 8;
    mixed += pick == 0 ? "y" : pick == 1 ? "z" : pick == 2 ? "zzzzzzzzz" : "G^4T8";
  }
  // Rewrap discards the first line of what it is given, which is why the handmade sections start
  // with a dummy "b" line. An empty want means the levels are only compared with the scalar
  // result.
  struct Case {
    std::string text;
    bool v5;
    std::string want;  // the bytes, where known
  } cases[] = {
      {Body(section), false, data},
      {Rewrap(section, 77, false), false, data},
      {Rewrap(section, 41, true), true, data},
      {Rewrap(section, 300, false), false, data},
      {Rewrap(section, 6, true), true, data},
      {Rewrap("b\n" + mixed + "\nxbtoa End\n", 78, true), true, ""},
      {Rewrap("b\n" + mixed + "\nxbtoa End\n", 79, false), false, ""},
      {Body(section).substr(0, 123457), false, ""},               // no end line, a cut group
      {Body(section).substr(0, 200000) + "\r\n\r\n", false, ""},  // an empty line ends it
  };
  for (const auto& c : cases) {
    for (std::size_t size : {std::size_t{3}, std::size_t{300}, TextInput::kDefaultBufferSize}) {
      const std::string want = DecodeAt(c.text, c.v5, KernelLevel::Scalar, size);
      if (!c.want.empty()) {
        // Decoded bytes may contain '|' themselves, so the two separators are searched from the
        // right; the position and the progress list after them hold only numbers and spaces.
        EXPECT_EQ(want.substr(0, want.rfind('|', want.rfind('|') - 1)), c.want);
      }
      for (KernelLevel level : kLevels) EXPECT_EQ(DecodeAt(c.text, c.v5, level, size), want);
    }
  }
}

TEST(DecodeBtoa, EndLineCountCutsTheWholeOutput) {
  // 251 groups give 1,004 bytes.
  std::string lines = Body(Encode(RandomBytes(1004, 6)));
  // The encoder's own end line is dropped because each case below gets one with N 1000.
  lines = lines.substr(0, lines.find("xbtoa"));
  struct Case {
    std::size_t before;  // bytes of earlier parts already in the output
    std::string data;
    std::size_t length;
  } cases[] = {
      {0, lines, 1000},
      {996, "G^4T8\r\n", 1000},  // 1,000 bytes: unchanged
      {900, "G^4T8\r\n", 904},
  };
  for (const auto& c : cases) {
    Rig rig;
    TextInput in;
    in.Attach(std::make_unique<MemorySource>(c.data + "xbtoa End N 1000 3e8 E 0 S 0 R 0\r\n"));
    MemoryOutput out;
    // The filler plays the part of output from earlier parts. N is compared with the total: 996 +
    // 4 is exactly 1,000 and stays, while 900 + 4 falls short and is not extended.
    out.bytes.assign(c.before, 'p');
    DecodeBtoa(in, out, false, rig.host);
    EXPECT_EQ(out.bytes.size(), c.length) << c.before;
  }
}

// The end line checks what the encoder wrote, at every kernel level and
// read size (the check values take the padding of the last group too); a
// changed character, a dropped line or a damaged end line fails the check.
TEST(DecodeBtoa, EndLineChecksTheBytes) {
  auto decode = [](const std::string& text, KernelLevel level, std::size_t bufferSize,
                   std::vector<std::string>* said = nullptr) {
    Rig rig;
    TextInput in(bufferSize);
    in.Attach(std::make_unique<MemorySource>(text));
    MemoryOutput out;
    BtoaState state;
    const BtoaEnd end = DecodeBtoa(in, out, false, rig.host, state, level);
    if (said) *said = rig.ui.MessageTexts();
    return end;
  };
  for (std::size_t n : {0u, 1u, 3u, 4u, 5u, 2001u}) {
    const std::string body = Body(Encode(GroupedData(n, 3)));
    for (KernelLevel level : kLevels) {
      for (std::size_t size : {std::size_t{3}, TextInput::kDefaultBufferSize}) {
        std::vector<std::string> said;
        EXPECT_EQ(decode(body, level, size, &said), BtoaEnd::Checked) << n;
        EXPECT_EQ(said, std::vector<std::string>{}) << n;
      }
    }
  }
  // 2,000 bytes are 2,500 characters; without a line of 78 they give 1,937.
  const std::string body = Body(Encode(RandomBytes(2000, 4)));
  std::string changed = body;
  changed[100] = changed[100] == '!' ? '"' : '!';
  std::string dropped = body;
  dropped.erase(80, 80);
  std::string endLine = body;
  endLine.replace(endLine.find(" E "), 3, " X ");
  const std::string warn = "\nFile might not have decoded correctly.";
  for (const auto& [text, what] :
       {std::pair{changed, "btoa: checksum is invalid!"},
        std::pair{dropped, "btoa: size is invalid (1937 bytes, expected 2000)!"},
        std::pair{endLine, "btoa: the end line is invalid!"}}) {
    std::vector<std::string> said;
    EXPECT_EQ(decode(text, BestKernelLevel(), 4096, &said), BtoaEnd::Mismatch) << what;
    EXPECT_EQ(said, std::vector<std::string>{what + warn});
  }
  // No end line, or an empty line before it: nothing to check the data by.
  EXPECT_EQ(decode(body.substr(0, body.find("xbtoa")), BestKernelLevel(), 4096),
            BtoaEnd::NoEndLine);
  EXPECT_EQ(decode("G^4T8\r\n\r\nxbtoa End N 3 3 E 7b S 16f R 698\r\n", BestKernelLevel(), 4096),
            BtoaEnd::NoEndLine);
}

TEST(DecodeBtoa, LeavesTheInputAfterTheEndLine) {
  // 300 spaces before the count make an end line of 317 characters. The count must still be found
  // and the line still consumed to its end.
  const std::string longEnd = "xbtoa End N " + std::string(300, ' ') + "3 3\r\n";
  for (const std::string& end : {std::string("xbtoa End N 3 3 E 7b S 16f R 698\r\n"), longEnd}) {
    const std::string text = "G^4T8\r\n" + end + "\r\nxbtoa Begin next\r\n";
    Rig rig;
    const Decoded d = DecodeText(text, false, rig);
    EXPECT_EQ(d.bytes, "xyz");
    // "G^4T8" with its line break takes 7 bytes. Reading stops right after the end line, leaving
    // the empty line and the next begin line for the caller.
    EXPECT_EQ(d.end, 7 + end.size());
  }
}

TEST(DecodeBtoa, SkipKeepsTheBytesDecoded) {
  const std::string data = RandomBytes(8000, 7);
  Rig rig;
  // The decoder stops after twenty lines, before it reaches the end line, so no count is applied:
  // 1,560 characters are 312 groups or 1,248 bytes.
  rig.ui.skipAtPump = 20;
  const std::string got = DecodeText(Body(Encode(data)), false, rig).bytes;
  // Twenty lines of 78 characters: 312 groups.
  EXPECT_EQ(got, data.substr(0, 1248));
  EXPECT_EQ(rig.ui.progress.back(), CodecHost::kRange);
}

TEST(DecodeBtoa, NoMemory) {
  const std::string data = RandomBytes(3000, 1);
  const std::string text = Body(Encode(data));
  {
    Rig rig;
    // A limit of 0 refuses each request for memory, so the retries with smaller buffers fail as
    // well and a single message is shown at the end.
    rig.alloc.refuseAbove = 0;
    EXPECT_EQ(DecodeText(text, false, rig).bytes, "");
    EXPECT_EQ(rig.ui.MessageTexts(), std::vector<std::string>{kNoMemory});
    EXPECT_TRUE(rig.ui.progress.empty());
  }
  // Smaller buffers down to 800 bytes are tried, 193 bytes apart.
  Rig rig;
  rig.alloc.refuseAbove = 1000;
  EXPECT_EQ(DecodeText(text, false, rig).bytes, data);
  // Requests start at 16,384 bytes. After 79 steps the size is 1,137, still over the limit; the
  // 80th step gives 944, which is granted, and the whole section decodes with no message.
  EXPECT_EQ(rig.alloc.requests.back(), 16384u - 80 * 193u);
  EXPECT_TRUE(rig.ui.messages.empty());
}

// Python decodes our data lines with its own base-85 decoder and works the
// end line's N, E, S and R out from the bytes.
constexpr char kPythonCheck[] = R"(import base64, sys
lines = open(sys.argv[1], 'rb').read().decode('ascii').split('\r\n')
assert lines[0] == 'xbtoa Begin ' + sys.argv[2]
end = next(i for i, l in enumerate(lines) if l.startswith('xbtoa End'))
data = base64.a85decode(''.join(lines[1:end]))
original = open(sys.argv[2], 'rb').read()
assert data == original + bytes(-len(original) % 4), 'data'
e = s = r = 0
for b in data:
    e ^= b
    s = (s + b + 1) & 0xFFFFFFFF
    r = (((r << 1) | (r >> 31)) + b) & 0xFFFFFFFF
n = len(original)
want = 'xbtoa End N %d %x E %x S %x R %x' % (n, n, e, s, r)
assert lines[end] == want, (lines[end], want)
assert lines[end + 1:] == ['', ''], 'tail'
)";

TEST(BtoaInterop, PythonAgreesWithDataAndChecksums) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not installed";
  ScratchDir dir;
  ASSERT_TRUE(dir.Ok());
  WriteFile(dir / "check.py", kPythonCheck);
  // Python's decoder rejects "y" by default, so the space groups in the mixed files also prove
  // that the encoder writes them out in full.
  const std::pair<const char*, std::string> files[] = {
      {"empty.bin", ""},
      {"xyz.dat", "xyz"},
      {"zeros.bin", Zeros(1001)},
      {"mixed.bin", GroupedData(20000, 9)},
      {"large.bin", GroupedData(300001, 10)},  // many blocks through the vector kernels
  };
  for (const auto& [name, data] : files) {
    WriteFile(dir / name, data);
    // The name passed to Encode must equal the file name, because the script compares the begin
    // line with its second argument and opens the original under that name.
    WriteFile(dir / (std::string(name) + ".btoa"), Encode(data, name));
    EXPECT_TRUE(RunIn(dir, std::string("python3 check.py ") + name + ".btoa " + name)) << name;
  }
}

}  // namespace
}  // namespace korv::test
