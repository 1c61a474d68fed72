// SPDX-License-Identifier: MIT
// Mail as users keep it, through the built program: quoted-printable and
// UU-encoded parts as Python's email package writes and reads them, UU posts
// split over several articles, and whole mailboxes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "run_korv.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class MailInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
    fs::create_directories(in);
    fs::create_directories(out);
  }
  // in/m.eml decodes with the standard and with the fast decoder, exit
  // status 0, each output NAME holding the bytes of the file `want[NAME]`.
  void ExpectBothDecodersGive(const std::map<std::string, std::string>& want) {
    for (const char* sw : {"/D", "/FD"}) {
      fs::remove_all(out);
      fs::create_directories(out);
      RunResult r = RunKorv({sw, in + "/m.eml", out});
      EXPECT_EQ(r.status, 0) << sw << r.err;
      for (const auto& [name, expected] : want)
        EXPECT_TRUE(ReadFile(out + "/" + name) == ReadFile(dir / expected)) << sw << " " << name;
    }
  }
  ScratchDir dir;
  std::string in = dir / "in", out = dir / "out";
};

// Each named part decodes to what Python decodes from it, with LF and with
// CR LF line ends, an empty UU file written as a begin and an end line among
// them; the message's own text is not written.
TEST_F(MailInput, QuotedPrintableAndUuPartsDecodeAsPythonDecodesThem) {
  for (const char* ends : {"", " crlf"}) {
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string expect = dir / (std::string("expect") + (*ends ? "-crlf" : ""));
    ASSERT_TRUE(
        Sh(in, "python3 " KORV_TEST_DATA "/cli/make_qp_eml.py m.eml '" + expect + "'" + ends));
    RunResult r = RunKorv({"/D", in + "/m.eml", out});
    EXPECT_EQ(r.status, 0) << ends << r.err;
    EXPECT_EQ(Names(out), Names(expect)) << ends;
    for (const std::string& name : Names(expect))
      EXPECT_TRUE(ReadFile(out + "/" + name) == ReadFile(expect + "/" + name)) << ends << name;
  }
}

// A Base64 body wrapped at odd lengths, some lines of one to three
// characters and the first of one: line breaks are no data, so it decodes to what Python reads
// from it, with the standard and with the fast decoder.
TEST_F(MailInput, Base64WrappedAtShortLinesDecodesAsPythonReadsIt) {
  dir.Write("make.py", R"(import email, email.message, email.policy, random, sys
random.seed(5)
data = bytes(random.randrange(256) for _ in range(3000))
m = email.message.EmailMessage()
m["Subject"] = "odd wrapping"
m.set_content("see attachment")
m.add_attachment(data, maintype="application", subtype="octet-stream", filename="odd.bin")
text = m.as_bytes(policy=email.policy.SMTP)
head, sep, rest = text.rpartition(b"\r\n\r\n" + data[:0])
part = m.get_payload()[1]
body = part.get_payload().replace("\n", "").replace("\r", "").encode()
lengths = [1, 2, 3, 76, 5, 1, 7, 2, 64, 3]
lines, at, i = [], 0, 0
while at < len(body):
    n = lengths[i % len(lengths)]
    lines.append(body[at:at + n])
    at += n
    i += 1
part.set_payload(b"\r\n".join(lines).decode() + "\r\n")
out = m.as_bytes(policy=email.policy.SMTP)
assert email.message_from_bytes(out).get_payload()[1].get_payload(decode=True) == data
open(sys.argv[1], "wb").write(out)
open(sys.argv[2], "wb").write(data)
)");
  ASSERT_TRUE(Sh(dir.Path(), "python3 make.py in/m.eml expect.bin"));
  ExpectBothDecodersGive({{"odd.bin", "expect.bin"}});
}

