// SPDX-License-Identifier: MIT
// Input made to hurt: names that climb out of their directory or carry
// control characters, headers that never end or end in the middle, message
// parts with impossible numbers, announced lengths far beyond the data, lines
// of ten megabytes. Each case goes through the whole decode operation and
// must end in bounded time with exactly the messages and files expected,
// nothing written outside the output directory and the input left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "codecs/binhex.h"
#include "robust_fixture.h"
#include "support/terminal_run.h"

namespace korv::test {
namespace {

constexpr const char* kInvalidPath = "Invalid filepath!";
constexpr const char* kDataCrc = "Data CRC is invalid!\nFile might not have decoded correctly.";

// What a run says of a section whose text ends inside its data: the part
// decoded is kept only as NAME.partial in the output directory.
std::string CutOff(const std::string& name) {
  return "The data ends before its end line:\n<out>" + name +
         "\nThe part written is kept as:\n<out>" + name + ".partial";
}

std::string NoHeader(const std::string& title) {
  return "Unable to find file header info:\n" + title +
         "\nPlease refer to help file for troubleshooting this type of problem!";
}

// --- encoders for sections the project's encoders would never write ---

constexpr char kBinHexAlphabet[] =
    "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

void PutBE(std::string& s, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint16_t Crc(const std::string& bytes) {
  return BinHexCrc(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The header of a BinHex byte stream: any name length byte, any fork length.
std::string BinHexHeader(uint8_t nameLength, const std::string& name, uint32_t forkLength) {
  std::string h(1, static_cast<char>(nameLength));
  h += name;
  h += '\0';
  h += "Bin BRYX";
  h += std::string(2, '\0');
  PutBE(h, forkLength, 4);
  PutBE(h, 0, 4);
  PutBE(h, Crc(h), 2);
  return h;
}

// A whole stream: header, data fork, data CRC, empty resource fork.
std::string BinHexStream(const std::string& name, const std::string& data) {
  std::string s =
      BinHexHeader(static_cast<uint8_t>(name.size()), name, static_cast<uint32_t>(data.size())) +
      data;
  PutBE(s, Crc(data), 2);
  PutBE(s, 0, 2);
  return s;
}

// The stream as BinHex text. Every 0x90 is escaped unless `rawTail` bytes at
// the end are to go in as they are. With lineWidth 0 all data is one line.
std::string BinHexText(const std::string& stream, std::size_t lineWidth = 64,
                       std::size_t rawTail = 0) {
  std::string comp;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    comp += stream[i];
    if (static_cast<uint8_t>(stream[i]) == 0x90 && i < stream.size() - rawTail) comp += '\0';
  }
  std::string chars;
  for (std::size_t i = 0; i < comp.size(); i += 3) {
    uint32_t v = 0;
    std::size_t n = std::min<std::size_t>(3, comp.size() - i);
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<uint8_t>(comp[i + k]) : 0);
    for (std::size_t k = 0; k < n + 1; ++k) chars += kBinHexAlphabet[(v >> (18 - 6 * k)) & 63];
  }
  std::string text = "(This file must be converted with BinHex 4.0)\r\n:";
  std::size_t column = 1;
  for (char c : chars) {
    text += c;
    if (lineWidth && ++column == lineWidth) {
      text += "\r\n";
      column = 0;
    }
  }
  return text + ":\r\n\r\n";
}

// btoa groups of four bytes, "z" for zeros.
std::string BtoaGroups(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k)
      v = v << 8 | (i + k < bytes.size() ? static_cast<uint8_t>(bytes[i + k]) : 0);
    if (v == 0) {
      out += 'z';
      continue;
    }
    char d[5];
    for (int k = 4; k >= 0; --k, v /= 85) d[k] = static_cast<char>('!' + v % 85);
    out.append(d, 5);
  }
  return out;
}

// A btoa section as btoa writes it: the last group padded with zero bytes,
// lines of 78 characters (each with a check character after it in version
// 5), and the end line's count and check values worked out here.
std::string BtoaSection(const std::string& name, const std::string& bytes, bool v5 = false) {
  const std::string padded = bytes + std::string((4 - bytes.size() % 4) % 4, '\0');
  uint32_t e = 0, s = 0, r = 0;
  for (unsigned char b : padded) {
    e ^= b;
    s += b + 1u;
    r = (r << 1 | r >> 31) + b;
  }
  const std::string groups = BtoaGroups(bytes);
  std::string text = v5 ? "xbtoa5 78 " + name + " Begin\n" : "xbtoa Begin " + name + "\n";
  for (std::size_t i = 0; i < groups.size(); i += 78)
    text += groups.substr(i, 78) + (v5 ? "X\n" : "\n");
  char end[128];
  std::snprintf(end, sizeof end, "xbtoa End N %zu %zx E %x S %x R %x\n", bytes.size(), bytes.size(),
                e, s, r);
  return text + end;
}

// Bytes whose groups are never all zero or all blanks.
std::string Digits(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

// The question whose No keeps a file that fails its check as NAME.partial.
std::string KeepQuestion(const std::string& name) {
  return "The data does not fit its check values:\n<out>" + name +
         "\nKeep it under this name all the same? No keeps it as:\n<out>" + name + ".partial";
}

// A yEnc section of the three bytes "abc" under the given keyword lines.
std::string YencAbc(const std::string& begin, const std::string& part, const std::string& end) {
  return begin + "\r\n" + (part.empty() ? "" : part + "\r\n") + "\x8B\x8C\x8D\r\n" + end + "\r\n";
}

std::string NotPlaced(const std::string& part, const std::string& why) {
  return "yEnc part " + part + ": " + why + "!\nThe part was not decoded.";
}

// What a btoa section whose data does not fit its end line says (`what`),
// and the question whose No keeps it as NAME.partial.
std::vector<std::string> BtoaMismatch(const std::string& what, const std::string& name) {
  return {"btoa: " + what + "\nFile might not have decoded correctly.", KeepQuestion(name)};
}

std::string Partial(const std::string& id, uint64_t number, std::optional<uint64_t> total,
                    const std::string& body) {
  std::string h =
      "MIME-Version: 1.0\r\nContent-Type: message/partial; number=" + std::to_string(number) +
      (total ? "; total=" + std::to_string(*total) : std::string()) + ";\r\n\tid=\"" + id +
      "\"\r\n\r\n";
  return h + body;
}

// Part 1 of a message/partial message: the enclosed headers and the first lines.
std::string FirstPart(const std::string& id, uint64_t total, const std::string& name,
                      const std::vector<std::string>& lines) {
  return Partial(id, 1, total, "MIME-Version: 1.0\r\n" + MimePartHeader(name) + Join(lines));
}

// --- the table ---

struct Expected {
  using Outputs = std::map<std::string, std::optional<std::string>>;
  Expected(std::vector<std::string> in, Outputs out = {}, std::vector<std::string> msgs = {},
           std::vector<std::string> asked = {})
      : inputs(std::move(in)),
        outputs(std::move(out)),
        messages(std::move(msgs)),
        prompts(std::move(asked)) {}

  std::vector<std::string> inputs;  // listed files, in order
  // Output name -> exact bytes, or nullopt to check only that it exists
  // (with `check` when that is set).
  Outputs outputs;
  std::vector<std::string> messages;
  std::vector<std::string> prompts;
  std::function<bool(const std::string& name, const std::string& bytes)> check;
  // Names the user gives in the prompts, in order (then "&Cancel").
  std::vector<std::string> answers;
  // Buttons the user presses in message boxes, in order (then the first).
  std::vector<Answer> replies;
};

struct HostileCase {
  const char* label;
  std::function<Expected()> make;
};

const std::string kCat = "Cat";
const std::string kFull45(45, 'k');  // one full UU line's bytes

std::vector<HostileCase> Cases() {
  std::vector<HostileCase> c;
  auto add = [&](const char* label, std::function<Expected()> make) {
    c.push_back({label, std::move(make)});
  };

  // --- names ---
  add("NamesClimbingOut", [] {
    return Expected{{UuSection("../../x", "1") + UuSection("/etc/passwd", "2") +
                     MimeMessage("..\\..\\evil.bin", "3") + UuSection("a/../../../y", "4")},
                    {{"x", "1"}, {"passwd", "2"}, {"evil.bin", "3"}, {"y", "4"}}};
  });
  add("ControlCharactersInNames", [] {
    return Expected{
        {UuSection(std::string("a\x01") + "b\x1b[31mc.bin", "1") +
         MimeMessage(std::string("nul\0x.bin", 9), "2") + UuSection("t\tab\x7f.bin", "3")},
        {{"ab[31mc.bin", "1"}, {"nulx.bin", "2"}, {"tab.bin", "3"}}};
  });
  add("NameOf300Bytes", [] {
    return Expected{{UuSection(std::string(300, 'n'), "long")}, {{std::string(255, 'n'), "long"}}};
  });
  add("NamesOfDotsAndBlanks", [] {
    // "." and ".." name no file: the user is asked. Blanks are no name at
    // all, so the section is decoded under a made-up one.
    return Expected{{UuSection(".", "1") + UuSection("..", "2") + UuSection("...", "3") +
                     UuSection("   ", "4")},
                    {{"...", "3"}, {"attachment.bin", "4"}},
                    {},
                    {kInvalidPath, kInvalidPath}};
  });
  add("BeginWithoutName", [] {
    std::string s = UuSection("x", kCat);
    s.replace(0, s.find('\n'), "begin 644");
    return Expected{{s}, {{"attachment.bin", kCat}}};
  });

  // --- headers cut short or never ending ---
  add("BeginLineAtEnd", [] {
    return Expected{{"some text\nbegin 644 x.bin"}, {}, {NoHeader("in0.txt")}};
  });
  add("EndInsideHeaderLine", [] {
    // The last line counts without its line end; the header after it never came.
    return Expected{{"Content-Transfer-Encoding: base64\r\nContent-Type: x; name=\"a.b",
                     "Content-Type: x; name=\"a.b\"\r\nContent-Transfer-Encoding: bas"},
                    {{"a.b", ""}}};  // the second input, one among two, is only noted
  });
  add("MimeHeaderNeverEnds", [] {
    std::string s = MimePartHeader("h.bin");
    s.erase(s.size() - 2);  // no blank line
    for (int i = 0; i < 20000; ++i) s += "X-Header-" + std::to_string(i) + ": QUJD\r\n";
    return Expected{{s}, {{"h.bin", ""}}};
  });

  // --- message/partial numbers ---
  add("PartNumberZero", [] {
    return Expected{{Partial("z", 0, 1, "MIME-Version: 1.0\r\n" + MimeMessage("zero.bin", "0!"))},
                    {{"zero.bin", "0!"}}};
  });
  add("PartNumberZeroInASetOfTwo", [] {
    // Number 0 is no place in a set of two: neither half is a file.
    auto lines = Base64Lines(std::string(57 * 2, 'h'));
    return Expected{
        {Partial("z2", 0, 2,
                 "MIME-Version: 1.0\r\n" + MimePartHeader("half.bin") + Join({lines[0]})),
         Partial("z2", 2, 2, lines[1])},
        {},
        {"Part 0 of 2 of message \"z2\" has no part number: not joined\n"
         "Missing part 1 of 2 of message \"z2\""}};
  });
  add("SetMissingThirtyParts", [] {
    // Every line of the report is counted, however many are left out.
    std::string said = "What was joined of <out>m.bin is kept as <out>m.bin.partial";
    for (int n = 2; n <= 20; ++n)
      said += "\nMissing part " + std::to_string(n) + " of 31 of <out>m.bin";
    return Expected{{FirstPart("m", 31, "m.bin", Base64Lines("first"))},
                    {{"m.bin.partial", "first"}},
                    {said + "\n... and 11 more"}};
  });
  add("PartNumberAtTheLimit", [] {
    // No part 1 anywhere: nothing to join it to, nothing written, and said so.
    return Expected{{Partial("max", 4294967295u, 2, Join(Base64Lines("tail")))},
                    {},
                    {"Missing part 1 of 2 of message \"max\""}};
  });
  add("YencTotalInTheBillions", [] {
    // The first missing parts are named, the rest counted.
    return Expected{{"=ybegin part=1 total=4294967295 line=128 size=3 name=y.bin\r\n"
                     "=ypart begin=1 end=3\r\n\x8B\x8C\x8D\r\n=yend size=3 part=1\r\n"},
                    {{"y.bin.partial", "abc"}},
                    {"What was joined of <out>y.bin is kept as <out>y.bin.partial\n"
                     "Missing parts 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, and 4294967284 more of "
                     "4294967295 of <out>y.bin"}};
  });
  // --- yEnc headers that don't add up ---
  add("YencPartsWithoutAPlace", [] {
    // Parts of a set of two that say nowhere where they go: neither is taken
    // for a whole file.
    return Expected{
        {YencAbc("=ybegin part=1 total=2 line=128 size=6 name=a.bin", "", "=yend size=3 part=1") +
         YencAbc("=ybegin part=2 total=2 line=128 size=6 name=a.bin", "", "=yend size=3 part=2")},
        {},
        {NotPlaced("1 of 2 of a.bin", "no =ypart line gives its place in the file"),
         NotPlaced("2 of 2 of a.bin", "no =ypart line gives its place in the file")}};
  });
  add("YencPlacesThatAreNone", [] {
    const std::string head = "=ybegin part=1 total=2 line=128 size=6 name=";
    return Expected{
        {YencAbc(head + "b0.bin", "=ypart begin=0 end=3", "=yend size=3 part=1") +
         YencAbc(head + "b1.bin", "=ypart begin=-1 end=3", "=yend size=3 part=1") +
         YencAbc(head + "b2.bin", "=ypart begin=3 end=1", "=yend size=3 part=1") +
         YencAbc(head + "b3.bin", "=ypart begin=18446744073709551615 end=3",
                 "=yend size=3 part=1")},
        {},
        {NotPlaced("1 of 2 of b0.bin", "its =ypart line gives no place in the file (bytes 0-3)"),
         NotPlaced("1 of 2 of b1.bin", "no =ypart line gives its place in the file"),
         NotPlaced("1 of 2 of b2.bin", "its =ypart line gives no place in the file (bytes 3-1)"),
         NotPlaced("1 of 2 of b3.bin", "no =ypart line gives its place in the file")}};
  });
  add("YencPartWithoutAPlaceInASet", [] {
    // The part that has no place is missing from its set, and said to be;
    // what arrived is kept as the set's partial file.
    Expected e{
        {YencAbc("=ybegin part=1 total=2 line=128 size=6 name=u.bin", "", "=yend size=3 part=1") +
         YencAbc("=ybegin part=2 total=2 line=128 size=6 name=u.bin", "=ypart begin=4 end=6",
                 "=yend size=3 part=2")},
        {{"u.bin.partial", std::nullopt}},
        {NotPlaced("1 of 2 of u.bin", "no =ypart line gives its place in the file"),
         "What was joined of <out>u.bin is kept as <out>u.bin.partial\n"
         "Missing part 1 of 2 of <out>u.bin"}};
    e.check = [](const std::string&, const std::string& bytes) {
      return bytes.size() == 6 && bytes.compare(3, 3, "abc") == 0;
    };
    return e;
  });
  add("YencSingleSizeBeyondItsData", [] {
    Expected e{
        {YencAbc("=ybegin line=128 size=2000 name=s.bin", "", "=yend size=3 crc32=352441c2")},
        {{"s.bin.partial", "abc"}},
        {"yEnc: size is invalid (3 bytes, expected 2000)!\nFile might not have decoded "
         "correctly.",
         KeepQuestion("s.bin")}};
    e.replies = {Answer::Ok, Answer::No};
    return e;
  });
  add("YencEndWithoutSize", [] {
    Expected e{{YencAbc("=ybegin line=128 size=6 name=n.bin", "", "=yend crc32=352441c2")},
               {{"n.bin.partial", "abc"}},
               {"yEnc: size is invalid (3 bytes, expected 6)!\nFile might not have decoded "
                "correctly.",
                KeepQuestion("n.bin")}};
    e.replies = {Answer::Ok, Answer::No};
    return e;
  });
  add("YencOneOfOneATerabyteOut", [] {
    // Part 1 of 1 is the whole file: three bytes are not a terabyte, and
    // nothing is written out there.
    Expected e{{YencAbc("=ybegin part=1 total=1 line=128 size=1000000000003 name=t.bin",
                        "=ypart begin=1000000000001 end=1000000000003", "=yend size=3 part=1")},
               {{"t.bin.partial", "abc"}},
               {"yEnc part 1 of 1: size is invalid (3 bytes, expected 1000000000003)!\nFile might "
                "not have decoded correctly.",
                KeepQuestion("t.bin")}};
    e.replies = {Answer::Ok, Answer::No};
    return e;
  });
  add("YencOffsetsATerabyteOut", [] {
    return Expected{
        {YencAbc("=ybegin part=2 total=2 line=128 size=1000000000003 name=f.bin",
                 "=ypart begin=1000000000001 end=1000000000003", "=yend size=3 part=2") +
         YencAbc("=ybegin part=2 total=2 line=128 size=6 name=g.bin",
                 "=ypart begin=1000000000001 end=1000000000003", "=yend size=3 part=2") +
         YencAbc("=ybegin part=2 line=128 size=1000000000003 name=h.bin",
                 "=ypart begin=1000000000001 end=1000000000003", "=yend size=3 part=2")},
        {},
        {NotPlaced("2 of 2 of f.bin",
                   "the file's size of 1000000000003 bytes is more than 2 parts of this input "
                   "could hold"),
         NotPlaced("2 of 2 of g.bin",
                   "bytes 1000000000001-1000000000003 lie beyond the file's size of 6"),
         NotPlaced("2 of h.bin",
                   "bytes 1000000000001-1000000000003 lie further out than the parts before it "
                   "could reach")}};
  });
  add("TotalBelowNumber", [] {
    auto lines = Base64Lines(std::string(57 * 3, 'q'));
    // Part 3 of 2 has no place in the file: not joined, and said so.
    return Expected{{FirstPart("t", 2, "t.bin", {lines[0]}) + "\r\n" +
                     Partial("t", 2, 2, lines[1] + "\r\n") + Partial("t", 3, 2, lines[2])},
                    {{"t.bin", std::string(57 * 2, 'q')}},
                    {"Part 3 of 2 of <out>t.bin is numbered above the total: not joined"}};
  });
  add("DuplicatePart", [] {
    auto lines = Base64Lines(std::string(57 * 2, 'd'));
    std::string second = Partial("d", 2, 2, lines[1] + "\r\n");
    return Expected{{FirstPart("d", 2, "d.bin", {lines[0]}) + "\r\n" + second + second},
                    {{"d.bin", std::string(57 * 2, 'd')}},
                    {"Part 2 of 2 of <out>d.bin was met a second time: not joined again"}};
  });
  add("PartOneListedTwice", [] {
    auto lines = Base64Lines(std::string(57 * 2, 'o'));
    std::string first = FirstPart("o", 2, "o.bin", {lines[0]});
    // The second copy of part 1 starts a message of its own (ids may be
    // reused), kept apart under the next free partial name; the one part 2
    // completes the first.
    return Expected{
        {first, first, Partial("o", 2, 2, lines[1])},
        {{"o.bin", std::string(57 * 2, 'o')}, {"o.bin (1).partial", std::string(57, 'o')}},
        {"What was joined of <out>o.bin is kept as <out>o.bin (1).partial\n"
         "Missing part 2 of 2 of <out>o.bin"}};
  });

  // --- lengths announced beyond the data ---
  add("BinHexNameOf255", [] {
    std::string name(255, 'a');
    return Expected{{BinHexText(BinHexStream(name, "hello"), 0)}, {{name, "hello"}}};
  });
  add("BinHexForkOf4GB", [] {
    std::string text = BinHexText(BinHexHeader(5, "g.bin", 0xFFFFFFFFu) + "tiny", 64);
    return Expected{{text}, {{"g.bin.partial", "tiny"}}, {kDataCrc, CutOff("g.bin")}};
  });
  add("BinHexMarkerFirst", [] {
    // A name of 144 bytes: the stream opens with the run marker 0x90, which
    // the name reader takes as the length, so the name it finds is empty.
    std::string name(144, 'b');
    Expected e{{BinHexText(BinHexStream(name, "hello"))}, {{"named.bin", "hello"}}};
    e.prompts = {kInvalidPath};
    e.answers = {"named.bin"};
    return e;
  });
  add("BinHexMarkerLast", [] {
    // The text ends on a bare run marker with no count after it.
    std::string text = BinHexText(BinHexHeader(5, "m.bin", 5) + "hell\x90", 64, 1);
    Expected e{{text}, {{"m.bin.partial", std::nullopt}}, {kDataCrc, CutOff("m.bin")}};
    e.check = [](const std::string&, const std::string& bytes) {
      return bytes.size() <= 5 && bytes.compare(0, 4, "hell") == 0;
    };
    return e;
  });
  // An end line that does not fit the data keeps it as NAME.partial, as the
  // unattended No does, unless the user says Yes.
  add("BtoaCountBeyondData", [] {
    Expected e{
        {"xbtoa Begin b.bin\n" + BtoaGroups("xyz") + "\nxbtoa End N 1000 3e8 E 7b S 16f R 698\n"},
        {{"b.bin.partial", std::string("xyz\0", 4)}},
        BtoaMismatch("size is invalid (4 bytes, expected 1000)!", "b.bin")};
    e.replies = {Answer::Ok, Answer::No};
    return e;
  });
  add("BtoaCountZero", [] {
    Expected e{{"xbtoa Begin b.bin\n" + BtoaGroups("xyz") + "\nxbtoa End N 0 0 E 0 S 0 R 0\n"},
               {{"b.bin.partial", std::string("xyz\0", 4)}},
               BtoaMismatch("size is invalid (4 bytes, expected 0)!", "b.bin")};
    e.replies = {Answer::Ok, Answer::No};
    return e;
  });
  add("BtoaLineDropped", [] {
    // 2,000 bytes are 2,500 characters; without one line of 78 they give 1,937.
    std::string s = BtoaSection("d.bin", Digits(2000));
    const std::size_t line = s.find('\n', s.find('\n') + 1) + 1;
    s.erase(line, 79);
    Expected e{{s},
               {{"d.bin.partial", std::nullopt}},
               BtoaMismatch("size is invalid (1937 bytes, expected 2000)!", "d.bin")};
    e.replies = {Answer::Ok, Answer::No};
    return e;
  });
  add("BtoaCharacterChanged", [] {
    std::string s = BtoaSection("c.bin", Digits(2000));
    s[s.size() / 2] = s[s.size() / 2] == '!' ? '"' : '!';
    Expected e{
        {s}, {{"c.bin.partial", std::nullopt}}, BtoaMismatch("checksum is invalid!", "c.bin")};
    e.replies = {Answer::Ok, Answer::No};
    e.check = [](const std::string&, const std::string& bytes) {
      return bytes.size() == 2000 && bytes != Digits(2000);
    };
    return e;
  });
  add("BtoaCheckFailsAnsweredYes", [] {
    std::string s = BtoaSection("y.bin", Digits(2000));
    s[s.size() / 2] = s[s.size() / 2] == '!' ? '"' : '!';
    Expected e{{s}, {{"y.bin", std::nullopt}}, BtoaMismatch("checksum is invalid!", "y.bin")};
    e.replies = {Answer::Ok, Answer::Yes};
    return e;
  });
  add("BtoaEndLineCountsDiffer", [] {
    Expected e{{"xbtoa Begin b.bin\n" + BtoaGroups("xyz") + "\nxbtoa End N 3 4 E 7b S 16f R 698\n"},
               {{"b.bin.partial", std::string("xyz", 3)}},
               BtoaMismatch("the end line is invalid!", "b.bin")};
    e.replies = {Answer::Ok, Answer::No};
    return e;
  });
  add("BtoaVersion5Checked", [] {
    return Expected{{BtoaSection("v.bin", Digits(500), true)}, {{"v.bin", Digits(500)}}};
  });
  add("BtoaEmptyLineBeforeEndLine", [] {
    // The data stops at the empty line: the end line after it is never read,
    // so nothing checks the data.
    std::string s = BtoaSection("e.bin", Digits(400));
    s.insert(s.find("xbtoa End"), "\n");
    return Expected{{s}, {{"e.bin.partial", Digits(400)}}, {CutOff("e.bin")}};
  });
  add("BtoaOnlyZ", [] {
    return Expected{
        {"xbtoa Begin z.bin\nz\n"}, {{"z.bin.partial", std::string(4, '\0')}}, {CutOff("z.bin")}};
  });
  add("UuLengthOf63OnOneGroup", [] {
    // A length character of 63 on a line of one group gives that group's 3 bytes.
    std::string s = UuSection("u.bin", kFull45 + kCat);
    return Expected{{s.replace(s.find("\n#") + 1, 1, "_")}, {{"u.bin", kFull45 + kCat}}};
  });

  // --- sizes and bytes ---
  add("EmptyFile", [] { return Expected{{""}, {}, {NoHeader("in0.txt")}}; });
  add("OnlyCarriageReturns", [] {
    return Expected{{std::string(1 << 20, '\r')}, {}, {NoHeader("in0.txt")}};
  });
  add("EightBitAndNulInBase64", [] {
    // Such a line is no Base64 text: it ends the data.
    std::string body = "QUJD\r\n" + std::string("QUJD\0\x80\xff", 7) + "A\r\n\r\n";
    return Expected{{"MIME-Version: 1.0\r\n" + MimePartHeader("8.bin") + body}, {{"8.bin", "ABC"}}};
  });
  add("TenMegabyteBase64Line", [] {
    return Expected{{"MIME-Version: 1.0\r\n" + MimePartHeader("m.bin") +
                     std::string(10 << 20, 'A') + "\r\n\r\n"},
                    {{"m.bin", std::string((10 << 20) / 4 * 3, '\0')}}};
  });
  add("TenMegabyteUuLine", [] {
    std::string s = UuSection("l.bin", kFull45 + kCat);
    s.insert(s.find("\n#") + 1, std::string(10 << 20, 'M') + "\n");
    Expected e{{s}, {{"l.bin", std::nullopt}}};
    e.check = [](const std::string&, const std::string& bytes) {
      return bytes.compare(0, 45, kFull45) == 0 && bytes.size() < 4u << 20;
    };
    return e;
  });
  add("TenMegabyteBtoaLine", [] {
    return Expected{{"xbtoa Begin t.bin\n" + std::string(10 << 20, '!') +
                     "\nxbtoa End N 8388608 800000 E 0 S 800000 R 0\n"},
                    {{"t.bin", std::string(8 << 20, '\0')}}};
  });
  add("TenMegabyteBinHexLine", [] {
    std::string data(7 << 20, '\0');
    return Expected{{BinHexText(BinHexStream("h.bin", data), 0)}, {{"h.bin", data}}};
  });
  return c;
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, BoundedAndContained) {
  const Expected e = GetParam().make();
  HangGuard guard(GetParam().label);
  OperationRig rig;
  const std::string in = rig.dir / "in/";
  const std::string out = rig.dir / "out/";
  std::filesystem::create_directories(in);
  std::filesystem::create_directories(out);
  std::vector<std::string> tree{"in/", "out/"};
  for (std::size_t i = 0; i < e.inputs.size(); ++i) {
    const std::string name = "in" + std::to_string(i) + ".txt";
    WriteFile(in + name, e.inputs[i]);
    rig.files.push_back(in + name);
    tree.push_back("in/" + name);
  }
  for (const auto& [name, bytes] : e.outputs) tree.push_back("out/" + name);
  std::sort(tree.begin(), tree.end());
  rig.options.DefaultDirectory = out;
  for (const std::string& name : e.answers)
    rig.host.filenameAnswers.push_back(Reply(FilenameResult::Ok, out, name));
  rig.host.answers.assign(e.replies.begin(), e.replies.end());

  const bool failed = rig.Run();

  // "<out>" in an expected message stands for the output directory.
  std::vector<std::string> messages = e.messages;
  for (std::string& m : messages) {
    for (auto at = m.find("<out>"); at != std::string::npos; at = m.find("<out>", at + out.size()))
      m.replace(at, 5, out);
  }
  EXPECT_EQ(rig.host.MessageTexts(), messages);
  EXPECT_EQ(rig.Prompts(), e.prompts);
  EXPECT_EQ(Entries(rig.dir.Path()), tree);
  for (std::size_t i = 0; i < e.inputs.size(); ++i) {
    EXPECT_TRUE(HasBytes(rig.files[i], e.inputs[i])) << "input " << i << " was changed";
  }
  for (const auto& [name, bytes] : e.outputs) {
    if (bytes) {
      EXPECT_TRUE(HasBytes(out + name, *bytes));
    } else if (e.check) {
      EXPECT_TRUE(e.check(name, TryReadFile(out + name).value_or(""))) << name;
    }
  }
  // "Completed!" only of a run that did not fail.
  EXPECT_TRUE(rig.host.finalStatus.starts_with(failed ? "Decode Operation Ended! "
                                                      : "Decode Operation Completed! "))
      << rig.host.finalStatus;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Hostile, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- names shown on a terminal ---

// The names are shown on a wide terminal, so that nothing is cut, with stdin
// on /dev/null, so that the program asks nothing and answers itself.
TEST(TerminalNames, ShownEscapedNeverInterpreted) {
  const char* korv32 = std::getenv("KORV32");
  if (!korv32 || !*korv32) GTEST_SKIP() << "KORV32 is not set";
  HangGuard guard("TerminalNames");
  ScratchDir dir;
  const std::string rlo = "\xe2\x80\xae";  // U+202E, right-to-left override
  const std::string csi = "\xc2\x9b";      // U+009B, the C1 control sequence introducer
  // An input whose own name would retitle the window, and one that would
  // clear the screen; the sections' names reorder text and start a sequence.
  const std::string first = dir / ("in\x1b]0;owned\x07" + rlo + ".txt");
  const std::string second = dir / "x\x1b[2J.txt";
  WriteFile(first,
            UuSection("evil" + rlo + "txt.exe", "1") + MimeMessage("c1" + csi + "31m.bin", "2"));
  WriteFile(second, "nothing encoded here\n");
  std::filesystem::create_directory(dir / "out");

  TerminalRun run =
      RunOnTerminal({korv32, "--console", "/D", first, second, dir / "out/"}, std::nullopt, 400);
  if (!run.started) GTEST_SKIP() << "no pseudo-terminal to be had";

  // The decoded files' names lose the bidi and C1 controls.
  EXPECT_TRUE(HasBytes(dir / "out/eviltxt.exe", "1"));
  EXPECT_TRUE(HasBytes(dir / "out/c131m.bin", "2"));
  // Nothing reached the terminal that it would act on: no BEL, no bidi
  // override, no C1 control, and no escape sequence but the program's own
  // "erase to end of line".
  const std::string& out = run.output;
  EXPECT_EQ(out.find('\x07'), std::string::npos) << out;
  EXPECT_EQ(out.find(rlo), std::string::npos) << out;
  EXPECT_EQ(out.find(csi), std::string::npos) << out;
  for (std::size_t p = out.find('\x1b'); p != std::string::npos; p = out.find('\x1b', p + 1)) {
    EXPECT_EQ(out.compare(p, 3, "\x1b[K"), 0) << "escape sequence at " << p << ": " << out;
  }
  // The names are there, in a form the user can read.
  EXPECT_NE(out.find("x\\e[2J.txt"), std::string::npos) << out;
  EXPECT_NE(out.find("in\\e]0;owned\\x07\\u202E.txt"), std::string::npos) << out;
  // The second input held no section: one of two, it is a note, no failure.
  EXPECT_NE(out.find("no attachment in "), std::string::npos) << out;
  EXPECT_EQ(run.status, 0) << out;
}

}  // namespace
}  // namespace korv::test
