// SPDX-License-Identifier: MIT
#include "decode/scanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/format_table.h"
#include "decode/line_select.h"
#include "decode/section_headers.h"
#include "scan_fixture.h"
#include "support/scratch_dir.h"

namespace korv {
namespace {

// Checks how encoded sections are found in mail text, from the scan of header lines up to the
// search that a decode run repeats on one input. Rows of text go through a ScanFixture, whose
// small input buffer and scripted host stand in for a real file and user. A scan is judged by the
// kind it returns, the format and values it fills in, and the line at which it leaves the input,
// since decoding goes on from there. Later tests drive FindNextSection, which adds the error
// message, detection by contents and the manual choice, and keeps state in the context between
// calls.
const std::string kUuFull = "M" + std::string(60, '5');  // 45 bytes
// The length character must agree with the line: "h" is 45 in the XX alphabet, as "M" is in UU (77
// - 32), and 45 bytes make 15 groups of 4, so 60 characters. Both strings are built at start-up in
// order of definition, so they must stay above the tables that copy them.
const std::string kXxFull = "h" + std::string(60, 'k');

// One text and what a scan of it must yield. A row with result 0 can stop there: the test returns
// before it looks at the remaining fields, so their defaults are not expectations.
struct HeaderCase {
  const char* what;
  std::string text;
  int result;  // SectionKind: 0 none, 1 single, 2 multipart
  CodeFormat format = CodeFormat::MIME;
  std::string name = "";
  std::string next = "";  // the line the input is left at
  std::string id = "";
  uint32_t number = 0;
  uint32_t total = 0;
  // Compared with the context's flag and not with the found values, because the scan records the
  // btoa version in the context.
  bool btoa5 = false;
};

// One test body serves all the tables below; a new kind of header needs just a row, or a table
// with its own instantiation.
class ScanHeaderTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ScanHeaderTable, FindsSectionFormatNameAndDataLine) {
  const HeaderCase& c = GetParam();
  ScanFixture f(c.text);
  // A format the scan should leave alone when nothing implies another.
  CodeFormat fmt = CodeFormat::BinHex;
  // Fresh for each row, so a name, id or number seen afterwards was put there by this scan.
  SectionValues found;
  SectionKind r = ScanHeader(f.ctx, *f.ctx.input, fmt, found);
  // ASSERT and not EXPECT: with the wrong kind of section the comparisons below would just pile up
  // misleading failures.
  ASSERT_EQ(static_cast<int>(r), c.result) << c.what;
  if (r == SectionKind::None) return;
  EXPECT_EQ(fmt, c.format) << c.what;
  EXPECT_EQ(found.name, c.name) << c.what;
  // Reading the line consumes it, so this can be asked once per fixture, and only after the scan.
  EXPECT_EQ(f.NextLine(), c.next) << c.what;
  EXPECT_EQ(found.id, c.id) << c.what;
  EXPECT_EQ(found.number, c.number) << c.what;
  EXPECT_EQ(found.total, c.total) << c.what;
  EXPECT_EQ(f.ctx.btoaVersion5, c.btoa5) << c.what;
}

// The rows fix which name belongs to which data. A name counts for the header block it stands in:
// a boundary, or an encoding that is not read, drops it. A part without a name gets one made up
// from its type, image/gif giving attachment.gif. That differs from a part whose name is unusable:
// ".." leaves the name empty here and the part is still reported. The last column matters as much,
// since a data line swallowed by the scan would be lost to the decoder.
const HeaderCase kMimeCases[] = {
    {"name, then encoding",
     "From: x\nContent-Type: application/octet-stream; name=\"a.bin\"\n"
     "Content-Transfer-Encoding: base64\n\nQUJD\n",
     1, CodeFormat::MIME, "a.bin", "QUJD"},
    {"encoding, then name; blank lines before data",
     "Content-Transfer-Encoding: base64\nContent-Type: x; name=\"a.bin\"\n\n\n\r\nQUJD\n", 1,
     CodeFormat::MIME, "a.bin", "QUJD"},
    {"filename= of a disposition",
     "Content-Disposition: attachment; filename=\"a.bin\"\nContent-Transfer-Encoding: base64\n"
     "\nQUJD\n",
     1, CodeFormat::MIME, "a.bin", "QUJD"},
    {"an unquoted value ends at the next parameter",
     "Content-Type: x; name=a.bin; x=1\nContent-Transfer-Encoding: base64\n\nQUJD\n", 1,
     CodeFormat::MIME, "a.bin", "QUJD"},
    {"no blank after the colon",
     "Content-Type: x; name=\"a.bin\"\nContent-Transfer-Encoding:base64\n\nQUJD\n", 1,
     CodeFormat::MIME, "a.bin", "QUJD"},
    {"blanks and tabs after the colon",
     "Content-Type: x; name=\"a.bin\"\nContent-Transfer-Encoding: \t  BASE64\n\nQUJD\n", 1,
     CodeFormat::MIME, "a.bin", "QUJD"},
    // The part has no encoding, and so is saved as it was sent.
    {"ENCODING: at the start of a line is no header",
     "ENCODING: BASE64\nContent-Type: x; name=\"a.bin\"\n\nQUJD\n", 1, CodeFormat::MIME, "a.bin",
     "QUJD"},
    {"a name after the header of a Base64 text body is not its name",
     "Content-Transfer-Encoding: base64\n\nQUFB\n\nContent-Type: x; name=\"b.bin\"\n\nQkJC\n", 1,
     CodeFormat::MIME, "b.bin", "QkJC"},
    {"a name in a header of an encoding we don't read is dropped with it",
     "Content-Type: text/plain; name=\"a.txt\"\nContent-Transfer-Encoding: x-gzip64\n\ntext\n"
     "--b\nContent-Type: image/gif\nContent-Transfer-Encoding: base64\n\nR0lG\n",
     1, CodeFormat::MIME, "attachment.gif", "R0lG"},
    {"a boundary drops the name before it",
     "Content-Type: x; name=\"a.bin\"\n--b\nContent-Transfer-Encoding: base64\n"
     "Content-Type: application/octet-stream\n\nQUJD\n",
     1, CodeFormat::MIME, "attachment.bin", "QUJD"},
    {"filename wins over name",
     "Content-Type: x; name=\"a.bin\"\nContent-Disposition: y; filename=\"b.bin\"\n"
     "Content-Transfer-Encoding: base64\n\nQUJD\n",
     1, CodeFormat::MIME, "b.bin", "QUJD"},
    {"folded fields",
     "Content-Type: application/pdf;\n\tname=\"long\n name.pdf\"\nContent-Transfer-Encoding:\n"
     "  base64\n\nQUJD\n",
     1, CodeFormat::MIME, "long name.pdf", "QUJD"},
    {"data right after the header, without a blank line",
     "Content-Type: x; name=a\nContent-Transfer-Encoding: base64\nQUJD\n", 1, CodeFormat::MIME, "a",
     "QUJD"},
    {"a hostile name keeps only its last component",
     "Content-Type: x; name=\"../../etc/passwd\"\nContent-Transfer-Encoding: base64\n\nQUJD\n", 1,
     CodeFormat::MIME, "passwd", "QUJD"},
    {"a name that is no usable name still takes the part",
     "Content-Type: x; name=\"..\"\nContent-Transfer-Encoding: base64\n\nQUJD\n", 1,
     CodeFormat::MIME, "", "QUJD"},
    {"the header block never ends",
     "Content-Type: x; name=a\nContent-Transfer-Encoding: base64\nX-A: 1", 1, CodeFormat::MIME, "a",
     "<eof>"},
    {"the input ends inside the last header line",
     "Content-Transfer-Encoding: base64\nContent-Type: x; name=\"a.bin\"", 1, CodeFormat::MIME,
     "a.bin", "<eof>"},
    {"lines wrapped without their blank continue the field",
     "Content-Type: application/zip;\nx-unix-mode=0600;\nname=\"a.zip\"\n"
     "Content-Transfer-Encoding: base64\n\nQUJD\n",
     1, CodeFormat::MIME, "a.zip", "QUJD"},
    {"a line without a colon before the body is the body",
     "Content-Type: x; name=\"a.bin\"\nContent-Transfer-Encoding: base64\nQUJD\nQUJD\n", 1,
     CodeFormat::MIME, "a.bin", "QUJD"},
    // UU data lines may hold a colon early, as a field line does.
    {"a begin line right after a header is no continuation",
     "Subject: x\nbegin 644 u.bin\nM9:" + std::string(58, '5') + "\nend\n", 1, CodeFormat::UU,
     "u.bin", "M9:" + std::string(58, '5')},
};
// The prefix keeps the test names of the tables apart, as the row numbers in them start again from
// 0 for each table.
INSTANTIATE_TEST_SUITE_P(Mime, ScanHeaderTable, ::testing::ValuesIn(kMimeCases));

// A begin line counts only if the line after it can be UU or XX data. "*" means 42 - 32 = 10
// bytes, which need 16 characters with the last group padded or 14 without, and both are accepted.
// "Mabc" promises 45 bytes and brings three characters, so there is no section. A begin line with
// nothing after it cannot be checked and is no section either. The data line that was looked at
// must still be there to read afterwards.
const HeaderCase kUuXxCases[] = {
    {"full UU line", "text\nbegin 644 file.txt\n" + kUuFull + "\nend\n", 1, CodeFormat::UU,
     "file.txt", kUuFull},
    {"full XX line", "begin 644 file.txt\n" + kXxFull + "\nend\n", 1, CodeFormat::XX, "file.txt",
     kXxFull},
    // 10 bytes as sharutils uuencode and uuenview -x write them: last group padded.
    {"padded UU line", "begin 644 ten.bin\n*,#$R,S0U-C<X.0``\n`\nend\n", 1, CodeFormat::UU,
     "ten.bin", "*,#$R,S0U-C<X.0``"},
    {"padded XX line", "begin 644 ten.bin\n8A12mAnEpBXQsCE++\n+\nend\n", 1, CodeFormat::XX,
     "ten.bin", "8A12mAnEpBXQsCE++"},
    {"unpadded UU line", "begin 644 ten.bin\n*,#$R,S0U-C<X.0\nend\n", 1, CodeFormat::UU, "ten.bin",
     "*,#$R,S0U-C<X.0"},
    {"empty file", "begin 600 empty\n`\nend\n", 1, CodeFormat::UU, "empty", "`"},
    {"quoted name with blanks", "BEGIN 644   \"my file.txt\"  \n" + kUuFull + "\n", 1,
     CodeFormat::UU, "my file.txt", kUuFull},
    // As uuencode writes it; only a name quoted as a whole loses its quotes.
    {"name holding a quote", "begin 644 it\"s here.bin\n" + kUuFull + "\n", 1, CodeFormat::UU,
     "it\"s here.bin", kUuFull},
    {"hostile name", "begin 644 ../../x\n" + kUuFull + "\n", 1, CodeFormat::UU, "x", kUuFull},
    {"begin 644 without a name", "begin 644\n" + kUuFull + "\n", 1, CodeFormat::UU,
     "attachment.bin", kUuFull},
    {"begin without mode digits is passed over", "begin here\nbegin 644 b\n" + kUuFull + "\n", 1,
     CodeFormat::UU, "b", kUuFull},
    {"length character does not fit", "begin 644 x\nMabc\nend\n", 0},
    {"begin in prose is passed over and the scan goes on",
     "begin 2 weeks from now, says the plan.\nSee you.\nbegin 644 b\n" + kUuFull + "\n", 1,
     CodeFormat::UU, "b", kUuFull},
    {"begin line at the end of the input", "text\nbegin 644 a.txt\n", 0},
    {"begin line at the end, no line end", "begin 644 a.txt", 0},
};
INSTANTIATE_TEST_SUITE_P(UuXx, ScanHeaderTable, ::testing::ValuesIn(kUuXxCases));

// A btoa opening without a name leaves the name empty, where a UU one gets attachment.bin. BinHex
// has its name in the data: the first two characters after the colon, "#'", are 2 and 6, which
// give the byte 2 * 4 + 0 = 8, the length of "aaab.txt". The scan therefore has to decode the data
// line for the name and yet leave it unread, as the last column demands.
const HeaderCase kBtoaBinHexCases[] = {
    {"btoa", "xbtoa Begin data.tar\n&i<X6z\n", 1, CodeFormat::BtoA, "data.tar", "&i<X6z"},
    {"btoa 5", "xbtoa5 78 data.tar Begin\n&i<X6z\n", 1, CodeFormat::BtoA, "data.tar", "&i<X6z", "",
     0, 0, true},
    {"btoa without a name", "xbtoa Begin\n&i<X6z\n", 1, CodeFormat::BtoA, "", "&i<X6z"},
    {"btoa end line is passed over", "xbtoa End N 1 1 E 1 S 1 R 1\nxbtoa Begin /tmp/b\nzz\n", 1,
     CodeFormat::BtoA, "b", "zz"},
    // As perl Convert::BinHex writes it.
    {"BinHex standard opening",
     "(This file must be converted with BinHex 4.0)\n"
     ":#'&KB@)ZG(Kd!&4&@&4dG(Kd!!!!!!!-!!!!!$pjD'9XE'mJGfpbE'3+`R)!!!!\n!:\n",
     1, CodeFormat::BinHex, "aaab.txt",
     ":#'&KB@)ZG(Kd!&4&@&4dG(Kd!!!!!!!-!!!!!$pjD'9XE'mJGfpbE'3+`R)!!!!"},
    // As macutils binhex writes it: other words, and a blank line before the
    // data, where the section starts.
    {"BinHex opening of another encoder",
     "(This file must be converted; you knew that already.)\n\n"
     ":#'&KB@)ZG(Kd!&4&@&40380\"!*!&$!!!!!#qefKPE'a[)(G[FQaN#X*b!!!:\n",
     1, CodeFormat::BinHex, "aaab.txt",
     ":#'&KB@)ZG(Kd!&4&@&40380\"!*!&$!!!!!#qefKPE'a[)(G[FQaN#X*b!!!:"},
    {"several blank lines, one of white space, before the BinHex data",
     "(This file must be converted with BinHex 4.0)\r\n\r\n \t\r\n\r\n"
     ":#'&KB@)ZG(Kd!&4&@&40380\"!*!&$!!!!!#qefKPE'a[)(G[FQaN#X*b!!!:\r\n",
     1, CodeFormat::BinHex, "aaab.txt",
     ":#'&KB@)ZG(Kd!&4&@&40380\"!*!&$!!!!!#qefKPE'a[)(G[FQaN#X*b!!!:"},
};
INSTANTIATE_TEST_SUITE_P(BtoaBinHex, ScanHeaderTable, ::testing::ValuesIn(kBtoaBinHexCases));

// A later part holds bare data, so the scan stops after its header, with no name and with the
// format it was passed, here BinHex, unchanged. Part 1 holds the start of the enclosed message, so
// the scan goes on to the real header and takes name and format from it, but still answers 2 so
// that the caller knows that more parts belong to it.
const HeaderCase kPartialCases[] = {
    {"part 2 returns at once",
     "Content-Type: message/partial; number=2; total=3;\n id=\"abc@host\"\nX: y\n\nQUJD\n", 2,
     CodeFormat::BinHex, "", "QUJD", "abc@host", 2, 3},
    {"part 1 goes on into the enclosed message",
     "Content-Type: Message/Partial; id=\"abc@host\"; number=1; total=2\n\n"
     "Content-Type: x; name=\"a.bin\"\nContent-Transfer-Encoding: base64\n\nQUJD\n",
     2, CodeFormat::MIME, "a.bin", "QUJD", "abc@host", 1, 2},
    {"part 1 holding a begin section",
     "Content-Type: message/partial; id=\"q\"; number=1; total=2\n\nbegin 644 u\n" + kUuFull + "\n",
     2, CodeFormat::UU, "u", kUuFull, "q", 1, 2},
    {"incomplete parameters at the end of the input",
     "Content-Type: message/partial; id=\"q\"; number=1\n", 0},
};
INSTANTIATE_TEST_SUITE_P(Partial, ScanHeaderTable, ::testing::ValuesIn(kPartialCases));

// Parts of a message split by mpack: each names its place in the whole, with one id.
TEST(ScanHeader, MpackPartialMessage) {
  // The shell's exit status tells whether the tool is there; without it the test is skipped and
  // does not fail.
  if (std::system("command -v mpack >/dev/null 2>&1") != 0) GTEST_SKIP() << "mpack not installed";
  test::ScratchDir scratch;
  ASSERT_TRUE(scratch.Ok());
  const std::filesystem::path dir = scratch.Path();
  {
    // The inner block closes the stream, so that all the bytes are on disk before mpack reads the
    // file.
    std::ofstream bin(dir / "r.bin", std::ios::binary);
    // 4000 bytes become 5336 Base64 characters, which cannot fit in two parts of at most 1500; the
    // check for a total above 2 rests on that.
    for (int i = 0; i < 4000; ++i) bin.put(static_cast<char>(i * 7919 % 251));
  }
  // The subject is given because mpack would otherwise ask for one and the test would hang. The
  // parts are written as part.01, part.02 and so on in the scratch directory.
  const std::string cmd = "cd '" + dir.string() + "' && mpack -s s -m 1500 -o part r.bin";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  std::string id;
  // Part 1 has to come first: its id is kept and the one of part 2 is compared with it.
  for (uint32_t part = 1; part <= 2; ++part) {
    ScanFixture f("");
    // Replaces the empty text of the fixture with the real file.
    ASSERT_EQ(f.ctx.input->Open((dir / ("part.0" + std::to_string(part))).string()),
              FileCause::None);
    // Starts as UU so that MIME after part 1 can only have come from the scan.
    CodeFormat fmt = CodeFormat::UU;
    SectionValues found;
    EXPECT_EQ(ScanHeader(f.ctx, *f.ctx.input, fmt, found), SectionKind::Multipart);
    EXPECT_EQ(found.number, part);
    EXPECT_GT(found.total, 2u);
    EXPECT_FALSE(found.id.empty());
    if (part == 1) {
      id = found.id;
      EXPECT_EQ(found.name, "r.bin");
      EXPECT_EQ(fmt, CodeFormat::MIME);
    } else {
      EXPECT_EQ(found.id, id);
      // The name stands in the enclosed header, which travels in part 1 alone; the id is what ties
      // this part to it.
      EXPECT_EQ(found.name, "");
    }
  }
}

// Covers what is enough to accept a part. Number 2 without a total will do, and so will a number
// that cannot be read, which comes out as 0 when a total is there. An id alone is refused, though
// it has been stored by then, so a caller must go by the result and not by a filled id.
TEST(ReadPartialParams, NumbersAndIds) {
  struct Case {
    std::string text;
    bool ok;
    std::string id;
    uint32_t number, total;
  } cases[] = {
      {"type: message/partial; number=2; id=\"a\"", true, "a", 2, 0},  // no total needed
      {"type: message/partial; number=1; id=\"a\"\n total=  +4", true, "a", 1, 4},
      {"type: message/partial; id=unquoted; number=x; total=2", true, "unquoted", 0, 2},
      {"type: message/partial; id=\"a\"\nX: y", false, "a", 0, 0},
  };
  for (const Case& c : cases) {
    ScanFixture f(c.text);
    std::string line;
    // The caller hands over the field's first line already read; the function reads the folded
    // lines after it from the input itself. In the second row the total is found that way, on the
    // line after the id.
    ASSERT_TRUE(f.ctx.input->ReadLine(line));
    SectionValues found;
    EXPECT_EQ(ReadPartialParams(*f.ctx.input, line, found), c.ok) << c.text;
    EXPECT_EQ(found.id, c.id) << c.text;
    EXPECT_EQ(found.number, c.number) << c.text;
    EXPECT_EQ(found.total, c.total) << c.text;
  }
}

TEST(ScanHeader, StopsWhenSkipIsPressed) {
  ScanFixture f(
      "a\nb\nc\nContent-Type: x; name=\"a\"\nContent-Transfer-Encoding: base64\n\nQQ==\n");
  // The scan pumps once for each line, so the skip is noticed at "b" and "c" is the next line
  // unread. The complete header further down shows that the scan really stopped and did not just
  // run out of text.
  f.host.skipAtPump = 2;
  CodeFormat fmt = CodeFormat::MIME;
  SectionValues found;
  EXPECT_EQ(ScanHeader(f.ctx, *f.ctx.input, fmt, found), SectionKind::None);
  EXPECT_EQ(f.NextLine(), "c");
}

// Text with nothing to decode is passed over where it lies in the input's
// buffer; lines that nearly open a section must not hide the one that does,
// and the scan must stop at the same line, with a pump for every line before
// it, whatever the buffer size and wherever its ends fall.
TEST(ScanHeader, PassesOverTextAtAnyBufferSize) {
  // Each line here comes close to something the scan looks for: a begin without a mode, a cut-off
  // opening, a boundary with a colon, a lone CR, a colon in the wrong place.
  std::string filler;
  for (int i = 0; i < 200; ++i) {
    filler +=
        "the of and to\nbegins at once\nBEGIN now\nbegin x\nxbto\n(This file\n"
        "--boundary: x\n-- :\n\n\r\n\r\nlone\rcr\r\nwidth=100% a=b\nno colon here\n"
        "word :\n:colon first\nbindings\n";
    // Lines of 0 to 36 characters shift each round against the buffer ends, so the near misses are
    // cut at many different places. The whole comes to roughly 35,000 characters, which only the
    // largest buffer below holds at once.
    filler += std::string(static_cast<std::size_t>(i % 37), 'w') + "\r\n";
  }
  struct Case {
    const char* what;
    std::string section;
    CodeFormat format;
    std::string name, next;
  } cases[] = {
      {"uu", "BeGiN 644 a.bin\r\n" + kUuFull + "\n", CodeFormat::UU, "a.bin", kUuFull},
      {"btoa", "XBTOA Begin b.bin\nzz\n", CodeFormat::BtoA, "b.bin", "zz"},
      {"mime",
       "Subject : x\nContent-Type: x; name=\"m.bin\"\nContent-Transfer-Encoding: base64\n"
       "\nQUJD\n",
       CodeFormat::MIME, "m.bin", "QUJD"},
      {"yenc", "=ybegin line=128 size=2 name=y.bin\n**\n=yend size=2\n", CodeFormat::Yenc, "y.bin",
       "**"},
      {"mime part after its boundary",
       "From x\n--XYZ\nContent-Type: x; name=\"p.bin\"\nContent-Transfer-Encoding: "
       "base64\n\nQUJD\n",
       CodeFormat::MIME, "p.bin", "QUJD"},
      {"none", "", CodeFormat::BinHex, "", "<eof>"},
  };
  for (const Case& c : cases) {
    // A buffer of two characters holds no line of more than one: the scan
    // then reads every line, and the other sizes must do as it does.
    long pumpsReadingEveryLine = -1;
    // Size 2 must stay first: its run sets the pump count that the other sizes are measured
    // against.
    for (std::size_t size : {2u, 7u, 16u, 61u, 64u, 65u, 129u, 4096u, 262144u}) {
      const std::string text = filler + c.section;
      ScanFixture f(text);
      // The input is exchanged for one of the wanted size, and the text attached anew, as the
      // fixture's own source goes with its input.
      f.ctx.input = std::make_unique<TextInput>(size);
      f.ctx.input->Attach(std::make_unique<MemorySource>(text));
      CodeFormat fmt = CodeFormat::BinHex;
      SectionValues found;
      const SectionKind r = ScanHeader(f.ctx, *f.ctx.input, fmt, found);
      const std::string where = std::string(c.what) + " at buffer size " + std::to_string(size);
      // The row without a section runs to the end of the text and must leave the format as it was
      // passed in.
      EXPECT_EQ(r, c.section.empty() ? SectionKind::None : SectionKind::Single) << where;
      EXPECT_EQ(fmt, c.format) << where;
      EXPECT_EQ(found.name, c.name) << where;
      EXPECT_EQ(f.NextLine(), c.next) << where;
      if (c.format == CodeFormat::MIME) {
        // The filler's own "--boundary: x" must not be left behind as the boundary; only the row
        // with a real "--XYZ" line before its header has one.
        EXPECT_EQ(f.ctx.mimeBoundary, c.name == "p.bin" ? "XYZ" : "") << where;
      }
      // -1 marks the first run of a case, as a count of pumps cannot be negative.
      if (pumpsReadingEveryLine < 0) pumpsReadingEveryLine = f.host.pumps;
      EXPECT_EQ(f.host.pumps, pumpsReadingEveryLine) << where;
    }
  }
}

// A test encoder for the 6-bit BinHex characters, to build header bytes.
std::string BinHexChars(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Three bytes make four characters, and a short last group is filled with zero bytes. So 3, 'a',
  // 'b' (03 61 62) becomes the alphabet's characters 0, 54, 5 and 34. A test that needs a line to
  // end early must use a multiple of three bytes, or the filling looks like a NUL.
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t g = 0;
    for (std::size_t j = 0; j < 3; ++j) g = (g << 8) | (i + j < bytes.size() ? bytes[i + j] : 0);
    for (int shift = 18; shift >= 0; shift -= 6) out += kBinHexAlphabet[(g >> shift) & 0x3F];
  }
  return out;
}

