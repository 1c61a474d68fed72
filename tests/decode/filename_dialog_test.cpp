// SPDX-License-Identifier: MIT
#include "decode/filename_dialog.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

// Exercises the model behind a dialog that asks for a directory and, in one of its two modes, for
// a file name too. Request() builds what the dialog is opened with; a test makes a model from it,
// sets values or presses a button, and reads the outcome from Answer(). Ok() hands back a message
// when it refuses and nothing when the dialog may close, so directory and name are checked only
// after a press that was taken.
FilenameRequest Request(bool fileNameMode, std::string dir = "/out", std::string name = "a.bin") {
  return {"Please choose", std::move(dir), std::move(name), fileNameMode};
}

TEST(FilenameDialog, EnablingFollowsTheMode) {
  FilenameDialogModel names(Request(true));
  EXPECT_TRUE(names.NameEnabled());
  EXPECT_TRUE(names.AbortEnabled());
  EXPECT_TRUE(names.OverwriteEnabled());
  EXPECT_FALSE(names.ClearPathEnabled());
  EXPECT_EQ(names.Prompt(), "Please choose");

  // Without a name to ask for, the four flags are the exact reverse of those in file name mode.
  FilenameDialogModel dirOnly(Request(false));
  EXPECT_FALSE(dirOnly.NameEnabled());
  EXPECT_FALSE(dirOnly.AbortEnabled());
  EXPECT_FALSE(dirOnly.OverwriteEnabled());
  EXPECT_TRUE(dirOnly.ClearPathEnabled());
}

// Each press on a freshly shown dialog, and the answer it closes with.
struct PressCase {
  // Becomes the end of the test's name through the lambda below, so it must be unique and hold
  // only letters, digits and underscores, as GoogleTest demands.
  const char* label;
  bool fileNameMode;
  std::string dir, name;
  enum { Ok, Overwrite, Cancel, Abort } press;
  // True where the press must be refused with a message; the test then returns early and compares
  // neither result nor answerDir.
  bool staysOpen;
  FilenameResult result;
  std::string answerDir;
};

class FilenameDialogPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(FilenameDialogPress, ClosesWithTheExpectedAnswer) {
  const PressCase& c = GetParam();
  FilenameDialogModel m(Request(c.fileNameMode, c.dir, c.name));
  // A new showing starts with neither overwrite nor abort chosen.
  EXPECT_EQ(m.Answer().result, FilenameResult::Cancel);
  // Stays empty for Cancel and Abort, which return no message, so the check that nothing was shown
  // holds for them too.
  std::optional<Message> shown;
  switch (c.press) {
    case PressCase::Ok:
      shown = m.Ok(false);
      break;
    case PressCase::Overwrite:
      shown = m.Ok(true);
      break;
    case PressCase::Cancel:
      m.Cancel();
      break;
    case PressCase::Abort:
      m.Abort();
      break;
  }
  if (c.staysOpen) {
    // Must be an ASSERT: the lines after it dereference the optional.
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->text, "Filename cannot be empty!");
    EXPECT_EQ(shown->caption, "Error");
    EXPECT_EQ(shown->icon, Icon::Warning);
    EXPECT_EQ(m.Answer().result, FilenameResult::Cancel);
    return;
  }
  EXPECT_FALSE(shown.has_value());
  EXPECT_EQ(m.Answer().result, c.result);
  if (m.Answer().Accepted()) {
    EXPECT_EQ(m.Answer().directory, c.answerDir);
    EXPECT_EQ(m.Answer().name, c.name);
  }
}

// The answer's directory gets a closing slash only if it lacks one: "/out" and "/out/" both give
// "/out/", while "" stays "" and does not turn into the root "/". In directory-only mode,
// overwrite counts as a plain Ok and Abort leaves the answer at Cancel, in line with the disabled
// controls.
INSTANTIATE_TEST_SUITE_P(
    Presses, FilenameDialogPress,
    ::testing::Values(PressCase{"OkAddsSlash", true, "/out", "a.bin", PressCase::Ok, false,
                                FilenameResult::Ok, "/out/"},
                      PressCase{"OkKeepsSlash", true, "/out/", "a.bin", PressCase::Ok, false,
                                FilenameResult::Ok, "/out/"},
                      PressCase{"OkEmptyDirStaysEmpty", true, "", "a.bin", PressCase::Ok, false,
                                FilenameResult::Ok, ""},
                      PressCase{"OverwriteChosen", true, "/out", "a.bin", PressCase::Overwrite,
                                false, FilenameResult::OkOverwrite, "/out/"},
                      PressCase{"EmptyNameRefused", true, "/out", "", PressCase::Ok, true,
                                FilenameResult::Cancel, ""},
                      PressCase{"EmptyNameRefusedOnOverwrite", true, "/out", "",
                                PressCase::Overwrite, true, FilenameResult::Cancel, ""},
                      PressCase{"DirOnlyAcceptsEmptyName", false, "/out", "", PressCase::Ok, false,
                                FilenameResult::Ok, "/out/"},
                      PressCase{"DirOnlyHasNoOverwrite", false, "/out", "", PressCase::Overwrite,
                                false, FilenameResult::Ok, "/out/"},
                      PressCase{"Cancel", true, "/out", "a.bin", PressCase::Cancel, false,
                                FilenameResult::Cancel, ""},
                      PressCase{"Abort", true, "/out", "a.bin", PressCase::Abort, false,
                                FilenameResult::Abort, ""},
                      PressCase{"DirOnlyHasNoAbort", false, "/out", "", PressCase::Abort, false,
                                FilenameResult::Cancel, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FilenameDialog, DirectoryChangesOnlyThroughPickerAndClear) {
  FilenameDialogModel m(Request(false, "/out"));
  m.SetDirectory("/picked");
  // The slash is added in the answer only; the directory on show stays as it was set.
  EXPECT_EQ(m.Directory(), "/picked");
  ASSERT_FALSE(m.Ok(false));
  EXPECT_EQ(m.Answer().directory, "/picked/");

  FilenameDialogModel cleared(Request(false, "/out"));
  cleared.SetDirectory("");
  ASSERT_FALSE(cleared.Ok(false));
  EXPECT_EQ(cleared.Answer().directory, "");
}

TEST(FilenameDialog, NameKeptTo256Characters) {
  FilenameDialogModel m(Request(true, "/out", std::string(300, 'n')));
  EXPECT_EQ(m.Name().size(), 256u);

  // Two-byte characters: 256 of them are kept whole, none is cut in half.
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\xC3\xA9";
  m.SetName(wide);
  // The 300 characters take 600 bytes, and the 256 kept take 512; a limit counted in bytes would
  // have kept just 128 of them.
  EXPECT_EQ(m.Name(), wide.substr(0, 512));
  m.SetName("b.bin");
  ASSERT_FALSE(m.Ok(false));
  EXPECT_EQ(m.Answer().name, "b.bin");
}

}  // namespace
}  // namespace korv
