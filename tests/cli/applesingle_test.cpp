// SPDX-License-Identifier: MIT
// AppleSingle files, as a MIME part of a mail in any encoding and as an
// input of their own, through the built program: split into the data fork
// and "._NAME"; a damaged one is kept whole, and said.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "run_korv.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Row {
  const char* input;
  int status;
  // Output name -> the fixture file holding its bytes; nothing else is written.
  std::map<std::string, std::string> files;
  const char* said;  // on stderr; "" for nothing in particular
};

TEST(AppleSingle, SplitsIntoDataForkAndAppleDoubleOrKeepsADamagedOneWhole) {
  if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
  ScratchDir dir;
  ASSERT_TRUE(Sh(dir.Path(), "python3 " KORV_TEST_DATA "/cli/make_applesingle.py ."));
  const std::string data = "R\xc3\xa9sum\xc3\xa9 1.txt";  // the name entry, from Mac Roman
  const Row rows[] = {
      // The name inside names the data fork, whatever the part is called.
      {"base64.eml", 0, {{data, "expect.data"}, {"._" + data, "expect.double"}}, ""},
      // No name inside, no Mac data: the data fork alone, under the part's name.
      {"plain.eml", 0, {{"report.as", "expect.plain"}}, ""},
      {"bad.eml", 0, {{"report.as", "expect.bad"}}, "kept whole under its own name"},
      {"good.as", 0, {{data, "expect.data"}, {"._" + data, "expect.double"}}, ""},
      {"plain.as", 0, {{"plain.as", "expect.plain"}}, ""},
      {"bad.as", 1, {}, "An AppleSingle entry lies beyond the end of the file."},
  };
  const std::string out = dir / "out";
  for (const Row& row : rows) {
    for (const char* sw : {"/D", "/FD"}) {
      fs::remove_all(out);
      fs::create_directories(out);
      const RunResult r = RunKorv({sw, dir / (std::string("in/") + row.input), out});
      EXPECT_EQ(r.status, row.status) << row.input << sw << r.err;
      std::set<std::string> names;
      for (const auto& [name, expected] : row.files) {
        names.insert(name);
        EXPECT_TRUE(ReadFile(out + "/" + name) == ReadFile(dir / expected))
            << row.input << sw << " " << name;
      }
      EXPECT_EQ(Names(out), names) << row.input << sw;
      EXPECT_THAT(r.err, HasSubstr(row.said)) << row.input << sw;
    }
  }
}

}  // namespace
}  // namespace korv::test
