// SPDX-License-Identifier: MIT
// The naming policy alone, with no files: each case is what the probe found
// and what the user chose, and the step that must follow.
#include "decode/naming_policy.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

using R = FilenameResult;
using S = NamingStep;
constexpr FileCause kFree = FileCause::FileNotFound;
constexpr FileCause kTaken = FileCause::None;

TEST(NamingPolicy, StepForEachProbeAndChoice) {
  struct Case {
    const char* what;
    NamingCase in;
    NamingStep step;
    FileCause cause = FileCause::None;  // for Prompt
  } cases[] = {
      {"a free name is written", {"a.bin", kFree, R::Ok}, S::Write},
      {"overwrite of a free name writes", {"a.bin", kFree, R::OkOverwrite}, S::Write},
      {"a taken name prompts again", {"a.bin", kTaken, R::Ok}, S::Prompt, kTaken},
      {"overwrite asks to confirm", {"a.bin", kTaken, R::OkOverwrite}, S::ConfirmOverwrite},
      {"confirmed overwrite replaces", {"a.bin", kTaken, R::OkOverwrite, false, true}, S::Replace},
      // An input is refused before any question, confirmed or not.
      {"an input is refused", {"a.bin", kTaken, R::OkOverwrite, true}, S::RefuseInput},
      {"a confirmed input too", {"a.bin", kTaken, R::OkOverwrite, true, true}, S::RefuseInput},
      {"a link prompts",
       {"a.bin", FileCause::IsLink, R::OkOverwrite},
       S::Prompt,
       FileCause::IsLink},
      {"access denied prompts",
       {"a.bin", FileCause::AccessDenied, R::Ok},
       S::Prompt,
       FileCause::AccessDenied},
      {"a replaced directory prompts",
       {"a.bin", FileCause::DirectoryReplaced, R::Ok},
       S::Prompt,
       FileCause::DirectoryReplaced},
      // Names that would leave the chosen directory, whatever the probe says.
      {"a slash in the name", {"../a.bin", kFree, R::Ok}, S::Prompt, FileCause::BadPath},
      {"dot dot", {"..", kFree, R::OkOverwrite, false, true}, S::Prompt, FileCause::BadPath},
      {"dot", {".", kTaken, R::OkOverwrite}, S::Prompt, FileCause::BadPath},
      {"no name", {"", kFree, R::Ok}, S::Prompt, FileCause::BadPath},
      // The user's own way out comes first.
      {"skip", {"a.bin", kTaken, R::Cancel}, S::Skip},
      {"skip a bad name", {"a/b", kFree, R::Cancel}, S::Skip},
      {"abort", {"a.bin", kFree, R::Abort}, S::ConfirmAbort},
      {"keep both", {"a.bin", kTaken, R::KeepBoth, true}, S::TakeFreeName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NamingDecision d = DecideName(c.in);
    EXPECT_EQ(d.step, c.step);
    if (c.step == S::Prompt) {
      EXPECT_EQ(d.cause, c.cause);
    }
  }
}

// Nobody to ask: an existing file is never overwritten, a merely confirmed
// or free path is taken, any other prompt is passed over.
TEST(NamingPolicy, UnattendedChoice) {
  using P = PromptReason;
  struct Case {
    PromptReason reason;
    bool exists;
    FilenameResult choice;
  } cases[] = {
      {P::DefaultName, false, R::Ok},      {P::Exists, false, R::Ok},
      {P::NotFound, false, R::Ok},         {P::Unusable, false, R::Cancel},
      {P::IsLink, false, R::Cancel},       {P::Other, false, R::Cancel},
      {P::DefaultName, true, R::KeepBoth}, {P::Exists, true, R::KeepBoth},
      {P::IsLink, true, R::KeepBoth},      {P::Other, true, R::KeepBoth},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnattendedChoice(c.reason, c.exists), c.choice)
        << static_cast<int>(c.reason) << " exists " << c.exists;
  EXPECT_EQ(ReasonOf(FileCause::None), P::Exists);
  EXPECT_EQ(ReasonOf(FileCause::IsLink), P::IsLink);
  EXPECT_EQ(ReasonOf(FileCause::BadPath), P::Unusable);
}

}  // namespace
}  // namespace korv