// A Base64 body with an empty line and a line of blanks inside its data, as
// some gateways leave it, and a second attachment after it: both decode to
// what Python reads, and the text that follows the data is not taken for it.
TEST_F(MailInput, Base64WithBlankLinesInsideItsDataDecodesAsPythonReadsIt) {
  dir.Write("make.py", R"(import email, email.message, email.policy, random, sys
random.seed(7)
data = bytes(random.randrange(256) for _ in range(4000))
second = bytes(random.randrange(256) for _ in range(500))
m = email.message.EmailMessage()
m["Subject"] = "blank lines"
m.set_content("see attachments")
m.add_attachment(data, maintype="application", subtype="octet-stream", filename="gaps.bin")
m.add_attachment(second, maintype="image", subtype="png", filename="after.png")
part = m.get_payload()[1]
lines = part.get_payload().splitlines()
lines.insert(20, "")
lines.insert(41, " \t")
lines.append("")
part.set_payload("\r\n".join(lines) + "\r\n")
out = m.as_bytes(policy=email.policy.SMTP)
parts = email.message_from_bytes(out).get_payload()
assert parts[1].get_payload(decode=True) == data
assert parts[2].get_payload(decode=True) == second
open(sys.argv[1], "wb").write(out)
open(sys.argv[2], "wb").write(data)
open(sys.argv[3], "wb").write(second)
)");
  ASSERT_TRUE(Sh(dir.Path(), "python3 make.py in/m.eml expect.bin second.bin"));
  ExpectBothDecodersGive({{"gaps.bin", "expect.bin"}, {"after.png", "second.bin"}});
}

