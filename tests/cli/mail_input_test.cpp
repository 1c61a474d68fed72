// SPDX-License-Identifier: MIT
// Mail as users keep it, through the built program: quoted-printable and
// UU-encoded parts as Python's email package writes and reads them, UU posts
// split over several articles, and whole mailboxes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "run_korv.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

bool Sh(const std::string& dir, const std::string& cmd) {
  return std::system(("cd '" + dir + "' && (" + cmd + ") >/dev/null 2>&1").c_str()) == 0;
}

class MailInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
    fs::create_directories(in);
    fs::create_directories(out);
  }
  ScratchDir dir;
  std::string in = dir / "in", out = dir / "out";
};

// Each named part decodes to what Python decodes from it, with LF and with
// CR LF line ends; the message's own text is not written.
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

}  // namespace
}  // namespace korv::test