// The scanner hands every line that starts as a row's section start to that
// format's header parser: a row with a section start and no parser would
// leave its lines to nobody.
TEST(SectionHeaders, EveryFormatWithASectionStartHasAParser) {
  // Compares two yes-or-no answers, so a parser for a format without a section start fails here as
  // well.
  for (const FormatRow& row : FormatTable())
    EXPECT_EQ(HeaderParserOf(row.format) != nullptr, !row.sectionStart.empty()) << row.optionName;
}

TEST(DecodeBinHexName, LengthRunsAndNul) {
  DecodeTables t;
  BuildDecodeTables(t);
  struct Case {
    // The first byte is the length of the name after runs are expanded. In the third row 0x90, 4
    // means four "x" in all, one of which is already written, so three are added and "y" makes
    // five. In the fourth the run would reach nine and stops at the length of 3.
    std::vector<uint8_t> bytes;
    std::string name;
  } cases[] = {
      {{3, 'a', 'b', 'c', 0}, "abc"},
      {{0, 'a'}, ""},
      {{5, 'x', 0x90, 4, 'y'}, "xxxxy"},  // a run of 4 in all
      {{3, 'x', 0x90, 9, 'y'}, "xxx"},    // a run is cut at the length
      {{3, 'a', 0x90, 0, 'b'},
       "a\x90"
       "b"},                          // marker 0 is the marker byte itself
      {{4, 'a', 'b', 0, 'c'}, "ab"},  // the name ends at a NUL
      {{9, 'a', 'b'}, "ab"},          // the line ends before the name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeBinHexName(BinHexChars(c.bytes), t.binhex), c.name);
  }
  EXPECT_EQ(DecodeBinHexName("", t.binhex), "");
}

