// SPDX-License-Identifier: MIT
#include "decode/multipart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "operation_fixture.h"

namespace korv::test {
namespace {

// Checks how sections from one or more inputs are joined into output files. The message/partial
// tests build parts with PartialMessage, list them in an OperationRig in some order, run one
// decode, and then check the output bytes, the outputs list and what the scripted host recorded.
// Host answers must be queued before Run, since the operation asks for them while it runs. Other
// tests cover the JoinAll and NoJoin modes, files split by mpack and a message in 2000 parts. Run
// returns true on failure, so a good decode expects false.
constexpr const char* kCompleted = "Decode Operation Completed!";

std::string Searching(int n) {
  return "Searching for multipart file # " + std::to_string(n) + "...";
}

// One message/partial message in three parts, the parts listed in a given
// order, with and without the join confirmation.
struct OrderCase {
  const char* label;
  std::vector<int> order;  // part numbers, as the files are listed
  bool confirmJoin;
  // Compared exactly, so an empty list demands that no search status appears. For files listed 3,
  // 2, 1 the statuses are for part 1 and then part 3, with none for part 2.
  std::vector<int> searches;  // parts searched for, in order
};

class PartOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PartOrder, OutputHoldsThePartsInOrder) {
  const OrderCase& c = GetParam();
  OperationRig rig;
  rig.options.ConfirmJoin = c.confirmJoin;
  const std::string data = Bytes(9000);
  auto parts = PartialMessage("id-1@host", "file.bin", data, 3);
  for (int p : c.order) rig.AddInput("part" + std::to_string(p) + ".eml", parts[p - 1]);

  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "file.bin", data));
  EXPECT_EQ(rig.outputs, std::vector<std::string>{rig.dir / "file.bin"});
  std::vector<std::string> searched;
  for (const auto& s : rig.host.statuses) {
    if (s.starts_with("Searching")) searched.push_back(s);
  }
  std::vector<std::string> expected;
  for (int n : c.searches) expected.push_back(Searching(n));
  EXPECT_EQ(searched, expected);
  // Appending parts 2 and 3 is confirmed once each when asked for.
  const std::string join = "Join sections:\n" + (rig.dir / "file.bin") +
                           "\n\nNo: save this section under another name."
                           "\nCancel: skip this section.";
  const std::vector<std::string> confirmations =
      c.confirmJoin ? std::vector<std::string>{join, join} : std::vector<std::string>{};
  EXPECT_EQ(rig.host.MessageTexts(), confirmations);
  EXPECT_EQ(rig.host.finalStatus, std::string(kCompleted) + " 1 file written");
}

INSTANTIATE_TEST_SUITE_P(Orders, PartOrder,
                         ::testing::Values(OrderCase{"InOrder", {1, 2, 3}, false, {}},
                                           OrderCase{"InOrderConfirmed", {1, 2, 3}, true, {}},
                                           OrderCase{"ThreeOneTwo", {3, 1, 2}, false, {1, 2, 3}},
                                           OrderCase{"Reversed", {3, 2, 1}, false, {1, 3}},
                                           // A part met again is not appended a second time;
                                           // a complete set is not searched on.
                                           OrderCase{"PartListedTwice", {1, 2, 2, 3}, false, {3}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Multipart, MissingFirstPartIsReportedAndTheScanGoesOn) {
  OperationRig rig;
  // Only parts[1], which is part 2, gets listed, so the search for part 1 has nothing to find.
  auto parts = PartialMessage("lost@host", "file.bin", Bytes(6000), 2);
  // The UU section after part 2 in the same file is still decoded.
  rig.AddInput("p2.eml", parts[1] + UuSection("after.bin", "kept"));
  rig.AddInput("other.txt", UuSection("other.bin", "decoded"));
  // One incomplete message makes the whole run count as failed, though two other files are
  // written.
  EXPECT_TRUE(rig.Run());
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "file.bin"));
  EXPECT_TRUE(HasBytes(rig.dir / "after.bin", "kept"));
  EXPECT_TRUE(HasBytes(rig.dir / "other.bin", "decoded"));
  EXPECT_EQ(rig.outputs, (std::vector<std::string>{rig.dir / "after.bin", rig.dir / "other.bin"}));
  EXPECT_TRUE(Contains(rig.host.statuses, Searching(1)));
  EXPECT_EQ(rig.host.MessageTexts(),
            std::vector<std::string>{"Missing part 1 of 2 of message \"lost@host\""});
}

