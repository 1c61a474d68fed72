// SPDX-License-Identifier: MIT
// One mail folder as a user meets it, through the built program: the same
// messages as a maildir, as one mbox and as a list of files give the same
// files, the same exit status and one summary line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run_korv.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  return lines;
}

struct FolderCase {
  const char* label;
  bool cut;  // one attachment is cut off inside its data
  int status;
  int plain;  // messages without an attachment
  // The summary for the maildir and the list (one input a message), and for the mbox.
  const char* summaryOfFiles;
  const char* summaryOfMbox;
};

class MailFolder : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
  }
  ScratchDir dir;
};

TEST_P(MailFolder, MaildirMboxAndListAgree) {
  const FolderCase& c = GetParam();
  ASSERT_EQ(std::system(("python3 " KORV_TEST_DATA "/cli/make_mail_folder.py '" + dir.Path() + "'" +
                         (c.cut ? " cut" : ""))
                            .c_str()),
            0);
  std::map<std::string, std::string> want = Contents(dir / "expect");
  ASSERT_EQ(want.size(), 4u);

  std::vector<std::string> messages;
  for (const char* sub : {"Maildir/cur", "Maildir/new"})
    for (const auto& e : fs::directory_iterator(dir / sub)) messages.push_back(e.path().string());
  std::sort(messages.begin(), messages.end());
  ASSERT_EQ(messages.size(), 20u);

  struct Form {
    const char* name;
    std::vector<std::string> inputs;
    std::string summary;
  } forms[] = {
      {"maildir", {dir / "Maildir"}, c.summaryOfFiles},
      {"mbox", {dir / "inbox.mbox"}, c.summaryOfMbox},
      {"list", messages, c.summaryOfFiles},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    const std::string out = dir / (std::string("out-") + f.name);
    std::vector<std::string> args = {"/D"};
    args.insert(args.end(), f.inputs.begin(), f.inputs.end());
    args.push_back(out + "/");
    const RunResult r = RunKorv(args);
    EXPECT_EQ(r.status, c.status) << r.err;

    // The same files, as Python reads them; a cut one only as NAME.partial.
    std::map<std::string, std::string> got = Contents(out);
    if (c.cut) {
      EXPECT_EQ(got.count("cut.bin.partial"), 1u);
      got.erase("cut.bin.partial");
    }
    EXPECT_TRUE(got == want);
    // Each written file a line on stdout, nothing else.
    std::vector<std::string> listed = Lines(r.out);
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> written;
    for (const auto& [name, bytes] : want) written.push_back(out + "/" + name);
    EXPECT_EQ(listed, written);

    // A message without an attachment is a note, never an error or a
    // question; the run ends with one summary line.
    EXPECT_THAT(r.err, Not(HasSubstr("Unable to find file header info")));
    EXPECT_THAT(r.err, Not(HasSubstr("not asked")));
    EXPECT_THAT(r.err, Not(HasSubstr("Scanning")));
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "korv32: " + f.summary);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Operation") != l.npos; }),
              1);
    const auto notes = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.starts_with("korv32: no attachment in ");
    });
    EXPECT_EQ(notes, f.name == std::string("mbox") ? 0 : c.plain);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MailFolder,
    ::testing::Values(
        FolderCase{"Whole", false, 0, 17,
                   "Decode Operation Completed! 4 files written, 17 inputs without attachments",
                   "Decode Operation Completed! 4 files written"},
        FolderCase{"OneCutShort", true, 1, 16,
                   "Decode Operation Ended! 4 files written, 16 inputs without attachments, 1 "
                   "kept as .partial",
                   "Decode Operation Ended! 4 files written, 1 kept as .partial"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace korv::test