TEST(ScanHeader, BinHexNameIsMadeSafe) {
  // The length 7 covers "../../x". The path shows only once the characters are decoded, so the
  // name has to be reduced to its last component after decoding, not in the text of the line.
  ScanFixture f("(This file must be converted with BinHex 4.0)\n:" +
                BinHexChars({7, '.', '.', '/', '.', '.', '/', 'x'}) + "\n");
  CodeFormat fmt = CodeFormat::MIME;
  SectionValues found;
  EXPECT_EQ(ScanHeader(f.ctx, *f.ctx.input, fmt, found), SectionKind::Single);
  EXPECT_EQ(fmt, CodeFormat::BinHex);
  EXPECT_EQ(found.name, "x");
}

// The header ends at the first blank line, and further blank lines are passed over too. Without
// one the input is used up, as the third row shows; in the last row the header is empty and the
// blank line comes at once.
TEST(SkipPartHeader, LeavesInputAtFirstDataLine) {
  struct Case {
    std::string text, next;
  } cases[] = {
      {"X: 1\nY: 2\n\n\n\nQUJD\n", "QUJD"},
      {"X: 1\r\n\r\r\n \nQUJD\n", "QUJD"},  // a lone CR and one character count as blank
      {"X: 1\nY: 2", "<eof>"},
      {"\nQUJD\n", "QUJD"},
  };
  for (const Case& c : cases) {
    ScanFixture f(c.text);
    SkipPartHeader(*f.ctx.input);
    EXPECT_EQ(f.NextLine(), c.next) << c.text;
  }
}