TEST(Multipart, InterleavedMessagesGoToTheirOwnTargets) {
  OperationRig rig;
  // Different seeds, so that a part appended to the wrong target shows up as a byte mismatch.
  const std::string a = Bytes(7000, 1), b = Bytes(7000, 2);
  auto pa = PartialMessage("msg-a@host", "a.bin", a, 3);
  auto pb = PartialMessage("msg-b@host", "b.bin", b, 3);
  // Listed as b2, a1, b1, a3, b3, a2: message b is met first by its second part, and neither
  // message has its parts in order.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"1", pb[1]}, {"2", pa[0]}, {"3", pb[0]}, {"4", pa[2]}, {"5", pb[2]}, {"6", pa[1]}}) {
    rig.AddInput(name + ".eml", text);
  }
  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "a.bin", a));
  EXPECT_TRUE(HasBytes(rig.dir / "b.bin", b));
  EXPECT_EQ(rig.outputs.size(), 2u);
}

TEST(Multipart, IdsDifferingInCaseAreDifferentMessages) {
  OperationRig rig;
  const std::string data = Bytes(6000);
  auto lower = PartialMessage("abc@host", "file.bin", data, 2);
  auto upper = PartialMessage("ABC@HOST", "file.bin", data, 2);
  rig.AddInput("1.eml", lower[0]);
  rig.AddInput("2.eml", upper[1]);
  rig.Run();
  // Only part 1 of the first message, kept as such; the other part 2 finds
  // no part 1.
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "file.bin"));
  auto out = TryReadFile(rig.dir / "file.bin.partial");
  ASSERT_TRUE(out);
  EXPECT_LT(out->size(), data.size());
  EXPECT_TRUE(*out == data.substr(0, out->size()));
  EXPECT_TRUE(Contains(rig.host.statuses, Searching(1)));
}

TEST(Multipart, DeclinedJoinStartsANewTargetForTheRest) {
  OperationRig rig;
  rig.options.ConfirmJoin = true;
  const std::string data = Bytes(9000);
  auto parts = PartialMessage("id@host", "file.bin", data, 3);
  for (int p = 0; p < 3; ++p) rig.AddInput(std::to_string(p + 1) + ".eml", parts[p]);
  rig.host.answers = {Answer::No, Answer::Yes};  // part 2: No; part 3: Yes
  rig.host.filenameAnswers = {Reply(FilenameResult::Ok, rig.dir.Path(), "new.bin")};

  EXPECT_TRUE(rig.Run());
  // Neither file is the whole set: both are kept as partial files, named at
  // the end, and none is listed as written.
  auto first = TryReadFile(rig.dir / "file.bin.partial");
  auto rest = TryReadFile(rig.dir / "new.bin.partial");
  ASSERT_TRUE(first && rest);
  EXPECT_TRUE(*first + *rest == data);
  EXPECT_TRUE(rig.outputs.empty());
  ASSERT_EQ(rig.host.messages.size(), 3u);
  EXPECT_TRUE(rig.host.messages[1].text.starts_with("Join sections:\n" + (rig.dir / "new.bin")));
  EXPECT_EQ(rig.host.messages[2].text, "What was joined of " + (rig.dir / "file.bin") +
                                           " is kept as " + (rig.dir / "file.bin.partial") +
                                           "\nWhat was joined of " + (rig.dir / "new.bin") +
                                           " is kept as " + (rig.dir / "new.bin.partial") +
                                           "\nMissing part 1 of 3 of " + (rig.dir / "new.bin"));
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{"File already exists!"});
}

