// SPDX-License-Identifier: MIT
// Mail as mailers write it, through the whole decode operation: where names
// come from, how parameters are read, extended and encoded names, and parts
// that carry no name at all. The fixtures are made by
// tests/data/real_mail/make_real_mail.py; each row says what we write and,
// next to it, what Python's email package and munpack make of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/run_korv.h"
#include "operation_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(KORV_TEST_DATA) + "/real_mail/";

// The bytes of the attachment called `key`, as make_real_mail.py makes them.
std::string Payload(const std::string& key) {
  std::string s = key + "\n";
  for (int i = 0; i < 300; ++i) s += static_cast<char>((i * 37 + key.size()) & 0xFF);
  return s;
}

struct Written {
  std::string name;
  std::string key;  // its bytes are Payload(key)
  // A part sent without an encoding: its bytes are these, and the terminal
  // says that it was saved.
  const char* unencoded = nullptr;
};

struct RealMailCase {
  const char* label;
  const char* fixture;
  std::vector<Written> ours;  // in the order written
  // The Base64 parts Python's email package lists, by the name it gives ("-": none).
  std::vector<std::string> python;
  // The files munpack writes (its .desc files left out), sorted.
  std::vector<std::string> munpack;
};

const RealMailCase kCases[] = {
    // Names only from the header block of the part with the data; the text
    // attachment sent as it is is saved too.
    {"HtmlMetaAndTextAttachment",
     "names_html_and_text.eml",
     {{"readme.txt", "", "read me\n"}, {"logo.png", "logo.png"}},
     {"logo.png"},
     {"logo.png", "readme.txt"}},
    {"ForwardedMessage", "names_forwarded.eml", {{"photo.jpg", "photo.jpg"}}, {"photo.jpg"}, {}},
    // The list footer after the signature is the message's text, not signature.asc.
    {"SignedListMail",
     "names_signed_list.eml",
     {{"report.pdf", "report.pdf"},
      {"signature.asc", "",
       "-----BEGIN PGP SIGNATURE-----\n\niQEz\n-----END PGP SIGNATURE-----\n"}},
     {"report.pdf", "-"},
     {"report.pdf", "signature.asc"}},
    // Parameters: each value ends where MIME ends it, but an unquoted name
    // with a blank inside is kept whole, where both peers cut it at the blank.
    {"Parameters",
     "parameters.eml",
     {{"test.pdf", "test.pdf"},
      {"test.bin", "test.bin"},
      {"dingus.gif", "dingus.gif"},
      {"clock.bmp", "clock.bmp"},
      {"say \"hi\".txt", "say \"hi\".txt"},
      {"a;b.bin", "a;b.bin"},
      {"My File.pdf", "My File.pdf"}},
     {"test.pdf", "test.bin", "dingus.gif", "clock.bmp", "say \"hi\".txt", "a;b.bin", "My"},
     {"My", "aXb.bin", "clock.bmp,69c", "dingus.gif", "sayXXhiX.txt", "test.bin", "test.pdf"}},
    // Extended names, one of them continued over three sections.
    {"Rfc2231Names",
     "names_rfc2231.eml",
     {{"Grüße.pdf", "Grüße.pdf"},
      {"Ein sehr langer Dateiname mit Umlauten äöü, damit er umbricht.bin",
       "Ein sehr langer Dateiname mit Umlauten äöü, damit er umbricht.bin"}},
     {"Grüße.pdf", "Ein sehr langer Dateiname mit Umlauten äöü, damit er umbricht.bin"},
     {"part1", "part2"}},
    // Encoded words (B in UTF-8, two Q words in Latin-1), a raw UTF-8 name,
    // names in GB2312, ISO-2022-JP and Windows-1251, and encoded words split
    // over RFC 2231 sections, which Python's email package reads as one
    // section with the fold and the next one's name in it.
    {"EncodedWordNames",
     "names_encoded_words.eml",
     {{"élève.pdf", "élève.pdf"},
      {"Grüße 2.txt", "Grüße 2.txt"},
      {"Größe.txt", "Größe.txt"},
      {"报告.doc", "报告.doc"},
      {"報告書.xls", "報告書.xls"},
      {"Отчёт.pdf", "Отчёт.pdf"},
      {"Überweisung März 2026 – Kontoauszug.pdf", "Überweisung März 2026 – Kontoauszug.pdf"}},
     {"élève.pdf", "Grüße 2.txt", "Größe.txt", "报告.doc", "報告書.xls", "Отчёт.pdf",
      "Überweisung März 2026 –\"; \tfilename*1=\" Kontoauszug.pdf"},
     {"=XGB2312XBXsai45i5kb2M=X=", "=XISO-2022-JPXBXGyRCSnM5cD1xGyhCLnhscw==X=",
      "=XISO-8859-1XQXGr=FC=DFeX=X=XISO-8859-1XQX_2.txtX=", "=XUTF-8XBXw6lsw6h2ZS5wZGY=X=",
      "=Xwindows-1251XQX=CE=F2=F7=B8=F2.pdfX=", "GrXXXXe.txt", "part1"}},
    // No names: the inline image and the bare attachment get made-up ones;
    // the Base64 text body is the message and is left alone.
    {"NamelessParts",
     "nameless.eml",
     {{"attachment.gif", "inline gif"}, {"attachment.bin", "octet stream"}},
     {"-", "-", "-"},
     {"part1", "part2"}},
    {"NamelessBegin", "nameless_begin.txt", {{"attachment.bin", "uu without name"}}, {}, {}},
};

// Runs `command` and returns what it printed on stdout.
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

