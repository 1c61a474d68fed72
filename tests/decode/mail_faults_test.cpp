// SPDX-License-Identifier: MIT
// Faults that real mail showed, one small fixture each, through the whole
// decode operation with both decoders. The fixtures and the files their
// senders attached (expected/CASE/) are made by
// tests/data/mail_faults/make_mail_faults.py; each row says what we write
// and, next to it, what Python's email package (reading the file as a mail
// reader does) and uudeview make of the same input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/run_korv.h"
#include "operation_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(KORV_TEST_DATA) + "/mail_faults/";

// A file a peer writes: its name, its size, and whether it holds the bytes
// we write under that name.
struct PeerFile {
  std::string name;
  std::size_t size;
  bool asOurs;
  bool operator==(const PeerFile&) const = default;
};

void PrintTo(const PeerFile& f, std::ostream* os) {
  *os << "{\"" << f.name << "\", " << f.size << ", " << (f.asOurs ? "true" : "false") << "}";
}

struct FaultCase {
  const char* label;
  std::vector<std::string> inputs;
  // The folder of expected/ that holds every file we write, under its name
  // (a NAME.partial too).
  const char* expected;
  bool fails;  // the run reports a failure: exit status 1
  std::vector<std::string> messages;
  std::vector<PeerFile> python;    // what Python's email package gives for each named part
  std::vector<PeerFile> uudeview;  // the files uudeview writes, sorted
};

