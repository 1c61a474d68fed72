// SPDX-License-Identifier: MIT
#include "decode/line_select.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/byte_source.h"
#include "support/scripted_host.h"

namespace korv {
namespace {

using test::ScriptedHost;

// Exercises the model of a dialog that shows a text in pages of 50 lines and lets the user choose
// the line where decoding starts. Dialog ties a text input and a scripted host to the model. A
// test calls Start() first to load a page, then pages, selects or sets choices; Accept() moves the
// shared input to the chosen line, and NextLine() reads from there to prove it. A refusal shows up
// as a message recorded by the host.
std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

struct Dialog {
  explicit Dialog(std::string text, std::string name = "out.bin", int lineSelection = 0,
                  bool continueAll = false, JoinMode join = JoinMode::AutoJoin, long joinCount = 0)
      : model(Attach(std::move(text)), host, std::move(name), CodeFormat::UU, join, joinCount,
              lineSelection, continueAll) {}

  // Returns the input so that the text can be attached inside the model's initializer, before the
  // model receives it.
  TextInput& Attach(std::string text) {
    input.Attach(std::make_unique<MemorySource>(std::move(text)));
    return input;
  }
  std::string NextLine() {
    std::string line;
    return input.ReadLine(line) ? line : "<eof>";
  }

  TextInput input{16};
  ScriptedHost host;
  LineSelectModel model;
};

TEST(LineSelectModel, PagesFiftyLinesAtATime) {
  Dialog d(Lines(120));
  ASSERT_TRUE(d.model.Start());
  EXPECT_EQ(d.model.Lines().size(), 50u);
  EXPECT_EQ(d.model.Lines().front(), "line 1");
  EXPECT_EQ(d.model.SelectedIndex(), 0);
  EXPECT_EQ(d.model.LineNumberText(), "1");

  d.model.PreviousPage();  // nothing before the first page
  EXPECT_EQ(d.model.PageTop(), 0);
  EXPECT_EQ(d.model.Lines().front(), "line 1");

  d.model.NextPage();
  EXPECT_EQ(d.model.PageTop(), 50);
  EXPECT_EQ(d.model.Lines().front(), "line 51");
  EXPECT_EQ(d.model.Lines().back(), "line 100");

  d.model.NextPage();
  EXPECT_EQ(d.model.PageTop(), 100);
  ASSERT_EQ(d.model.Lines().size(), 20u);
  EXPECT_EQ(d.model.Lines().back(), "line 120");
  EXPECT_EQ(d.model.LineNumberText(), "101");

  d.model.NextPage();  // at the end: nothing changes
  EXPECT_EQ(d.model.PageTop(), 100);
  EXPECT_EQ(d.model.Lines().size(), 20u);

  d.model.PreviousPage();
  EXPECT_EQ(d.model.PageTop(), 50);
  EXPECT_EQ(d.model.SelectedIndex(), 49);  // the last line of the page
  EXPECT_EQ(d.model.LineNumberText(), "100");
}

TEST(LineSelectModel, AcceptLeavesInputAtChosenLine) {
  Dialog d(Lines(120));
  ASSERT_TRUE(d.model.Start());
  d.model.NextPage();
  d.model.Select(6);
  EXPECT_EQ(d.model.LineNumberText(), "57");
  d.model.SetFormatChoice(static_cast<int>(CodeFormat::BinHex));
  d.model.SetFormatChoice(9);  // no such button
  ASSERT_TRUE(d.model.Accept());
  EXPECT_EQ(d.NextLine(), "line 57");
  // Counted from 0 over the whole text: page top 50 plus index 6.
  EXPECT_EQ(d.model.LineSelection(), 56);
  // The choice of 9 was ignored, so the one before it still stands.
  EXPECT_EQ(d.model.Format(), CodeFormat::BinHex);
  EXPECT_FALSE(d.model.ContinueAll());
}

TEST(LineSelectModel, ContinueAllReusesTheLineIndex) {
  struct Case {
    int lineSelection;
    std::string next;
  } cases[] = {{10, "line 11"}, {60, "line 1"}, {-1, "line 1"}};
  for (const Case& c : cases) {
    Dialog d(Lines(80), "out.bin", c.lineSelection, true);
    ASSERT_TRUE(d.model.Start());
    ASSERT_TRUE(d.model.AutoAccept());
    ASSERT_TRUE(d.model.Accept());
    EXPECT_EQ(d.NextLine(), c.next) << c.lineSelection;
    EXPECT_EQ(d.model.Format(), CodeFormat::UU);
    EXPECT_TRUE(d.model.ContinueAll());
  }
}

TEST(LineSelectModel, NoSelectionCountsAsMinusOne) {
  Dialog d(Lines(80), "out.bin", 60);
  ASSERT_TRUE(d.model.Start());
  EXPECT_EQ(d.model.SelectedIndex(), -1);
  // With index -1 the sum is 0 - 1 + 1 = 0; on the second page below it is 50 - 1 + 1 = 50, a line
  // of the page before.
  EXPECT_EQ(d.model.LineNumberText(), "0");
  d.model.NextPage();
  d.model.Select(-1);
  EXPECT_EQ(d.model.LineNumberText(), "50");
  EXPECT_EQ(d.model.LineSelection(), 49);
}

TEST(LineSelectModel, EmptyNameNeedsAJoinTarget) {
  Dialog d(Lines(3), "", 0, true);
  ASSERT_TRUE(d.model.Start());
  EXPECT_TRUE(d.model.NameEditable());
  // Continuing all does not excuse a missing name. The refusal leaves the model usable, so a name
  // typed afterwards is accepted.
  EXPECT_FALSE(d.model.Accept());
  ASSERT_EQ(d.host.messages.size(), 1u);
  EXPECT_EQ(d.host.messages[0].text, "You must select a filename to save to.");
  EXPECT_EQ(d.host.messages[0].caption, "Missing Filename");
  EXPECT_EQ(d.host.messages[0].icon, Icon::Warning);

  d.model.SetName("typed.bin");
  EXPECT_TRUE(d.model.ContinueAllPressed());
  EXPECT_EQ(d.model.Name(), "typed.bin");

  // With two files already joined there is a target to append to, so no name is needed or
  // editable. A count of 0, as in firstJoin below, means the target still has to be named.
  Dialog joined(Lines(3), "", 0, false, JoinMode::JoinAll, 2);
  ASSERT_TRUE(joined.model.Start());
  EXPECT_FALSE(joined.model.NameEditable());
  EXPECT_TRUE(joined.model.Accept());
  EXPECT_TRUE(joined.host.messages.empty());

  Dialog firstJoin(Lines(3), "", 0, false, JoinMode::JoinAll, 0);
  ASSERT_TRUE(firstJoin.model.Start());
  EXPECT_TRUE(firstJoin.model.NameEditable());
}

TEST(LineSelectModel, LongLinesAreCutForShowing) {
  const std::string wide = std::string(1 << 20, 'x');  // one 1 MB line
  Dialog d("ab\n" + wide + "\n\xC3\xA9\xC3\xA9\nlast\n");
  ASSERT_TRUE(d.model.Start());
  ASSERT_EQ(d.model.Lines().size(), 4u);
  EXPECT_EQ(d.model.Lines()[1].size(), LineSelectModel::kMaxShownLine);
  EXPECT_EQ(d.model.MaxLineWidthChars(), static_cast<int>(LineSelectModel::kMaxShownLine));
  // Index 3 must still mean the fourth line of the text: the part cut off the long line is neither
  // shown as a line of its own nor allowed to shift the position Accept() moves to.
  d.model.Select(3);
  ASSERT_TRUE(d.model.Accept());
  EXPECT_EQ(d.NextLine(), "last");
}

TEST(LineSelectModel, EmptyInput) {
  Dialog d("");
  ASSERT_TRUE(d.model.Start());
  EXPECT_TRUE(d.model.Lines().empty());
  EXPECT_EQ(d.model.SelectedIndex(), -1);
  d.model.NextPage();
  EXPECT_EQ(d.model.PageTop(), 0);
  // With no line to select, accepting still succeeds, since the default name is not empty, and the
  // input stays at its end.
  EXPECT_TRUE(d.model.Accept());
  EXPECT_EQ(d.NextLine(), "<eof>");
}

}  // namespace
}  // namespace korv