// A set gets its name once whole: the user's "OK + Overwrite" for its first
// part still holds then, and a name another run takes while the set is
// joined is settled again, never written over.
TEST(Multipart, SetIsNamedWhenWholeAsTheUserChose) {
  const std::string data = Bytes(9000);
  auto parts = PartialMessage("id@host", "file.bin", data, 3);
  {
    OperationRig rig;
    WriteFile(rig.dir / "file.bin", "old");
    for (int p = 0; p < 3; ++p) rig.AddInput(std::to_string(p + 1) + ".eml", parts[p]);
    rig.host.filenameAnswers = {Reply(FilenameResult::OkOverwrite, rig.dir.Path(), "file.bin")};
    rig.host.answers = {Answer::Yes};  // replace it
    EXPECT_FALSE(rig.Run());
    EXPECT_TRUE(HasBytes(rig.dir / "file.bin", data));
    EXPECT_EQ(rig.outputs, std::vector<std::string>{rig.dir / "file.bin"});
    EXPECT_FALSE(std::filesystem::exists(rig.dir / "file.bin.partial"));
  }
  {
    // Another run takes the name while part 2 is being joined.
    class TakeTheName : public ScriptedHost {
     public:
      Answer ShowMessage(const Message& m) override {
        if (m.text.starts_with("Join sections:\n") && !taken) {
          taken = true;
          WriteFile(m.text.substr(15, m.text.find('\n', 15) - 15), "theirs");
        }
        return ScriptedHost::ShowMessage(m);
      }
      bool taken = false;
    } ui;
    OperationRig rig;
    rig.ui = &ui;
    rig.options.ConfirmJoin = true;
    for (int p = 0; p < 3; ++p) rig.AddInput(std::to_string(p + 1) + ".eml", parts[p]);
    ui.answers = {Answer::Yes, Answer::Yes};
    rig.host.filenameAnswers = {Reply(FilenameResult::Ok, rig.dir.Path(), "mine.bin")};
    EXPECT_FALSE(rig.Run());
    EXPECT_TRUE(HasBytes(rig.dir / "file.bin", "theirs"));
    EXPECT_TRUE(HasBytes(rig.dir / "mine.bin", data));
    EXPECT_EQ(rig.outputs, std::vector<std::string>{rig.dir / "mine.bin"});
    EXPECT_EQ(rig.Prompts(), std::vector<std::string>{"File already exists!"});
  }
}

// When the user passes over the first part (here: its name is taken and the
// conflict prompt is cancelled), the later parts are not appended to the file
// the user kept, and the run ends, also when all parts are in one file.
TEST(Multipart, PassedOverFirstPartTakesTheLaterPartsWithIt) {
  for (bool oneFile : {false, true}) {
    SCOPED_TRACE(oneFile ? "one file" : "three files");
    OperationRig rig;
    // No filename reply is queued below, so the section is passed over by what the host answers to
    // an unscripted prompt.
    WriteFile(rig.dir / "file.bin", "kept");
    auto parts = PartialMessage("id@host", "file.bin", Bytes(9000), 3);
    if (oneFile) {
      // Each part ends with CR LF after its last Base64 line, so the next part's headers start on
      // a line of their own.
      rig.AddInput("all.eml", parts[0] + parts[1] + parts[2]);
    } else {
      for (int p = 0; p < 3; ++p) rig.AddInput(std::to_string(p + 1) + ".eml", parts[p]);
    }
    EXPECT_TRUE(rig.Run());
    EXPECT_TRUE(HasBytes(rig.dir / "file.bin", "kept"));
    // One prompt in all: the later parts raise no filename prompt of their own.
    EXPECT_EQ(rig.Prompts(), std::vector<std::string>{"File already exists!"});
    EXPECT_TRUE(rig.outputs.empty());
  }
}

TEST(Multipart, JoinAllStartsAfreshWhenTheFirstSectionIsPassedOver) {
  OperationRig rig;
  rig.options.Join = JoinMode::JoinAll;
  WriteFile(rig.dir / "first.bin", "kept");
  rig.AddInput("1.eml", MimeMessage("first.bin", "a") + UuSection("second.bin", "b") +
                            UuSection("third.bin", "c"));
  EXPECT_TRUE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "first.bin", "kept"));
  // The UU section now leads; the next joins it with its format.
  EXPECT_TRUE(HasBytes(rig.dir / "second.bin", "bc"));
  EXPECT_EQ(rig.outputs, std::vector<std::string>{rig.dir / "second.bin"});
}