// --- FindNextSection ---

const char* kNoHeaderText =
    "Unable to find file header info:\nin.txt\nPlease refer to help file for troubleshooting "
    "this type of problem!";

TEST(FindNextSection, ReportsSectionsThenEndsQuietly) {
  ScanFixture f("begin 644 a\n" + kUuFull + "\nend\nxbtoa Begin b\nzz\n");
  // Left-over values, as from an earlier file: the search has to replace the format and take back
  // the version 5 mark.
  f.ctx.section.format = CodeFormat::MIME;
  f.ctx.btoaVersion5 = true;
  EXPECT_EQ(FindNextSection(f.ctx), SectionKind::Single);
  EXPECT_EQ(f.ctx.section.format, CodeFormat::UU);
  EXPECT_EQ(f.ctx.section.name, "a");
  EXPECT_FALSE(f.ctx.btoaVersion5);
  EXPECT_EQ(f.host.statuses.back(), "Scanning File Header: in.txt");
  EXPECT_EQ(f.host.progress.back(), 0);

  // Drops the first section's values, so that what is checked next comes from the second search.
  // That search starts at the UU data still unread and has to pass over it and the "end" line.
  f.ctx.section.Clear();
  EXPECT_EQ(FindNextSection(f.ctx), SectionKind::Single);
  EXPECT_EQ(f.ctx.section.format, CodeFormat::BtoA);
  EXPECT_EQ(f.ctx.section.name, "b");

  EXPECT_EQ(FindNextSection(f.ctx), SectionKind::None);
  // A search that finds nothing is counted too. The count is how a file with no section at all is
  // told from one whose sections are used up.
  EXPECT_EQ(f.ctx.scanCount, 3);
  EXPECT_TRUE(f.host.messages.empty());  // only a first scan complains
}

