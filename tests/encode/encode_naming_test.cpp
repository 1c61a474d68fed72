// SPDX-License-Identifier: MIT
#include "encode/encode_naming.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "encode_fixture.h"

namespace korv {
namespace {

using test::ScriptedHost;

using test::Reply;
using test::ScratchDir;
using test::WriteFile;

// The format picks the new extension, and only the text after the last dot gives way:
// "report.final.doc" keeps "report.final". A name without a dot just gains the extension, while an
// empty name gains nothing and leaves the bare directory.
TEST(DefaultEncodeName, DropsOnlyTheLastExtension) {
  struct Case {
    const char* directory;
    const char* name;
    CodeFormat format;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/", "report.final.doc", CodeFormat::UU, "/data/report.final.uue"},
      {"/data/", "README", CodeFormat::MIME, "/data/README.mme"},
      {"", "a.zip", CodeFormat::XX, "a.xxe"},
      {"/d/", "a.zip", CodeFormat::BtoA, "/d/a.b2a"},
      {"/d/", "a.zip", CodeFormat::BinHex, "/d/a.hqx"},
      {"/d/", "", CodeFormat::MIME, "/d/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefaultEncodeName(c.directory, c.name, c.format), c.expected) << c.name;
}

// Each test gets a fresh directory and host, so files, scripted answers and recorded prompts do
// not carry over from one test to the next.
class ChooseEncodeOutputTest : public ::testing::Test {
 protected:
  // `path` goes in as the default output name and comes back as the chosen one, so the tests check
  // both the returned choice and the changed string.
  EncodeChoice Choose(std::string& path) { return ChooseEncodeOutput(path, options, host, host); }
  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    for (const auto& r : host.filenameRequests) out.push_back(r.prompt);
    return out;
  }

  ScratchDir dir;
  FileList files;
  EncodeOptions options;
  ScriptedHost host;
};

TEST_F(ChooseEncodeOutputTest, FreeDefaultNameNeedsNoPrompt) {
  std::string path = dir / "a.mme";
  EXPECT_EQ(Choose(path), EncodeChoice::Proceed);
  EXPECT_EQ(path, dir / "a.mme");
  EXPECT_TRUE(host.filenameRequests.empty());
  EXPECT_TRUE(host.messages.empty());
}

// Only the directory part is exchanged: "/somewhere/else/a.mme" keeps its file name and lands in
// the scratch directory.
TEST_F(ChooseEncodeOutputTest, DefaultDirectoryReplacesTheInputsDirectory) {
  options.DefaultDirectory = dir.Path();
  std::string path = "/somewhere/else/a.mme";
  EXPECT_EQ(Choose(path), EncodeChoice::Proceed);
  EXPECT_EQ(path, dir / "a.mme");
}

// Plain Ok with the same name finds the file still there and prompts again. The first OkOverwrite
// is answered No, which leads to the third prompt; the second is answered Yes and gives Replace.
// That makes three prompts but only two questions, as Ok alone never asks to overwrite.
TEST_F(ChooseEncodeOutputTest, ExistingFileAsksUntilOverwriteIsConfirmed) {
  WriteFile(dir / "a.mme", "old");
  host.filenameAnswers = {Reply(FilenameResult::Ok, dir.Path(), "a.mme"),
                          Reply(FilenameResult::OkOverwrite, dir.Path(), "a.mme"),
                          Reply(FilenameResult::OkOverwrite, dir.Path(), "a.mme")};
  host.answers = {Answer::No, Answer::Yes};
  std::string path = dir / "a.mme";
  EXPECT_EQ(Choose(path), EncodeChoice::Replace);
  EXPECT_EQ(path, dir / "a.mme");
  EXPECT_EQ(Prompts(), std::vector<std::string>(3, "File already exists!"));
  // The taken path is offered split into directory and name, ready for editing.
  EXPECT_EQ(host.filenameRequests[0].directory, dir.Path());
  EXPECT_EQ(host.filenameRequests[0].name, "a.mme");
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "Overwrite Existing File?");
  EXPECT_EQ(host.messages[0].caption, "Confirm?");
  EXPECT_EQ(host.messages[0].buttons, Buttons::YesNo);
  EXPECT_EQ(host.messages[0].icon, Icon::Question);
}

// The new name is probed like the first one; since b.mme does not exist, the result is Proceed and
// not Replace.
TEST_F(ChooseEncodeOutputTest, RenamingToAFreeNameProceeds) {
  WriteFile(dir / "a.mme", "old");
  host.filenameAnswers = {Reply(FilenameResult::Ok, dir.Path(), "b.mme")};
  std::string path = dir / "a.mme";
  EXPECT_EQ(Choose(path), EncodeChoice::Proceed);
  EXPECT_EQ(path, dir / "b.mme");
}

// Abort has to be confirmed by a question, whereas Cancel takes effect at once, hence two prompts
// but a single message.
TEST_F(ChooseEncodeOutputTest, NamingPromptComesFirstWithoutDefaultFilename) {
  options.UseDefaultFilename = false;
  // Abort answered No shows the prompt again; Cancel then leaves the input out.
  host.filenameAnswers = {Reply(FilenameResult::Abort), Reply(FilenameResult::Cancel)};
  host.answers = {Answer::No};
  std::string path = dir / "a.mme";
  EXPECT_EQ(Choose(path), EncodeChoice::Skip);
  EXPECT_EQ(Prompts(),
            std::vector<std::string>(2, "Click [OK] to accept the default output filename."));
  EXPECT_EQ(host.MessageTexts(), std::vector<std::string>{"Abort Encoding Operation?"});
}

// OkOverwrite given before any conflict was shown does not count as consent: taken.mme is still
// probed and brings up the second prompt. The one scripted Yes then confirms the abort.
TEST_F(ChooseEncodeOutputTest, NamingPromptOverwriteDoesNotSpareTheConflictPrompt) {
  options.UseDefaultFilename = false;
  WriteFile(dir / "taken.mme", "old");
  host.filenameAnswers = {Reply(FilenameResult::OkOverwrite, dir.Path(), "taken.mme"),
                          Reply(FilenameResult::Abort)};
  host.answers = {Answer::Yes};
  std::string path = dir / "a.mme";
  EXPECT_EQ(Choose(path), EncodeChoice::Abort);
  EXPECT_EQ(Prompts(),
            (std::vector<std::string>{"Click [OK] to accept the default output filename.",
                                      "File already exists!"}));
}

// After the No, the second prompt still names the conflict, so the reason for asking is not lost
// when an abort is taken back.
TEST_F(ChooseEncodeOutputTest, AbortAnsweredNoKeepsTheLastProbe) {
  WriteFile(dir / "a.mme", "old");
  host.filenameAnswers = {Reply(FilenameResult::Abort), Reply(FilenameResult::Cancel)};
  host.answers = {Answer::No};
  std::string path = dir / "a.mme";
  EXPECT_EQ(Choose(path), EncodeChoice::Skip);
  EXPECT_EQ(Prompts(), std::vector<std::string>(2, "File already exists!"));
}

TEST_F(ChooseEncodeOutputTest, UnusablePathShowsTheProbeCause) {
  // An empty name makes the path a directory; a link is never written through.
  ASSERT_EQ(::symlink("/nonexistent-target", (dir / "link.mme").c_str()), 0);
  struct Case {
    std::string path;
    const char* prompt;
  };
  // dir.Path() ends in a slash, so as a path it has an empty file name. The link's target does not
  // exist, yet the link itself must be refused and not taken for a free name.
  const Case cases[] = {{dir.Path(), "Invalid filepath!"}, {dir / "link.mme", kLinkNotFollowed}};
  for (const Case& c : cases) {
    // The host is shared by both cases; without the reset, the second would also count the first
    // one's prompt.
    host.filenameRequests.clear();
    host.filenameAnswers = {Reply(FilenameResult::Ok, dir.Path(), "free.mme")};
    std::string path = c.path;
    EXPECT_EQ(Choose(path), EncodeChoice::Proceed);
    EXPECT_EQ(path, dir / "free.mme");
    EXPECT_EQ(Prompts(), std::vector<std::string>{c.prompt});
  }
}

// Each OkOverwrite on an input gets an error and a new prompt instead of the overwrite question,
// so there are two messages for three prompts. Only the free name out.mme ends the loop.
TEST_F(ChooseEncodeOutputTest, AnInputIsNeverOfferedForOverwriting) {
  // The input is reached through another spelling of its path and through a
  // hard link; both name the same file.
  WriteFile(dir / "in.bin", "precious");
  // Comparing path strings would miss this link, so the check has to recognise the file itself.
  ASSERT_EQ(::link((dir / "in.bin").c_str(), (dir / "alias.mme").c_str()), 0);
  // The added "./" makes the listed path differ as text from the "in.bin" path answered later.
  files = {dir.Path() + "./in.bin"};
  options.Files = &files;
  host.filenameAnswers = {Reply(FilenameResult::OkOverwrite, dir.Path(), "alias.mme"),
                          Reply(FilenameResult::OkOverwrite, dir.Path(), "in.bin"),
                          Reply(FilenameResult::Ok, dir.Path(), "out.mme")};
  std::string path = dir / "alias.mme";
  EXPECT_EQ(Choose(path), EncodeChoice::Proceed);
  EXPECT_EQ(path, dir / "out.mme");
  EXPECT_EQ(Prompts(), std::vector<std::string>(3, "File already exists!"));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "Cannot overwrite an input file:\n" + (dir / "alias.mme"));
  EXPECT_EQ(host.messages[1].text, "Cannot overwrite an input file:\n" + (dir / "in.bin"));
  EXPECT_EQ(host.messages[0].caption, "File Error:");
  EXPECT_EQ(host.messages[0].icon, Icon::Error);
  EXPECT_EQ(test::ReadFile(dir / "in.bin"), "precious");
}

}  // namespace
}  // namespace korv