// A message cut off inside its Base64 attachment (a download cut short)
// ends after a full data line, or inside one, with no closing boundary: the
// part decoded is kept only as NAME.partial and the run fails. A message that lacks only
// its closing boundary still decodes whole.
TEST_F(MailInput, Base64PartCutOffBeforeItsBoundaryIsNotPassedOffAsWhole) {
  dir.Write("make.py", R"(import email, email.message, email.policy, random, sys
random.seed(3)
data = bytes(random.randrange(256) for _ in range(5000))
m = email.message.EmailMessage()
m["Subject"] = "cut off"
m.set_content("see attachment")
m.add_attachment(data, maintype="application", subtype="octet-stream", filename="big.bin")
text = m.as_bytes(policy=email.policy.SMTP)
start = text.index(b"\r\n\r\n", text.index(b"big.bin")) + 4
cut = text[:text.index(b"\r\n", start + 2000) + 2]
midline = cut + text[len(cut):len(cut) + 37]
groups = cut + text[len(cut):len(cut) + 36]
unclosed = text[:text.rindex(b"--", 0, text.rindex(b"--"))]
assert email.message_from_bytes(unclosed).get_payload()[1].get_payload(decode=True) == data
open(sys.argv[1], "wb").write(cut)
open(sys.argv[2], "wb").write(unclosed)
open(sys.argv[3], "wb").write(data)
open(sys.argv[4], "wb").write(midline)
open(sys.argv[5], "wb").write(groups)
)");
  ASSERT_TRUE(
      Sh(dir.Path(), "python3 make.py cut.eml unclosed.eml expect.bin midline.eml groups.eml"));
  for (const char* sw : {"/D", "/FD"}) {
    SCOPED_TRACE(sw);
    // Cut after a whole line, 37 characters into one, and 36 (whole groups,
    // but no line break after them).
    for (const char* cut : {"cut.eml", "midline.eml", "groups.eml"}) {
      fs::remove_all(out);
      fs::create_directories(out);
      RunResult r = RunKorv({sw, dir / cut, out});
      EXPECT_EQ(r.status, 1) << cut << r.err;
      EXPECT_THAT(r.err, HasSubstr("The data ends before its end line:")) << cut;
      EXPECT_EQ(Names(out), std::set<std::string>{"big.bin.partial"}) << cut;
    }
    fs::remove_all(out);
    fs::create_directories(out);
    RunResult r = RunKorv({sw, dir / "unclosed.eml", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(out + "/big.bin") == ReadFile(dir / "expect.bin"));
  }
}

// A message whose closing boundary is missing, its last part quoted-
// printable: the line end before the end of the file is the missing
// boundary's, so the part decodes as Python reads it.
TEST_F(MailInput, QuotedPrintablePartWithoutItsClosingBoundaryDecodesAsPythonReadsIt) {
  dir.Write("make.py", R"(import email, email.message, email.policy, sys
m = email.message.EmailMessage()
m["Subject"] = "unclosed"
m.set_content("see attachment")
m.add_attachment("caf\u00e9 line one\nline two\n", subtype="plain", cte="quoted-printable",
                 filename="notes.txt")
text = m.as_bytes(policy=email.policy.SMTP)
unclosed = text[:text.rindex(b"--" + m.get_boundary().encode() + b"--")]
open(sys.argv[1], "wb").write(unclosed)
part = email.message_from_binary_file(open(sys.argv[1], "rb"),
                                      policy=email.policy.SMTP).get_payload()[1]
open(sys.argv[2], "wb").write(part.get_payload(decode=True))
)");
  ASSERT_TRUE(Sh(dir.Path(), "python3 make.py in/m.eml expect.txt"));
  ExpectBothDecodersGive({{"notes.txt", "expect.txt"}});
}

// An inner multipart body that never closes: the next boundary of the body
// around it ends its last part, and the quoted-printable part after that
// boundary ends at the closing one, as Python reads it; the epilogue is no
// part of it.
TEST_F(MailInput, AnInnerBodyThatNeverClosesEndsAtTheOuterBoundary) {
  dir.Write("in/m.eml",
            "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"OUT\"\n\n"
            "--OUT\nContent-Type: multipart/mixed; boundary=\"IN\"\n\n"
            "--IN\nContent-Type: application/octet-stream; name=\"a.bin\"\n"
            "Content-Transfer-Encoding: base64\n\naGVsbG8K\n"
            "--OUT\nContent-Type: text/plain; name=\"b.txt\"\n"
            "Content-Transfer-Encoding: quoted-printable\n\nline=3D1\n"
            "--OUT--\n\nepilogue =41\n");
  dir.Write("a.bin", "hello\n");
  dir.Write("b.txt", "line=1");
  ExpectBothDecodersGive({{"a.bin", "a.bin"}, {"b.txt", "b.txt"}});
}

// A Mac mailer's multipart/appledouble: the Finder data part carries the
// file's own name. The file keeps that name, and the Finder data is kept
// beside it as the AppleDouble file "._NAME", with nothing asked or renamed.
TEST_F(MailInput, AppleDoubleFinderDataIsKeptBesideTheFileItBelongsTo) {
  dir.Write("make.py", R"(import base64, struct, sys
pdf = b"%PDF-1.4\n" + bytes(range(256)) * 8
info = b"PDF CARO" + bytes(24)
double = struct.pack(">II16sHIII", 0x00051607, 0x00020000, bytes(16), 1, 9, 38, len(info)) + info
def b64(d):
    e = base64.b64encode(d).decode()
    return "\n".join(e[i:i + 76] for i in range(0, len(e), 76))
open(sys.argv[1], "w").write(f"""From: sender@example.org
Subject: the document
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary=Apple-Mail-1-111

--Apple-Mail-1-111
Content-Type: text/plain; charset=US-ASCII; format=flowed
Content-Transfer-Encoding: 7bit

Here it is.

--Apple-Mail-1-111
Content-Type: multipart/appledouble;
\tboundary=Apple-Mail-2-222


--Apple-Mail-2-222
Content-Transfer-Encoding: base64
Content-Type: application/applefile;
\tname="Document.pdf"

{b64(double)}

--Apple-Mail-2-222
Content-Transfer-Encoding: base64
Content-Type: application/pdf;
\tx-unix-mode=0644;
\tname="Document.pdf"
Content-Disposition: inline;
\tfilename=Document.pdf

{b64(pdf)}

--Apple-Mail-2-222--

--Apple-Mail-1-111--
""")
open(sys.argv[2], "wb").write(pdf)
open(sys.argv[3], "wb").write(double)
)");
  ASSERT_TRUE(Sh(dir.Path(), "python3 make.py in/m.eml expect.pdf expect.double"));
  ExpectBothDecodersGive({{"Document.pdf", "expect.pdf"}, {"._Document.pdf", "expect.double"}});
  EXPECT_EQ(Names(out), (std::set<std::string>{"Document.pdf", "._Document.pdf"}));
}

// uuenview's parts of a file (200 lines each), without its "_=_" lines.
std::vector<std::string> SplitPost(const std::string& dir, const char* type,
                                   const std::string& data) {
  WriteFile(dir + "/post.bin", data);
  EXPECT_TRUE(Sh(dir, std::string("uuenview ") + type + " -200 -o post.bin"));
  std::vector<std::string> parts;
  char name[32];
  for (int i = 1;; ++i) {
    std::snprintf(name, sizeof name, "/post.%03d", i);
    if (!fs::exists(dir + name)) break;
    std::string text = ReadFile(dir + name), kept;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t nl = text.find('\n', at);
      std::string line = text.substr(at, nl == std::string::npos ? nl : nl + 1 - at);
      if (!line.starts_with("_=_")) kept += line;
      at = nl == std::string::npos ? text.size() : nl + 1;
    }
    parts.push_back(kept);
  }
  return parts;
}