// Python's email package on `path`: each Base64 part's name and bytes.
std::vector<std::pair<std::string, std::string>> PythonParts(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> parts;
  std::string text = Capture("python3 '" + kFixtures + "python_parts.py' '" + path + "'");
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl - start);
    std::size_t tab = line.rfind('\t');  // a name may hold one
    if (tab != std::string::npos)
      parts.emplace_back(line.substr(0, tab), FromHex(line.substr(tab + 1)));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return parts;
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RealMail : public ::testing::TestWithParam<std::tuple<RealMailCase, bool>> {};

TEST_P(RealMail, NamesAndBytesAsTheSenderMeantThem) {
  const auto& [c, fast] = GetParam();
  OperationRig rig;
  rig.files.push_back(kFixtures + c.fixture);
  rig.options.DefaultDirectory = rig.dir.Path();
  rig.options.FastDecoding = fast;
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{});

  std::vector<std::string> want;
  std::vector<std::string> notices;
  for (const Written& w : c.ours) {
    want.push_back(rig.dir / w.name);
    EXPECT_TRUE(HasBytes(rig.dir / w.name, w.unencoded ? w.unencoded : Payload(w.key))) << w.name;
    if (w.unencoded)
      notices.push_back(std::string(c.fixture) + ": a part sent without an encoding is saved as " +
                        w.name);
    else if (w.name.starts_with("attachment."))
      notices.push_back(std::string(c.fixture) + ": a section without a file name is saved as " +
                        w.name);
  }
  EXPECT_EQ(rig.outputs, want);
  EXPECT_EQ(rig.host.notices, notices);
}

// The same files through the peers: their names as the table gives them,
// and where a peer names a file as we do, the same bytes.
TEST_P(RealMail, PythonEmailAgrees) {
  const auto& [c, fast] = GetParam();
  if (fast) GTEST_SKIP() << "the peers read each file once";
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  std::vector<std::string> names;
  std::map<std::string, std::string> bytes;
  for (const auto& [name, data] : PythonParts(kFixtures + c.fixture)) {
    names.push_back(name);
    bytes[name] = data;
  }
  EXPECT_EQ(names, c.python);
  for (const Written& w : c.ours) {
    if (bytes.count(w.name) && !w.unencoded) {
      EXPECT_EQ(bytes[w.name], Payload(w.key)) << w.name;
    }
  }
}

TEST_P(RealMail, MunpackAsListed) {
  const auto& [c, fast] = GetParam();
  if (fast) GTEST_SKIP() << "the peers read each file once";
  if (!HaveTool("munpack")) GTEST_SKIP() << "munpack is not installed";
  ScratchDir dir;
  Capture("munpack -q -C '" + dir.Path() + "' '" + kFixtures + c.fixture + "' 2>/dev/null");
  std::vector<std::string> files;
  for (const std::string& f : Files(dir.Path()))
    if (!f.ends_with(".desc")) files.push_back(f);
  EXPECT_EQ(files, c.munpack);
  for (const Written& w : c.ours) {
    // munpack keeps the CR LF of a text sent as it is; we write its lines
    // with line feeds, as Python's email package reads them from a file.
    if (std::find(files.begin(), files.end(), w.name) != files.end() && !w.unencoded) {
      EXPECT_TRUE(HasBytes(dir / w.name, Payload(w.key))) << w.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealMail,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) ? "Fast" : "Standard");
                         });

// A made-up name meets an existing file as any name does: the user is asked.
TEST(RealMail, MadeUpNameThatIsTakenIsAskedAbout) {
  OperationRig rig;
  rig.files.push_back(kFixtures + std::string("nameless.eml"));
  rig.options.DefaultDirectory = rig.dir.Path();
  WriteFile(rig.dir / "attachment.gif", "older");
  rig.host.filenameAnswers.push_back(Reply(FilenameResult::Ok, rig.dir.Path(), "inline.gif"));
  rig.Run();
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{"File already exists!"});
  EXPECT_EQ(rig.host.filenameRequests.at(0).name, "attachment.gif");
  EXPECT_TRUE(HasBytes(rig.dir / "attachment.gif", "older"));
  EXPECT_TRUE(HasBytes(rig.dir / "inline.gif", Payload("inline gif")));
  EXPECT_EQ(rig.host.notices.at(0),
            "nameless.eml: a section without a file name is saved as inline.gif");
}

// A nameless first part found by the search for it still says its name was made up.
TEST(RealMail, MadeUpNameOfAMessageInParts) {
  OperationRig rig;
  rig.options.DefaultDirectory = rig.dir.Path();
  const std::string data = Payload("split gif");
  std::vector<std::string> parts = PartialMessage("id@x", "unused", data, 2);
  const std::string named = "Content-Type: application/octet-stream; name=\"unused\"\r\n";
  parts[0].replace(parts[0].find(named), named.size(), "Content-Type: image/gif\r\n");
  rig.AddInput("p2.eml", parts[1]);
  rig.AddInput("p1.eml", parts[0]);
  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "attachment.gif", data));
  EXPECT_EQ(
      rig.host.notices,
      std::vector<std::string>{"p2.eml: a section without a file name is saved as attachment.gif"});
}

// The terminal says which name it made up.
TEST(RealMail, TerminalSaysWhichNameWasMadeUp) {
  if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
  ScratchDir out;
  RunResult r = RunKorv({"/D", kFixtures + "nameless.eml", out.Path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("korv32: nameless.eml: a section without a file name is saved as "
                       "attachment.gif\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Files(out.Path()), (std::vector<std::string>{"attachment.bin", "attachment.gif"}));
}

}  // namespace
}  // namespace korv::test
