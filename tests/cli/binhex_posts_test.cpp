// SPDX-License-Identifier: MIT
// A BinHex file posted in several news articles, through the built program:
// its pieces are joined in part order from wherever they are, and the file
// takes its name only once every piece is in and its CRCs fit. Pieces kept
// in one file apart by cut lines only are read as one text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run_korv.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kName = "Read Me.sit";

// The inputs of a fixture set: a mailbox, or every article of a directory
// in the order its names sort (the parts' order shuffled).
std::vector<std::string> Inputs(const std::string& in) {
  if (!fs::is_directory(in)) return {in};
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(in)) files.insert(e.path().string());
  return {files.begin(), files.end()};
}

struct Row {
  const char* input;
  int status;
  const char* written;  // the one name in the output directory
  const char* said;     // on stderr; "" for nothing in particular
  const char* listed;   // what --list prints
};

TEST(BinHexPosts, PiecesJoinInPartOrderAndOnlyAWholeCheckedFileIsNamed) {
  if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
  if (!HaveTool("python3") || !HaveTool("binhex"))
    GTEST_SKIP() << "python3 and macutils' binhex are needed for the fixtures";
  ScratchDir dir;
  ASSERT_TRUE(Sh(dir.Path(), "python3 " KORV_TEST_DATA "/cli/make_binhex_posts.py ."));
  const std::string whole = "BinHex\t" + kName + "\t5/5\tcomplete\n";
  const std::string partial = kName + ".partial";
  const std::string single = "BinHex\t" + kName + "\t1/1\tcomplete\n";
  const Row rows[] = {
      {"shuffled", 0, kName.c_str(), "1 file written", whole.c_str()},
      {"inorder.mbox", 0, kName.c_str(), "1 file written", whole.c_str()},
      {"shuffled.mbox", 0, kName.c_str(), "1 file written", whole.c_str()},
      // The last article holds only the short closing line.
      {"tail", 0, kName.c_str(), "1 file written", "BinHex\tRead Me.sit\t3/3\tcomplete\n"},
      // What came before the gap is kept, and the gap is named.
      {"missing", 1, partial.c_str(), "Missing part 3 of 5 of",
       "BinHex\tRead Me.sit\t4/5\tmissing 3\n"},
      // Every piece is there, but the data fork's CRC does not fit.
      {"damaged", 1, partial.c_str(), "Data CRC is invalid!", whole.c_str()},
      // One file, no headers: the pieces kept apart by cut lines alone.
      {"cut.hqx", 0, kName.c_str(), "1 file written", single.c_str()},
      // A piece left out between two others: the CRC covers the whole.
      {"cutmissing.hqx", 1, partial.c_str(), "Data CRC is invalid!", single.c_str()},
  };
  const std::string out = dir / "out";
  for (const Row& row : rows) {
    const std::vector<std::string> inputs = Inputs(dir / (std::string("in/") + row.input));
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> args = {"--decode"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.push_back(out + "/");
    const RunResult r = RunKorv(args);
    EXPECT_EQ(r.status, row.status) << row.input << r.err;
    EXPECT_EQ(Names(out), std::set<std::string>{row.written}) << row.input << r.err;
    EXPECT_THAT(r.err, HasSubstr(row.said)) << row.input;
    if (row.status == 0) {
      EXPECT_TRUE(ReadFile(out + "/" + kName) == ReadFile(dir / "expect.bin")) << row.input;
      EXPECT_EQ(r.out, out + "/" + kName + "\n") << row.input;
    }
    args = {"--list"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const RunResult list = RunKorv(args);
    EXPECT_EQ(list.out, row.listed) << row.input << list.err;
  }
}

}  // namespace
}  // namespace korv::test