// Articles holding the parts, named so that the file order is not the
// parts' order, each with a Subject of the given form (%d: part, total).
void WriteArticles(const std::string& in, const std::vector<std::string>& parts,
                   const char* subjectForm, bool markers, std::size_t leaveOut = 0) {
  const std::size_t n = parts.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 == leaveOut) continue;
    char subject[128];
    std::snprintf(subject, sizeof subject, subjectForm, static_cast<int>(i + 1),
                  static_cast<int>(n));
    std::string body = parts[i];
    if (markers)
      body = "BEGIN --- CUT HERE --- Cut Here --- cut here ---\n" + body +
             "END --- CUT HERE --- Cut Here --- cut here ---\n";
    WriteFile(in + "/" + std::to_string(n - i) + "-art.txt",
              "From: poster@example.org\nNewsgroups: alt.binaries.test\nSubject: " +
                  std::string(subject) + "\n\n" + body + "\n-- \nposted with a newsreader\n");
  }
}

// Parts posted in several articles, in any file order, are joined by their
// Subject lines; the forms of numbering news readers write all count.
TEST_F(MailInput, SplitUuAndXxPostsJoinAcrossFiles) {
  if (!HaveTool("uuenview")) GTEST_SKIP() << "uuenview is not installed";
  struct Case {
    const char* type;
    const char* subject;
    bool markers;
  } cases[] = {
      {"-u", "Re: holiday.jpg (%d/%d)", false},
      {"-u", "holiday.jpg [%d/%d] yEnc-free", true},
      {"-x", "holiday.jpg - %d of %d", true},
      {"-u", "Part %d/%d", false},
  };
  const std::string data = RandomBytes(60000, 9);
  for (const Case& c : cases) {
    fs::remove_all(in);
    fs::remove_all(out);
    fs::create_directories(in);
    fs::create_directories(out);
    std::vector<std::string> parts = SplitPost(dir.Path(), c.type, data);
    ASSERT_GE(parts.size(), 3u) << c.subject;
    WriteArticles(in, parts, c.subject, c.markers);
    RunResult r = RunKorv({"/D", in + "/*.txt", out});
    EXPECT_EQ(r.status, 0) << c.subject << "\n" << r.err;
    EXPECT_EQ(Names(out), std::set<std::string>{"post.bin"}) << c.subject;
    EXPECT_TRUE(ReadFile(out + "/post.bin") == data) << c.subject;
  }
}