TEST(FindNextSection, NoHeaderOnFirstScanAsks) {
  for (Answer answer : {Answer::Ok, Answer::Cancel}) {
    // The begin line is a near miss: "M" asks for 45 bytes and the line is too short for them.
    ScanFixture f("just text\nbegin 644 x\nMabc\n");
    f.host.answers.push_back(answer);
    EXPECT_EQ(FindNextSection(f.ctx), SectionKind::None);
    ASSERT_EQ(f.host.messages.size(), 1u);
    const Message& m = f.host.messages[0];
    EXPECT_EQ(m.text, kNoHeaderText);
    EXPECT_EQ(m.caption, "Error:");
    EXPECT_EQ(m.buttons, Buttons::OkCancel);
    EXPECT_EQ(m.icon, Icon::Error);
    // Ok gives up this file alone and leaves both flags unset; Cancel sets both, to end the file
    // and the whole run.
    EXPECT_EQ(f.ctx.run.abortRequested, answer == Answer::Cancel);
    EXPECT_EQ(f.ctx.run.skipRequested, answer == Answer::Cancel);
    EXPECT_EQ(f.NextLine(), "just text");  // back where the scan started
  }
}

TEST(FindNextSection, SkipDuringScanShowsNothing) {
  ScanFixture f("a\nb\nc\n");
  // Skipping ends this first scan without a section as well, but that is the user's wish, so the
  // message about a missing header must stay away.
  f.host.skipAtPump = 1;
  EXPECT_EQ(FindNextSection(f.ctx), SectionKind::None);
  EXPECT_TRUE(f.host.messages.empty());
}