TEST(Multipart, JoinAllPutsEveryAttachmentIntoTheFirstFile) {
  OperationRig rig;
  rig.options.Join = JoinMode::JoinAll;
  // Different sizes and seeds make a wrong order or a lost section show up in the comparison. The
  // joined file holds 3000 + 2000 + 1000 = 6000 bytes.
  const std::string a = Bytes(3000, 1), b = Bytes(2000, 2), c = Bytes(1000, 3);
  rig.AddInput("1.eml", MimeMessage("first.bin", a));
  rig.AddInput("2.eml", MimeMessage("second.bin", b) + MimeMessage("third.bin", c));
  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "first.bin", a + b + c));
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "second.bin"));
  EXPECT_EQ(rig.outputs, std::vector<std::string>{rig.dir / "first.bin"});
}

TEST(Multipart, NoJoinWritesEachSectionAsItsOwnFile) {
  OperationRig rig;
  rig.options.Join = JoinMode::NoJoin;
  rig.AddInput("1.eml", MimeMessage("one.bin", "1") + MimeMessage("two.bin", "2"));
  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "one.bin", "1"));
  EXPECT_TRUE(HasBytes(rig.dir / "two.bin", "2"));
}

// Without joining, each part of mpack's set is a file of its own, named
// as the set (the later parts' names are taken, so the user is asked), in
// the output directory; no part is passed over, no part is missing, the run
// does not fail.
TEST(Multipart, NoJoinWritesEachPartOfASetAsItsOwnFile) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  OperationRig rig;
  rig.options.Join = JoinMode::NoJoin;
  const std::string out = rig.dir / "out/";
  std::filesystem::create_directories(out);
  rig.options.DefaultDirectory = out;
  WriteFile(rig.dir / "big.bin", Bytes(9000, 4));
  ASSERT_TRUE(RunIn(rig.dir.Path(), "mpack -s test -m 4000 -o part big.bin"));
  rig.files = {rig.dir / "part.01", rig.dir / "part.02", rig.dir / "part.03"};
  rig.host.filenameAnswers = {Reply(FilenameResult::Ok, out, "big (1).bin"),
                              Reply(FilenameResult::Ok, out, "big (2).bin")};
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(rig.Prompts(),
            (std::vector<std::string>{"File already exists!", "File already exists!"}));
  ASSERT_EQ(rig.outputs.size(), 3u);
  std::string joined;
  for (const std::string& path : rig.outputs) {
    EXPECT_TRUE(path.starts_with(out)) << path;
    joined += TryReadFile(path).value_or("");
  }
  EXPECT_TRUE(joined == Bytes(9000, 4));
}

// Without joining, no article of a BinHex file in parts holds the whole
// file: the first is cut off where its piece ends, a later one can't be
// decoded without the parts before it. None gets a final name.
TEST(Multipart, NoJoinKeepsEachBinHexPieceOnlyAsPartial) {
  if (!HaveTool("binhex") || !HaveTool("python3")) GTEST_SKIP() << "macutils' binhex is needed";
  OperationRig rig;
  rig.options.Join = JoinMode::NoJoin;
  const std::string out = rig.dir / "out/";
  std::filesystem::create_directories(out);
  rig.options.DefaultDirectory = out;
  ASSERT_TRUE(RunIn(rig.dir.Path(), "python3 " KORV_TEST_DATA "/cli/make_binhex_posts.py ."));
  rig.files = {rig.dir / "in/tail/post-1.txt", rig.dir / "in/tail/post-2.txt"};
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.outputs, std::vector<std::string>{});
  for (const auto& e : std::filesystem::directory_iterator(out))
    EXPECT_TRUE(e.path().string().ends_with(".partial")) << e.path();
  EXPECT_TRUE(Contains(rig.host.MessageTexts(),
                       "BinHex: part 2 of 3 can't be decoded without the parts before it"));
}

