// SPDX-License-Identifier: MIT
// Directories named as inputs, through the built program: a maildir is read
// as a mailbox, -r reads every file under a directory, any other directory
// is named and passed over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "run_korv.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A UU-encoded file named `name` holding "abc", as bsd-mailx with uuencode sends it.
std::string UuMessage(const std::string& name) {
  return "From: a@example.org\nSubject: " + name + "\n\nbegin 644 " + name + "\n#86)C\n`\nend\n";
}

class DirectoryInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    fs::create_directories(out);
  }
  ScratchDir dir;
  std::string out = dir / "out";
};

// A maildir's messages, in new/ and cur/, are all decoded; its tmp/ (mail
// still being delivered) is not read. A directory that is none is named in
// one line and passed over, the other inputs still decoded; a pattern that
// matches a maildir reads it too.
TEST_F(DirectoryInput, AMaildirIsReadAndAnyOtherDirectoryNamed) {
  dir.Write("Maildir/cur/1700000002.M1.host:2,S", UuMessage("two.txt"));
  dir.Write("Maildir/new/1700000001.M1.host", UuMessage("one.txt"));
  dir.Write("Maildir/tmp/1700000003.M1.host", UuMessage("tmp.txt"));
  dir.Write("notes/a.eml", UuMessage("notes.txt"));
  dir.Write("single.eml", UuMessage("single.txt"));

  RunResult r = RunKorv({"/D", dir / "Maildir", out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Names(out), (std::set<std::string>{"one.txt", "two.txt"}));
  // In name order: delivery order.
  EXPECT_EQ(r.out, out + "/one.txt\n" + out + "/two.txt\n");

  fs::remove_all(out);
  r = RunKorv({"/D", dir / "notes", dir / "single.eml", out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("korv32: skipping directory '" + dir / "notes" +
                               "' (a maildir, with cur/ and new/, is read; -r reads every file "
                               "under a directory)\n"));
  EXPECT_EQ(Names(out), (std::set<std::string>{"single.txt"}));

  // Alone, it leaves nothing to read.
  r = RunKorv({"/D", dir / "notes", out + "/"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("skipping directory"));
  EXPECT_THAT(r.err, HasSubstr("korv32: no input file found\n"));

  fs::remove_all(out);
  r = RunKorv({"/D", dir / "Mail*", out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Names(out), (std::set<std::string>{"one.txt", "two.txt"}));
}

// -r reads every file under a directory, its subdirectories in name order;
// a link to a directory is not followed, so that a link back up does not
// loop and one out of the tree does not leave it.
TEST_F(DirectoryInput, RecursiveReadsEveryFileInsideTheTree) {
  dir.Write("tree/b/m.eml", UuMessage("b.txt"));
  dir.Write("tree/a/deeper/m.eml", UuMessage("a.txt"));
  dir.Write("tree/top.eml", UuMessage("top.txt"));
  dir.Write("elsewhere/m.eml", UuMessage("elsewhere.txt"));
  ASSERT_EQ(::symlink("..", (dir / "tree/a/up").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "tree/away").c_str()), 0);

  for (const char* option : {"-r", "--recursive"}) {
    fs::remove_all(out);
    RunResult r = RunKorv({option, "/D", dir / "tree", out + "/"});
    EXPECT_EQ(r.status, 0) << option << r.err;
    EXPECT_EQ(r.out, out + "/top.txt\n" + out + "/a.txt\n" + out + "/b.txt\n") << option;
    EXPECT_THAT(r.err, Not(HasSubstr("skipping directory"))) << option;
  }
  // --recursive takes no value.
  RunResult r = RunKorv({"--recursive=yes", "/D", dir / "tree", out + "/"});
  EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace korv::test