TEST(FindNextSection, ByContentsOverridesHeaderButNeverWithBtoa) {
  struct Case {
    std::string text;
    CodeFormat want;
    // The mark follows from the data and not from the format chosen: the first row ends as XX and
    // still expects it, because its data holds a "y".
    bool btoa5;
  } cases[] = {
      // Data with only XX-class telling characters, under a MIME header.
      {"Content-Type: x; name=a\nContent-Transfer-Encoding: base64\n\nstu-vwxyz\n", CodeFormat::XX,
       true},
      // Nothing telling: the header's format stays.
      {"Content-Type: x; name=a\nContent-Transfer-Encoding: base64\n\nQUJD0123+\n",
       CodeFormat::MIME, false},
      // btoa-looking data keeps the header's format; its "y" marks version 5.
      {"Content-Type: x; name=a\nContent-Transfer-Encoding: base64\n\ny{\n", CodeFormat::MIME,
       true},
      // btoa data that alone reads as BinHex stays btoa.
      {"xbtoa Begin a\nab!\nxbtoa End N 2 2 E 1 S 1 R 1\n", CodeFormat::BtoA, false},
  };
  for (const Case& c : cases) {
    // The header is still needed to find where the data starts; looking at the contents can then
    // change the format, but not to btoa or away from it.
    ScanFixture f(c.text, DetectMode::ByContents);
    EXPECT_EQ(FindNextSection(f.ctx), SectionKind::Single) << c.text;
    EXPECT_EQ(f.ctx.section.format, c.want) << c.text;
    EXPECT_EQ(f.ctx.btoaVersion5, c.btoa5) << c.text;
  }
}