// Parts split by mpack, listed in order, reversed, shuffled, and two split
// files interleaved, all decode to the original bytes.
struct MpackCase {
  const char* label;
  // Number of files mpack is expected to write for each original. It also sets the data size, so 3
  // parts mean 3 * 2950 = 8850 bytes.
  int parts;
  enum { InOrder, Reversed, Shuffled } order;
  bool twoFiles;
};

class MpackSplits : public ::testing::TestWithParam<MpackCase> {};

// Splits `data` with mpack inside `dir` and returns the paths of the parts, found by the prefix
// `stem` and a dot and sorted by name.
std::vector<std::string> MpackSplit(const ScratchDir& dir, const std::string& name,
                                    const std::string& data, int parts, const std::string& stem) {
  WriteFile(dir / name, data);
  EXPECT_TRUE(RunIn(dir.Path(), "mpack -s test -m 4000 -o " + stem + " " + name));
  // The original has to go, or the decode would meet an existing file of that name and ask about
  // it.
  std::filesystem::remove(dir / name);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    if (e.path().filename().string().starts_with(stem + ".")) files.push_back(e.path());
  }
  // Directory iteration has no fixed order. Sorting by text gives part order as long as the
  // numbers in the names have the same width.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(static_cast<int>(files.size()), parts);
  return files;
}

TEST_P(MpackSplits, DecodeByteIdentical) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  const MpackCase& c = GetParam();
  OperationRig rig;
  // About 2950 bytes fill one 4000-byte part.
  const std::string a = Bytes(static_cast<std::size_t>(c.parts) * 2950, 11);
  const std::string b = Bytes(static_cast<std::size_t>(c.parts) * 2950, 12);
  std::vector<std::string> fa = MpackSplit(rig.dir, "a.dat", a, c.parts, "sa");
  std::vector<std::string> fb;
  if (c.twoFiles) fb = MpackSplit(rig.dir, "b.dat", b, c.parts, "sb");
  std::vector<std::string> list;
  // The index runs over fa alone, so with two files both splits must have the same number of
  // parts. The list becomes sa part 1, sb part 1, sa part 2 and so on.
  for (std::size_t i = 0; i < fa.size(); ++i) {
    list.push_back(fa[i]);
    if (c.twoFiles) list.push_back(fb[i]);
  }
  if (c.order == MpackCase::Reversed) std::reverse(list.begin(), list.end());
  // The fixed seed repeats the same shuffle on each run with a given standard library.
  if (c.order == MpackCase::Shuffled) std::shuffle(list.begin(), list.end(), std::mt19937(5));
  // mpack has already written the files, so the list is set directly and not through AddInput. The
  // options point at rig.files and see the change.
  rig.files = list;

  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "a.dat", a));
  if (c.twoFiles) {
    EXPECT_TRUE(HasBytes(rig.dir / "b.dat", b));
  }
  // One entry for each original file, however many parts it came in.
  EXPECT_EQ(rig.outputs.size(), c.twoFiles ? 2u : 1u);
  EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Splits, MpackSplits,
    ::testing::Values(MpackCase{"Three", 3, MpackCase::InOrder, false},
                      MpackCase{"TenReversed", 10, MpackCase::Reversed, false},
                      MpackCase{"FiftyShuffled", 50, MpackCase::Shuffled, false},
                      MpackCase{"FiftyInOrder", 50, MpackCase::InOrder, false},
                      MpackCase{"TwoFilesInterleaved", 10, MpackCase::InOrder, true},
                      MpackCase{"TwoFilesShuffled", 10, MpackCase::Shuffled, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Thousands of single-part files of one message, shuffled.
TEST(Multipart, TwoThousandShuffledParts) {
  OperationRig rig;
  // A full Base64 line holds 57 bytes, so these 228000 bytes make 4000 lines and each of the 2000
  // parts carries two.
  const std::string data = Bytes(2000 * 57 * 2);
  auto parts = PartialMessage("big@host", "big.bin", data, 2000);
  std::vector<int> order(parts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  // File names carry the index from 0, so part 1 is in p0.eml.
  for (int i : order) rig.AddInput("p" + std::to_string(i) + ".eml", parts[i]);
  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "big.bin", data));
}

}  // namespace
}  // namespace korv::test