TEST_F(MailInput, AMissingPartOfASplitPostIsReported) {
  if (!HaveTool("uuenview")) GTEST_SKIP() << "uuenview is not installed";
  std::vector<std::string> parts = SplitPost(dir.Path(), "-u", RandomBytes(60000, 10));
  ASSERT_GE(parts.size(), 4u);
  WriteArticles(in, parts, "post.bin (%d/%d)", false, 3);
  RunResult r = RunKorv({"/D", in + "/*.txt", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("Missing part 3 of " + std::to_string(parts.size()) + " of " + out +
                               "/post.bin"));
}

// The numbered files `uuenview -200 -o` writes, as it writes them: each
// piece opens with its part line ("_=_ Part 002 of 004 of file post.bin")
// and no Subject; in Base64 (-b) no piece has a begin line. They join in
// part order whatever order they are listed in; with one missing, the set
// is reported and nothing is passed off as whole. As articles in one
// mailbox, last first, they join too. A file in one Base64 piece ("Part 001
// of 001") decodes on its own.
TEST_F(MailInput, UuenviewNumberedPiecesJoinByTheirPartLines) {
  if (!HaveTool("uuenview")) GTEST_SKIP() << "uuenview is not installed";
  const std::string data = RandomBytes(60000, 12);
  for (const char* type : {"-u", "-x", "-b"}) {
    SCOPED_TRACE(type);
    fs::remove_all(in);
    fs::create_directories(in);
    WriteFile(in + "/post.bin", data);
    ASSERT_TRUE(Sh(in, std::string("uuenview ") + type + " -200 -o post.bin"));
    fs::remove(in + "/post.bin");
    ASSERT_TRUE(fs::exists(in + "/post.004"));
    std::vector<std::string> pieces;
    for (const auto& e : fs::directory_iterator(in)) pieces.push_back(e.path().string());
    std::sort(pieces.rbegin(), pieces.rend());  // the last piece listed first
    std::vector<std::string> args = {"/D"};
    args.insert(args.end(), pieces.begin(), pieces.end());
    args.push_back(out);
    fs::remove_all(out);
    fs::create_directories(out);
    RunResult r = RunKorv(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(out), std::set<std::string>{"post.bin"});
    EXPECT_TRUE(ReadFile(out + "/post.bin") == data);

    // The same pieces as articles in one mailbox, last first.
    std::string box;
    for (std::size_t k = 0; k < pieces.size(); ++k)
      box += "From poster@example.org Thu Dec 24 00:00:00 2026\nSubject: post.bin (" +
             std::to_string(pieces.size() - k) + "/" + std::to_string(pieces.size()) + ")\n\n" +
             ReadFile(pieces[k]) + "\n";
    WriteFile(dir / "box.mbox", box);
    fs::remove_all(out);
    fs::create_directories(out);
    r = RunKorv({"/D", dir / "box.mbox", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(out + "/post.bin") == data);

    fs::remove(in + "/post.002");
    fs::remove_all(out);
    fs::create_directories(out);
    r = RunKorv({"/D", in + "/post.*", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("Missing part 2 of "));
  }
  fs::remove_all(in);
  fs::create_directories(in);
  WriteFile(in + "/one.bin", data);
  ASSERT_TRUE(Sh(in, "uuenview -b -o one.bin"));
  for (const char* sw : {"/D", "/FD"}) {
    fs::remove_all(out);
    fs::create_directories(out);
    RunResult r = RunKorv({sw, in + "/one.001", out});
    EXPECT_EQ(r.status, 0) << sw << r.err;
    EXPECT_TRUE(ReadFile(out + "/one.bin") == data) << sw;
  }
}

// 1,000 messages made with Python's mailbox module: every attachment of
// every message is written under its own part's name, with the bytes Python
// reads from it, and the message texts are not.
TEST_F(MailInput, EveryAttachmentOfAThousandMessageMailbox) {
  const std::string expect = dir / "expect";
  ASSERT_TRUE(Sh(in, "python3 " KORV_TEST_DATA "/cli/make_mbox.py box.mbox '" + expect + "' 1000"));
  RunResult r = RunKorv({"/D", in + "/box.mbox", out});
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  const std::set<std::string> names = Names(expect);
  EXPECT_EQ(names.size(), 1400u);
  EXPECT_EQ(Names(out), names);
  std::size_t same = 0;
  for (const std::string& name : names)
    same += ReadFile(out + "/" + name) == ReadFile(expect + "/" + name);
  EXPECT_EQ(same, names.size());
}

// A message whose closing boundary was cut off: its last part (quoted-
// printable in message 2, Base64 in message 3, the last message's too) ends
// where the next message starts, with what Python reads from it, and every
// message after it decodes as it would without the cut.
TEST_F(MailInput, APartWithoutItsClosingBoundaryEndsAtTheNextMessage) {
  const std::string expect = dir / "expect";
  ASSERT_TRUE(
      Sh(in, "python3 " KORV_TEST_DATA "/cli/make_mbox.py box.mbox '" + expect + "' 14 2,3,13"));
  RunResult r = RunKorv({"/D", in + "/box.mbox", out});
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  const std::set<std::string> names = Names(expect);
  EXPECT_EQ(Names(out), names);
  for (const std::string& name : names)
    EXPECT_TRUE(ReadFile(out + "/" + name) == ReadFile(expect + "/" + name)) << name;
}

// Cut by hand, with no empty line before the next "From " line: neither the
// Base64 part nor the quoted-printable one takes the next message's lines.
TEST_F(MailInput, ACutPartStopsAtAFromLineRightAfterIt) {
  const std::string head =
      "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
      "Content-Type: application/octet-stream\nContent-Disposition: attachment; filename=";
  WriteFile(in + "/box",
            "From a@example.org Mon Jan  1 00:00:00 2024\nSubject: one\n" + head +
                "\"a.bin\"\nContent-Transfer-Encoding: base64\n\nSGVsbG8sIG1haWxib3gh\n"
                "From b@example.org Mon Jan  1 00:00:01 2024\nSubject: two\n" +
                head +
                "\"b.txt\"\nContent-Transfer-Encoding: quoted-printable\n\nline =3D one\n"
                "From c@example.org Mon Jan  1 00:00:02 2024\nSubject: three\n" +
                head +
                "\"c.bin\"\nContent-Transfer-Encoding: base64\n\nSGVsbG8sIG1haWxib3gh\n--b--\n");
  RunResult r = RunKorv({"/D", in + "/box", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Names(out), (std::set<std::string>{"a.bin", "b.txt", "c.bin"}));
  EXPECT_EQ(ReadFile(out + "/a.bin"), "Hello, mailbox!");
  EXPECT_EQ(ReadFile(out + "/b.txt"), "line = one");
  EXPECT_EQ(ReadFile(out + "/c.bin"), "Hello, mailbox!");
}

}  // namespace
}  // namespace korv::test