// Picks a line and a format as a user would; records what it was shown.
class PickLine : public LineSelectPrompter {
 public:
  // Plays the dialog in the order a user would: start the model, look at the proposal, choose,
  // accept. The proposed name is noted before anything is changed, and one is typed only where
  // none was proposed. The result tells the search whether a section was chosen.
  bool Run(LineSelectModel& model) override {
    ++runs;
    if (!model.Start()) return false;
    shownName = model.Name();
    if (cancel) {
      model.Cancel();
      return false;
    }
    model.Select(line);
    model.SetFormatChoice(static_cast<int>(CodeFormat::XX));
    if (model.Name().empty()) model.SetName("typed.bin");
    return model.Accept();
  }
  // Counted from 0, so 2 is the third line of the text.
  int line = 2;
  bool cancel = false;
  int runs = 0;
  std::string shownName;
};

TEST(FindNextSection, ManualAsksOncePerFile) {
  PickLine pick;
  ScanFixture f("l1\nbegin 644 a.bin\n" + kUuFull + "\nend\n", DetectMode::Manual, &pick);
  EXPECT_EQ(FindNextSection(f.ctx), SectionKind::Single);
  EXPECT_EQ(pick.shownName, "a.bin");  // proposed by the header scan
  // The user's choice stands over the header, which says UU.
  EXPECT_EQ(f.ctx.section.format, CodeFormat::XX);
  EXPECT_EQ(f.ctx.lineSelection, 2);
  EXPECT_EQ(f.NextLine(), kUuFull);  // the chosen line, counted from the start

  // The second search ends without opening the dialog again; otherwise a run would ask about the
  // same file without end.
  EXPECT_EQ(FindNextSection(f.ctx), SectionKind::None);
  EXPECT_EQ(pick.runs, 1);
  EXPECT_TRUE(f.host.messages.empty());
}