const FaultCase kCases[] = {
    // Quoted-printable text in a message with CR LF line ends: hard line
    // breaks are the text's own, LF.
    {"QuotedPrintableLineEnds",
     {"qp_crlf.eml"},
     "qp_crlf",
     false,
     {},
     {{"fix.patch", 215, true}},
     {{"fix.patch", 215, true}}},
    // A closing boundary line broken in transit ends the Base64 data; the
    // email package decodes it (and what follows) into the file.
    {"TextBeforeABrokenBoundary",
     {"base64_broken_boundary.eml"},
     "base64_broken_boundary",
     false,
     {},
     {{"data.bin", 503, false}},
     {{"data.bin", 357, true}}},
    // A line damaged on the way, with data after it: the file is not whole.
    {"TextInsideTheData",
     {"base64_text_inside.eml"},
     "base64_text_inside",
     true,
     {"Decoding stopped before the end of:\nOUT/data.bin\nA line that is no Base64 data stands "
      "inside the data.\nThe part written is kept as:\nOUT/data.bin.partial"},
     {{"data.bin", 800, false}},
     {{"data.bin", 372, false}}},
    // Names of encoded words: one in a set nobody knows spoils only itself;
    // GB2312 and Shift_JIS names cut into words inside a character are
    // converted whole. Python converts word by word (the cut characters
    // are lost); uudeview keeps the raw bytes and blanks.
    {"EncodedWordsWordByWord",
     {"encoded_word_names.eml"},
     "encoded_word_names",
     false,
     {},
     {{"\u65e5\u672ccaf\ufffd.txt", 100, true},
      {"\u62a5\ufffd\u5ab8\ufffd.doc", 101, false},
      {"\u5831\ufffd\u968f\ufffd.xls", 102, false}},
     {{"\x95\xf1\x8d \x90\x8f\x91.xls", 102, false},
      {"\xb1\xa8\xb8 \xe6\xca\xe9.doc", 101, false},
      {"\u65e5\u672c caf\xe9.txt", 100, false}}},
    // A UU body sent as message/partial parts whose Subject numbers them
    // "(02/03)", as mpack writes it: the message/partial headers join them,
    // not the Subject (once only part 1 was written, 180 of 412 bytes). The
    // same parts under a plain Subject, and in any order. Python joins no
    // message/partial parts.
    {"PartialPartsNumberedInTheirSubject",
     {"mpack_numbered.01", "mpack_numbered.02", "mpack_numbered.03"},
     "mpack_numbered",
     false,
     {},
     {},
     {{"payload.bin", 412, true}}},
    {"PartialPartsNumberedInTheirSubjectOutOfOrder",
     {"mpack_numbered.03", "mpack_numbered.01", "mpack_numbered.02"},
     "mpack_numbered",
     false,
     {},
     {},
     {{"payload.bin", 412, true}}},
    {"PartialPartsUnderAPlainSubject",
     {"partial_plain.01", "partial_plain.02", "partial_plain.03"},
     "partial_plain",
     false,
     {},
     {},
     {{"payload.bin", 412, true}}},
    // Attachments sent as they are (7bit, 8bit, inline with a name, marked
    // as an attachment without one, binary) are saved; the message's text
    // is not. Lines end in LF as Python reads them; the binary part keeps
    // every byte, where Python reads it as lines too (each CR becomes LF)
    // and uudeview cuts it short. Python lists no part without a name.
    {"UnencodedParts",
     {"unencoded_parts.eml"},
     "unencoded_parts",
     false,
     {},
     {{"notes.txt", 42, true},
      {"fix.patch", 49, true},
      {"card.vcf", 47, true},
      {"lines.bin", 22, false}},
     {{"card.vcf", 48, false},
      {"fix.patch", 50, false},
      {"lines.bin", 18, false},
      {"notes.txt", 43, false}}},
    // The one attachment has no Content-Transfer-Encoding at all: once
    // "Unable to find file header info".
    {"UnencodedOnly",
     {"unencoded_only.eml"},
     "unencoded_only",
     false,
     {},
     {{"todo.txt", 19, true}},
     {{"todo.txt", 20, false}}},
    // Cut off inside that attachment: what arrived is kept as .partial.
    // Python gives it as a whole file.
    {"UnencodedCutOff",
     {"unencoded_cut_off.eml"},
     "unencoded_cut_off",
     true,
     {"The data ends before its end line:\nOUT/todo.txt\nThe part written is kept as:\n"
      "OUT/todo.txt.partial"},
     {{"todo.txt", 12, false}},
     {{"todo.txt", 13, false}}},
    // A multipart whose own header says quoted-printable: its preamble and
    // epilogue are no attachment (once the preamble came out as
    // attachment.bin).
    {"MultipartWithEncoding",
     {"multipart_with_encoding.eml"},
     "multipart_with_encoding",
     false,
     {},
     {{"invoice.pdf", 300, true}},
     {{"invoice.pdf", 300, true}}},
    // A Content-Type field whose second line lost its blank: the name on it
    // still counts. Python takes that line for the start of the body and
    // lists no named part; uudeview names the file itself.
    {"UnindentedHeaderLine",
     {"unindented_header.eml"},
     "unindented_header",
     false,
     {},
     {},
     {{"UNKNOWN.001", 200, false}}},
    // A BinHex file from Eudora for Windows: the MIME part's name wins over
    // the Latin-1 one in the BinHex header. Python saves the BinHex text;
    // uudeview decodes it under the BinHex name's raw bytes.
    {"BinHexNamedByItsPart",
     {"binhex_eudora.eml"},
     "binhex_eudora",
     false,
     {},
     {{"HasenundFr\u00f6sche.txt", 239, false}},
     {{"HasenundFr\xF6sche.txt", 96, false}}},
    // Mac files in multipart/appledouble, their data forks sent 7bit or
    // 8bit: each data fork under its name, its header file as ._NAME, also
    // where the header file names another file or none. Python lists the
    // header files under their own names; uudeview keeps one file per name.
    {"AppleDoubleDataForks",
     {"apple_double.eml"},
     "apple_double",
     false,
     {},
     {{"report.txt", 109, false},
      {"report.txt", 8, true},
      {"Old Name", 113, false},
      {"photo list.txt", 16, true},
      {"list.txt", 4, true}},
     {{"Old Name", 113, false},
      {"UNKNOWN.001", 107, false},
      {"list.txt", 5, false},
      {"photo list.txt", 17, false},
      {"report.txt", 9, false}}},
};

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ExpectedDir(const FaultCase& c) { return kFixtures + "expected/" + c.expected; }

