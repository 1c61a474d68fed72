// SPDX-License-Identifier: MIT
// An encode with --to, --cc, --subject and --from is a message a mail
// transport sends as it stands: piped into a sendmail stand-in that records
// what it gets, and read back with Python's email package.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "run_korv.h"

namespace korv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return hex;
}

class MailSend : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed to read the message back";
    // The stand-in records what it is given, as sendmail -t would send it.
    sendmail = dir.Write("bin/sendmail", "#!/bin/sh\ncat > \"$(dirname \"$0\")/sent\"\n");
    ::chmod(sendmail.c_str(), 0755);
  }
  // Runs `korv32 --console ARGS | sendmail -t`; what a reader of the sent
  // message sees.
  std::string Send(const std::string& args) {
    const std::string cmd = "XDG_CONFIG_HOME=" + Quoted(dir / "config") + " " +
                            Quoted(KorvBinary()) + " --console " + args + " 2>" +
                            Quoted(dir / "err") + " | " + Quoted(sendmail) + " -t";
    if (std::system(("cd " + Quoted(dir.Path()) + " && " + cmd).c_str()) != 0) return "";
    return Capture("python3 " KORV_TEST_DATA "/cli/read_sent_mail.py " + Quoted(dir / "bin/sent"));
  }
  std::string Capture(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
  }
  ScratchDir dir;
  std::string sendmail;
};

TEST_F(MailSend, AddressedMessageGoesThroughSendmailAsItStands) {
  const std::string a = std::string("binary\0\r\n\xff bytes\r", 17);
  const std::string b(70000, '\x5a');
  dir.Write("a.bin", a);
  dir.Write("b.bin", b);
  for (const char* format : {"mime", "uu"}) {
    SCOPED_TRACE(format);
    const std::string seen =
        Send(std::string("--encode=single --format=") + format +
             " --to=someone@example.org --cc=other@example.org --cc=third@example.org"
             " --from='Me <me@example.org>' --subject='Files: Grüße' a.bin b.bin -");
    EXPECT_EQ(seen,
              "CRLF: no\n"
              "From: Me <me@example.org>\n"
              "To: someone@example.org\n"
              "Cc: other@example.org, third@example.org\n"
              "Subject: Files: Grüße\n"
              "multipart: True\n"
              "attachment: a.bin " +
                  Hex(a) + "\nattachment: b.bin " + Hex(b) + "\n")
        << ReadFile(dir / "err");
  }
  // The subject beyond ASCII goes as encoded words: the header stays ASCII.
  EXPECT_THAT(ReadFile(dir / "bin/sent"), HasSubstr("Subject: =?UTF-8?B?"));
}

TEST_F(MailSend, AHeaderValueCanNotStartAnotherHeader) {
  dir.Write("a.bin", "x");
  const RunResult r =
      RunKorv({"--encode", "--subject", "hi\nBcc: all@example.org", dir / "a.bin", "-"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("korv32: invalid argument"));
  EXPECT_THAT(r.out, Not(HasSubstr("Bcc")));
  EXPECT_EQ(RunKorv({"--decode", "--to=x@example.org", dir / "a.bin"}).status, 2);
}

}  // namespace
}  // namespace korv::test