TEST(FindNextSection, ManualWithoutHeaderOrPrompter) {
  PickLine pick;
  // No line here opens a section, yet the chosen line and the typed name are enough for one.
  ScanFixture f("l1\nl2\nl3\n", DetectMode::Manual, &pick);
  EXPECT_EQ(FindNextSection(f.ctx), SectionKind::Single);
  EXPECT_EQ(f.ctx.section.name, "typed.bin");
  EXPECT_EQ(f.NextLine(), "l3");

  pick.cancel = true;
  ScanFixture cancelled("l1\n", DetectMode::Manual, &pick);
  EXPECT_EQ(FindNextSection(cancelled.ctx), SectionKind::None);

  // The text holds a good UU section, but manual detection depends on the choice, so with nobody
  // to ask there is no section, and no message either.
  ScanFixture none("begin 644 a\n" + kUuFull + "\n", DetectMode::Manual, nullptr);
  EXPECT_EQ(FindNextSection(none.ctx), SectionKind::None);
  EXPECT_TRUE(none.host.messages.empty());
}

TEST(FindNextSection, ManualJoinAllProposesTheJoinTarget) {
  PickLine pick;
  DecodeOptions joinAll;
  // Has to be set before the fixture is made, because the context gets its options on
  // construction.
  joinAll.Join = JoinMode::JoinAll;
  ScanFixture f("begin 644 a\n" + kUuFull + "\n", DetectMode::Manual, &pick, joinAll);
  f.ctx.joins.joinCount = 1;
  // With a join under way the output is already settled, so the dialog must propose this path and
  // not the name "a" from the header.
  f.ctx.joins.targets.push_back({"", 0, 0, "/out/first.bin", CodeFormat::UU});
  EXPECT_EQ(FindNextSection(f.ctx), SectionKind::Single);
  EXPECT_EQ(pick.shownName, "/out/first.bin");
}

}  // namespace
}  // namespace korv