std::string Inputs(const FaultCase& c) {
  std::string list;
  for (const std::string& in : c.inputs) list += " '" + kFixtures + in + "'";
  return list;
}

// A peer's file as the table states it: its size and whether it is ours.
PeerFile Judge(const FaultCase& c, const std::string& name, const std::string& bytes) {
  const auto ours = TryReadFile(ExpectedDir(c) + "/" + name);
  return {name, bytes.size(), ours && *ours == bytes};
}

class MailFaults : public ::testing::TestWithParam<std::tuple<FaultCase, bool>> {};

TEST_P(MailFaults, WritesWhatTheSenderAttached) {
  const auto& [c, fast] = GetParam();
  OperationRig rig;
  for (const std::string& in : c.inputs) rig.files.push_back(kFixtures + in);
  rig.options.DefaultDirectory = rig.dir.Path();
  rig.options.FastDecoding = fast;
  EXPECT_EQ(rig.Run(), c.fails);
  // The messages name the output directory as OUT.
  std::vector<std::string> messages = rig.host.MessageTexts();
  for (std::string& m : messages)
    for (std::size_t at; (at = m.find(rig.dir.Path())) != std::string::npos;)
      m.replace(at, rig.dir.Path().size(), "OUT/");
  EXPECT_EQ(messages, c.messages);
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{});
  const std::vector<std::string> want = Files(ExpectedDir(c));
  EXPECT_EQ(Files(rig.dir.Path()), want);
  std::vector<std::string> listed;
  for (const std::string& name : want) {
    EXPECT_TRUE(HasBytes(rig.dir / name, *TryReadFile(ExpectedDir(c) + "/" + name))) << name;
    if (!name.ends_with(".partial")) listed.push_back(rig.dir / name);
  }
  std::vector<std::string> written = rig.outputs;
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, listed);
}

TEST_P(MailFaults, PythonEmailGives) {
  const auto& [c, fast] = GetParam();
  if (fast) GTEST_SKIP() << "the peers read each file once";
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  std::vector<PeerFile> got;
  const std::string text = Capture("python3 '" + kFixtures + "python_files.py'" + Inputs(c));
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    const std::string line = text.substr(start, nl - start);
    const std::size_t tab = line.rfind('\t');
    if (tab != std::string::npos)
      got.push_back(Judge(c, line.substr(0, tab), FromHex(line.substr(tab + 1))));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  EXPECT_EQ(got, c.python);
}

TEST_P(MailFaults, UudeviewGives) {
  const auto& [c, fast] = GetParam();
  if (fast) GTEST_SKIP() << "the peers read each file once";
  if (!HaveTool("uudeview")) GTEST_SKIP() << "uudeview is not installed";
  ScratchDir dir;
  Capture("uudeview -i -q -p '" + dir.Path() + "/'" + Inputs(c) + " 2>/dev/null");
  std::vector<PeerFile> got;
  for (const std::string& name : Files(dir.Path()))
    got.push_back(Judge(c, name, *TryReadFile(dir / name)));
  EXPECT_EQ(got, c.uudeview);
}

// The terminal says which parts sent as they are were saved.
TEST(MailFaults, TerminalNamesThePartsSentAsTheyAre) {
  if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
  ScratchDir out;
  RunResult r = RunKorv({"/D", kFixtures + "unencoded_parts.eml", out.Path()});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* name : {"notes.txt", "fix.patch", "card.vcf", "lines.bin"}) {
    EXPECT_NE(r.err.find(std::string("korv32: unencoded_parts.eml: a part sent without an "
                                     "encoding is saved as ") +
                         name + "\n"),
              std::string::npos)
        << r.err;
  }
  EXPECT_NE(r.err.find("korv32: unencoded_parts.eml: a part sent without an encoding and a file "
                       "name is saved as attachment.txt\n"),
            std::string::npos)
      << r.err;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MailFaults,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) ? "Fast" : "Standard");
                         });

}  // namespace
}  // namespace korv::test
