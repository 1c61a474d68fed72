// SPDX-License-Identifier: MIT
#include "decode/decode_operation.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

#include "codecs/binhex.h"
#include "codecs/btoa.h"
#include "decode/line_select.h"
#include "host/codec_host.h"
#include "operation_fixture.h"
#include "platform/binary_input.h"
#include "support/open_copies.h"
#include "support/tmpdir_override.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCompleted = "Decode Operation Completed!";
constexpr const char* kAborted = "Decode Operation Aborted!";
constexpr const char* kClipCompleted = "Decode from Clipboard Operation Completed!";
constexpr const char* kClipAborted = "Decode from Clipboard Operation Aborted!";
// The final status is the run's summary: its lead, then the counts.
std::string Summary(const char* lead, const char* counts) {
  return std::string(lead) + " " + counts;
}
constexpr const char* kEnded = "Decode Operation Ended!";

std::string NoHeader(const std::string& title) {
  return "Unable to find file header info:\n" + title +
         "\nPlease refer to help file for troubleshooting this type of problem!";
}

// Every file below `root`, relative to it, sorted.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Directories are not listed, so an empty one left behind would not show up in a comparison.
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
  }
  // Directory iteration has no specified order, so the sort is what lets the result be compared
  // with a fixed list.
  std::sort(out.begin(), out.end());
  return out;
}

// An encoder of the project writing into memory, for the formats whose
// fixtures are not simple enough to write out here.
template <typename Encode>
std::string Encoded(const std::string& data, Encode encode) {
  // The encoding itself is not checked here: if it went wrong, the test that decodes the text
  // would fail its byte comparison.
  BinaryInput in;
  in.Attach(std::make_unique<MemorySource>(data));
  MemoryOutput out;
  ScriptedHost host;
  RunState state;
  CodecHost codecHost(host, state);
  encode(in, out, codecHost);
  return out.bytes;
}

// An empty list ends at once; having found nothing, it did not complete.
TEST(DecodeOperation, EmptyListEndsAtOnce) {
  for (bool closeOnDone : {true, false}) {
    OperationRig rig;
    rig.options.CloseOnDone = closeOnDone;
    EXPECT_TRUE(rig.Run());
    EXPECT_EQ(rig.host.statuses, std::vector<std::string>{Summary(kEnded, "No file written")});
    EXPECT_TRUE(rig.host.finishedCalled);
    EXPECT_EQ(rig.host.finalStatus, Summary(kEnded, "No file written"));
    EXPECT_TRUE(rig.run.finished);
    EXPECT_TRUE(rig.outputs.empty());
  }
}

// Each format reaches its own decoder, standard and fast.
struct FormatCase {
  const char* label;
  std::string (*make)(const std::string& data);
  // Copied into options.FastDecoding, so the same text can be decoded along both paths.
  bool fast;
};

std::string MakeMime(const std::string& d) { return MimeMessage("out.bin", d); }
std::string MakeUu(const std::string& d) { return UuSection("out.bin", d); }
std::string MakeXx(const std::string& d) {
  // The UU section re-spelled in the XX alphabet, line by line.
  std::string uu = UuSection("out.bin", d), xx;
  // The position in this string is the six-bit value: '+' is 0, 'A' is 12 and 'a' is 38.
  static constexpr char kXx[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::size_t pos = 0;
  while (pos < uu.size()) {
    // Each line, the last one included, has to end in a newline: the next line starts at end + 1,
    // and a failed find would wrap that to 0 and start the loop over.
    std::size_t end = uu.find('\n', pos);
    std::string line = uu.substr(pos, end - pos);
    // The framing lines are the same in both formats and stay as they are. No data line can be
    // mistaken for them, because UU data uses characters up to '`' and lower case letters lie
    // above that.
    if (!line.starts_with("begin") && line != "end") {
      // UU stores a value as the character value + 32, so the subtraction recovers it and the mask
      // turns both ' ' and '`' into 0. For example 'M' is 77, giving 45, which is 'h' in the XX
      // alphabet. The leading length character is translated in the same way.
      for (char& c : line) c = kXx[(c - ' ') & 63];
    }
    xx += line + "\n";
    pos = end + 1;
  }
  return xx;
}
std::string MakeBtoa(const std::string& d) {
  return Encoded(
      d, [](BinaryInput& in, Output& out, CodecHost& h) { EncodeBtoa(in, out, "out.bin", h); });
}
std::string MakeBinHex(const std::string& d) {
  return Encoded(
      d, [](BinaryInput& in, Output& out, CodecHost& h) { EncodeBinHex(in, out, "out.bin", h); });
}

class Dispatch : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Dispatch, DecodesByteIdentical) {
  const FormatCase& c = GetParam();
  OperationRig rig;
  rig.options.FastDecoding = c.fast;
  const std::string data = Bytes(20000);
  rig.AddInput("in.txt", "Some words first.\r\n\r\n" + c.make(data) + "\r\nTrailing words.\r\n");
  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "out.bin", data));
  EXPECT_EQ(rig.outputs, std::vector<std::string>{rig.dir / "out.bin"});
  EXPECT_EQ(rig.host.statuses.front(), "Scanning File Header: in.txt");
  EXPECT_TRUE(Contains(rig.host.statuses, "Decoding: in.txt"));
  EXPECT_EQ(rig.host.statuses.back(), Summary(kCompleted, "1 file written"));
  EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{});
}

// The labels become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, Dispatch,
    ::testing::Values(FormatCase{"Mime", MakeMime, false}, FormatCase{"MimeFast", MakeMime, true},
                      FormatCase{"Uu", MakeUu, false}, FormatCase{"UuFast", MakeUu, true},
                      FormatCase{"Xx", MakeXx, false}, FormatCase{"XxFast", MakeXx, true},
                      FormatCase{"Btoa", MakeBtoa, false}, FormatCase{"BinHex", MakeBinHex, false}),
    [](const auto& info) { return std::string(info.param.label); });

// A btoa file sent as message/partial parts: the parts are cut between lines,
// so most cuts fall inside a group (78 characters a line, five a group). The
// group goes on in the next part, and the end line in the last part checks
// the whole file. A character changed in any part fails that check.
TEST(DecodeOperation, BtoaPartsJoinAcrossGroupsAndAreCheckedWhole) {
  const std::string data = Bytes(3000, 11);
  const std::string text = MakeBtoa(data);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  auto part = [&](int number, std::size_t from, std::size_t to) {
    std::string s =
        "MIME-Version: 1.0\r\nContent-Type: message/partial; number=" + std::to_string(number) +
        "; total=3; id=\"b\"\r\n\r\n";
    for (std::size_t i = from; i < to; ++i) s += lines[i];
    return s;
  };
  const std::size_t n = lines.size();
  for (std::size_t cut : {n / 3, n / 3 + 1, n / 3 + 2}) {
    for (bool damaged : {false, true}) {
      SCOPED_TRACE(std::to_string(cut) + (damaged ? " damaged" : ""));
      OperationRig rig;
      std::string second = part(2, cut, cut + 4);
      if (damaged) second[second.size() - 20] = second[second.size() - 20] == '!' ? '"' : '!';
      rig.AddInput("1.txt", part(1, 0, cut));
      rig.AddInput("2.txt", second);
      rig.AddInput("3.txt", part(3, cut + 4, n));
      EXPECT_EQ(rig.Run(), damaged);
      if (!damaged) {
        EXPECT_TRUE(HasBytes(rig.dir / "out.bin", data));
        EXPECT_EQ(rig.outputs, std::vector<std::string>{rig.dir / "out.bin"});
        EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{});
      } else {
        // The set failed its check: it never gets its final name.
        EXPECT_TRUE(rig.outputs.empty());
        EXPECT_FALSE(fs::exists(rig.dir / "out.bin"));
        EXPECT_EQ(rig.host.MessageTexts(),
                  (std::vector<std::string>{
                      "btoa: checksum is invalid!\nFile might not have decoded correctly.",
                      "What was joined of " + (rig.dir / "out.bin") + " is kept as " +
                          (rig.dir / "out.bin.partial")}));
      }
    }
  }
}

// A section cut short never stands under its final name: what was decoded is
// kept as NAME.partial, said so, and not listed as written.
TEST(DecodeOperation, SkipKeepsThePartialOutputAsPartialAndGoesToTheNextFile) {
  OperationRig rig;
  const std::string big = Bytes(300000);
  rig.AddInput("a.txt", MimeMessage("big.bin", big) + UuSection("second.bin", "never"));
  rig.AddInput("b.txt", UuSection("b.bin", "decoded"));
  long decodingFrom = 0;
  rig.host.onPump = [&](ScriptedHost& h) {
    if (h.statuses.back() != "Decoding: a.txt") return;
    if (!decodingFrom) decodingFrom = h.pumps;
    if (h.pumps == decodingFrom + 200) h.State()->RequestSkip();
  };
  EXPECT_TRUE(rig.Run());
  EXPECT_FALSE(fs::exists(rig.dir / "big.bin"));
  auto out = TryReadFile(rig.dir / "big.bin.partial");
  ASSERT_TRUE(out);
  EXPECT_GT(out->size(), 0u);
  EXPECT_LT(out->size(), big.size());
  EXPECT_TRUE(*out == big.substr(0, out->size()));
  EXPECT_FALSE(fs::exists(rig.dir / "second.bin"));
  EXPECT_TRUE(HasBytes(rig.dir / "b.bin", "decoded"));
  EXPECT_EQ(rig.outputs, (std::vector<std::string>{rig.dir / "b.bin"}));
  EXPECT_EQ(
      rig.host.MessageTexts(),
      std::vector<std::string>{"Decoding stopped before the end of:\n" + (rig.dir / "big.bin") +
                               "\nThe part written is kept as:\n" + (rig.dir / "big.bin.partial")});
  // The rest of a.txt, which the skip left, is not counted again.
  EXPECT_EQ(rig.host.finalStatus, Summary(kEnded, "1 file written, 1 kept as .partial"));
}

TEST(DecodeOperation, AbortInTheNamingPromptEndsEverything) {
  OperationRig rig;
  rig.options.UseDefaultFilename = false;
  rig.AddInput("a.txt", UuSection("a.bin", "a"));
  rig.AddInput("b.txt", UuSection("b.bin", "b"));
  rig.host.filenameAnswers = {Reply(FilenameResult::Abort)};
  rig.host.answers = {Answer::Yes};
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{"Abort Decoding Operation?"});
  EXPECT_FALSE(Contains(rig.host.statuses, "Scanning File Header: b.txt"));
  EXPECT_EQ(Tree(rig.dir.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(rig.outputs.empty());
  EXPECT_EQ(rig.host.statuses.back(), Summary(kAborted, "No file written"));
  EXPECT_EQ(rig.host.finalStatus, Summary(kAborted, "No file written"));
  EXPECT_TRUE(rig.run.abortRequested);
}

TEST(DecodeOperation, CancelInAPromptPassesOverThatSectionOnly) {
  OperationRig rig;
  rig.options.UseDefaultFilename = false;
  rig.AddInput("a.txt", UuSection("a.bin", "a") + UuSection("b.bin", "b"));
  rig.host.filenameAnswers = {Reply(FilenameResult::Cancel),
                              Reply(FilenameResult::Ok, rig.dir.Path(), "b.bin")};
  EXPECT_TRUE(rig.Run());  // something was passed over
  EXPECT_FALSE(fs::exists(rig.dir / "a.bin"));
  EXPECT_TRUE(HasBytes(rig.dir / "b.bin", "b"));
  EXPECT_EQ(rig.host.finalStatus, Summary(kEnded, "1 file written, 1 section skipped"));
}

// Among several inputs one without any section is a note, not an error
// that asks, and no failure: the summary counts it.
TEST(DecodeOperation, AnInputWithoutSectionsAmongSeveralIsANote) {
  OperationRig rig;
  const std::string plain = rig.AddInput("plain.txt", "Just a message, no attachment.\r\n");
  rig.AddInput("b.txt", UuSection("b.bin", "b"));
  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(rig.host.messages.empty());
  EXPECT_EQ(rig.host.notices, std::vector<std::string>{"no attachment in " + plain});
  EXPECT_TRUE(HasBytes(rig.dir / "b.bin", "b"));
  EXPECT_EQ(rig.host.finalStatus,
            Summary(kCompleted, "1 file written, 1 input without attachments"));

  // When no input holds anything, the run found nothing: it did not complete.
  OperationRig none;
  none.AddInput("a.txt", "no attachment\r\n");
  none.AddInput("b.txt", "none here either\r\n");
  EXPECT_TRUE(none.Run());
  EXPECT_TRUE(none.host.messages.empty());
  EXPECT_EQ(none.host.notices.size(), 2u);
  EXPECT_EQ(none.host.finalStatus,
            Summary(kEnded, "No file written, 2 inputs without attachments"));
}

// A warning the user puts right does not make the run fail once every
// section is written: the input itself refused as the output, then another
// name given.
TEST(DecodeOperation, AWarningPutRightLeavesTheRunCompleted) {
  OperationRig rig;
  rig.options.UseDefaultFilename = false;
  const std::string in = rig.AddInput("a.txt", UuSection("a.bin", "a"));
  rig.host.filenameAnswers = {Reply(FilenameResult::Ok, rig.dir.Path(), "a.txt"),
                              Reply(FilenameResult::OkOverwrite, rig.dir.Path(), "a.txt"),
                              Reply(FilenameResult::Ok, rig.dir.Path(), "b.bin")};
  EXPECT_FALSE(rig.Run());
  // Overwriting it is refused, it is an input, before any question is asked.
  EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{kInputRefused + in});
  EXPECT_EQ(rig.Prompts(), (std::vector<std::string>{kAcceptDefaultName, "File already exists!",
                                                     "File already exists!"}));
  EXPECT_TRUE(HasBytes(rig.dir / "b.bin", "a"));
  EXPECT_EQ(rig.host.finalStatus, Summary(kCompleted, "1 file written"));
}

TEST(DecodeOperation, InputThatCannotBeOpenedIsReportedAndPassedOver) {
  OperationRig rig;
  rig.files.push_back(rig.dir / "missing.txt");
  ASSERT_EQ(::mkfifo((rig.dir / "fifo").c_str(), 0600), 0);
  rig.files.push_back(rig.dir / "fifo");
  rig.AddInput("b.txt", UuSection("b.bin", "b"));
  EXPECT_TRUE(rig.Run());
  ASSERT_EQ(rig.host.messages.size(), 2u);
  EXPECT_EQ(rig.host.messages[0].text,
            "Error opening: " + (rig.dir / "missing.txt") + "\nThe file does not exist.");
  EXPECT_EQ(rig.host.messages[1].text,
            "Error opening: " + (rig.dir / "fifo") +
                "\nIt is not a regular file (a FIFO, device or socket).");
  EXPECT_EQ(rig.host.messages[0].caption, "File Error:");
  EXPECT_EQ(rig.host.messages[0].icon, Icon::Error);
  EXPECT_TRUE(HasBytes(rig.dir / "b.bin", "b"));
  EXPECT_EQ(rig.host.finalStatus, Summary(kEnded, "1 file written, 2 failed"));
}

// Replaces the file being joined (NAME.partial until the join is done) with
// a directory while the join is being confirmed, so that it cannot be
// opened afterwards.
class TargetSwapHost : public ScriptedHost {
 public:
  Answer ShowMessage(const Message& m) override {
    if (m.text.starts_with("Join sections:\n")) {
      std::string path = m.text.substr(15, m.text.find('\n', 15) - 15) + ".partial";
      fs::remove(path);
      fs::create_directory(path);
    }
    return ScriptedHost::ShowMessage(m);
  }
};

TEST(DecodeOperation, OutputThatCannotBeOpenedIsReportedAndScanningGoesOn) {
  OperationRig rig;
  TargetSwapHost ui;
  rig.ui = &ui;
  rig.options.Join = JoinMode::JoinAll;
  rig.options.ConfirmJoin = true;
  rig.AddInput("a.txt", UuSection("t.bin", "first"));
  rig.AddInput("b.txt", UuSection("u.bin", "second") + UuSection("v.bin", "third"));
  EXPECT_TRUE(rig.Run());
  ASSERT_GE(ui.messages.size(), 2u);
  const Message& error = ui.messages[1];
  EXPECT_EQ(error.text, "Error opening output file:\n" + (rig.dir / "t.bin.partial") +
                            "\nThe path can't be used.");
  EXPECT_EQ(error.caption, "File Error:");
  EXPECT_EQ(error.icon, Icon::Error);
  // The scan went on: the next section met the directory in its place. What
  // stands there now is not the file that was joined, and is never named.
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{"Invalid filepath!"});
  EXPECT_EQ(ui.messages.back().text, error.text);
  EXPECT_FALSE(fs::exists(rig.dir / "t.bin"));
  EXPECT_EQ(ui.finalStatus, Summary(kEnded, "No file written, 1 section skipped, 2 failed"));
}

// A part that fails while it is appended to its join target is cut out
// again: the file keeps the parts before it, whole, and the set is reported.
TEST(DecodeOperation, AppendThatFailsLeavesTheEarlierParts) {
  OperationRig rig;
  const std::string data = Bytes(200000);
  auto parts = PartialMessage("grow@host", "grow.bin", data, 2);
  rig.AddInput("p1.eml", parts[0]);
  rig.AddInput("p2.eml", parts[1]);

  constexpr rlim_t kLimit = 150000;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < kLimit) GTEST_SKIP();
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = kLimit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool failed = rig.Run();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(failed);
  const std::string path = rig.dir / "grow.bin";
  EXPECT_EQ(rig.host.MessageTexts(),
            (std::vector<std::string>{
                "Error writing output file:\n" + path +
                    ".partial\nThe file is too large (file size limit).\n"
                    "The section was not joined; the file holds the parts before it.",
                "What was joined of " + path + " is kept as " + path + ".partial\nPart 2 of 2 of " +
                    path + " was not joined"}));
  EXPECT_FALSE(fs::exists(path));
  auto out = TryReadFile(path + ".partial");
  ASSERT_TRUE(out);
  // Exactly part 1's share of the 57-byte lines.
  const std::size_t lines = (data.size() + 56) / 57;
  EXPECT_EQ(*out, data.substr(0, (lines + 1) / 2 * 57));
  EXPECT_TRUE(rig.outputs.empty());
}

// A write that fails part way (the file size limit) is reported with its
// cause; what was written is kept only as NAME.partial and not listed, the
// next input is decoded.
TEST(DecodeOperation, WriteFailureIsReportedAndThePartialFileKept) {
  OperationRig rig;
  const std::string big = Bytes(400000);
  // The inputs are written before the limit is lowered; a.txt alone is far larger than 64 KiB and
  // could not be created afterwards.
  rig.AddInput("a.txt", MimeMessage("big.bin", big) + UuSection("second.bin", "never"));
  rig.AddInput("b.txt", UuSection("b.bin", "decoded"));

  constexpr rlim_t kLimit = 64 * 1024;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < kLimit) GTEST_SKIP();
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = kLimit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // As in the append test, the limit and the signal handler are restored before anything is
  // asserted.
  const bool failed = rig.Run();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(failed);
  // Also guards the messages[0] accesses below, and shows that one failure gives one message
  // rather than one for each failed write.
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_EQ(rig.host.messages[0].text,
            "Error writing output file:\n" + (rig.dir / "big.bin") +
                "\nThe file is too large (file size limit).\nThe part written is kept as:\n" +
                (rig.dir / "big.bin.partial"));
  EXPECT_EQ(rig.host.messages[0].caption, "File Error:");
  EXPECT_FALSE(fs::exists(rig.dir / "big.bin"));
  auto out = TryReadFile(rig.dir / "big.bin.partial");
  ASSERT_TRUE(out);
  EXPECT_GT(out->size(), 0u);
  // The failing write may stop short of the limit, so the size is only bounded and the content is
  // compared as a prefix of the source.
  EXPECT_LE(out->size(), kLimit);
  EXPECT_TRUE(*out == big.substr(0, out->size()));
  EXPECT_FALSE(fs::exists(rig.dir / "second.bin"));
  EXPECT_TRUE(HasBytes(rig.dir / "b.bin", "decoded"));
  EXPECT_EQ(rig.outputs, (std::vector<std::string>{rig.dir / "b.bin"}));
}

// Accepts every manual choice as proposed, noting what the dialog offered.
class AcceptingLineSelect : public LineSelectPrompter {
 public:
  // Stands in for the user. A model that cannot start is refused before anything is noted, so
  // offered gets one entry for each dialog that really opened, and the result of Accept() becomes
  // the dialog's result.
  bool Run(LineSelectModel& model) override {
    if (!model.Start()) return false;
    offered.push_back({model.Name(), model.NameEditable()});
    model.Select(1);  // the first data line, after "begin"
    return model.Accept();
  }
  // Pairs the proposed name with whether the user could have changed it.
  std::vector<std::pair<std::string, bool>> offered;
};

TEST(DecodeOperation, JoinAllCountsSectionsForTheManualDialog) {
  OperationRig rig;
  AcceptingLineSelect select;
  rig.lineSelect = &select;
  rig.options.Detect = DetectMode::Manual;
  rig.options.Join = JoinMode::JoinAll;
  rig.options.Format = CodeFormat::UU;
  rig.AddInput("a.txt", UuSection("a.bin", "one"));
  rig.AddInput("b.txt", UuSection("b.bin", "two"));
  rig.AddInput("c.txt", UuSection("c.bin", "three"));
  rig.Run();
  const std::string target = rig.dir / "a.bin";
  // Three dialogs for three sections; this has to hold before offered is indexed.
  ASSERT_EQ(select.offered.size(), 3u);
  EXPECT_EQ(select.offered[0], std::make_pair(std::string("a.bin"), true));
  // From the second section on the dialog shows the full path of the join target and locks it,
  // because the name was settled by the first section.
  EXPECT_EQ(select.offered[1], std::make_pair(target, false));
  EXPECT_EQ(select.offered[2], std::make_pair(target, false));
  EXPECT_TRUE(HasBytes(target, "onetwothree"));
  EXPECT_EQ(rig.outputs, std::vector<std::string>{target});
}

// A name from the input never places an output outside the input's
// directory, nor touches a file elsewhere.
TEST(DecodeOperation, HostileNamesStayInTheOutputDirectory) {
  OperationRig rig;
  // The input lies one level down, so a name that climbs a single step would still land inside the
  // scratch directory and appear in the Tree() listing.
  fs::create_directory(rig.dir / "sub");
  // Read beforehand so the system file can be compared with itself after the run.
  const auto passwd = TryReadFile("/etc/passwd");
  const std::string text = UuSection("../../x", "1") + UuSection("/etc/passwd", "2") +
                           MimeMessage("..\\..\\evil.bin", "3") + UuSection("..", "4");
  WriteFile(rig.dir / "sub/in.txt", text);
  rig.files.push_back(rig.dir / "sub/in.txt");
  rig.Run();
  // Names are cut to their last component, with '/' and '\\' both taken as separators: "../../x"
  // becomes x and "..\\..\\evil.bin" becomes evil.bin, next to the input.
  EXPECT_EQ(Tree(rig.dir.Path()),
            (std::vector<std::string>{"sub/evil.bin", "sub/in.txt", "sub/passwd", "sub/x"}));
  EXPECT_TRUE(HasBytes(rig.dir / "sub/x", "1"));
  EXPECT_TRUE(HasBytes(rig.dir / "sub/passwd", "2"));
  EXPECT_TRUE(HasBytes("/etc/passwd", passwd.value_or("")));
  // The section named ".." has no usable name: the user is asked for one.
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{"Invalid filepath!"});
}

// Input that holds no usable section, or a broken one: no crash, no stray
// file, the "no header" message where nothing was found.
struct BadInputCase {
  const char* label;
  std::string (*make)();
  // When false, the messages and the result of Run() are left unchecked, and just the files and
  // the final status count.
  bool noHeader;       // the "Unable to find file header info" message
  const char* output;  // the output expected to exist, or null
};

std::string EmptyFile() { return ""; }
std::string BinaryFile() { return Bytes(65536, 99); }
// Ten MiB without a single newline, so reading by line meets one enormous line.
std::string LongLine() { return std::string(10 << 20, 'A'); }
// The same long line, but behind a valid part header: 'A' is a base64 character, so this is real
// data and an output is expected.
std::string LongDataLine() {
  return "MIME-Version: 1.0\r\n" + MimePartHeader("long.bin") + std::string(10 << 20, 'A');
}
// The input ends right after the file name, with neither a newline nor data, and this has to count
// as no header found.
std::string BeginAtEnd() { return "text\nbegin 644 x.bin"; }
// The blank line that would end the header never comes and the input stops inside it; h.bin is
// still expected to exist.
std::string HeaderNeverEnds() {
  std::string s =
      "Content-Type: application/octet-stream; name=\"h.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n";
  for (int i = 0; i < 1000; ++i) s += "X-Header: " + std::to_string(i) + "\r\n";
  return s;
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, HandledWithoutHarm) {
  const BadInputCase& c = GetParam();
  OperationRig rig;
  rig.AddInput("in.txt", c.make());
  const bool failed = rig.Run();
  std::vector<std::string> tree{"in.txt"};
  if (c.output) tree.push_back(c.output);
  std::sort(tree.begin(), tree.end());
  EXPECT_EQ(Tree(rig.dir.Path()), tree);
  if (c.noHeader) {
    EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{NoHeader("in.txt")});
    EXPECT_EQ(rig.host.messages[0].caption, "Error:");
    EXPECT_TRUE(failed);
  }
  EXPECT_EQ(rig.host.finalStatus,
            c.output ? Summary(kCompleted, "1 file written")
                     : Summary(kEnded, "No file written, 1 input without attachments"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInput,
    ::testing::Values(BadInputCase{"Empty", EmptyFile, true, nullptr},
                      BadInputCase{"Binary", BinaryFile, true, nullptr},
                      BadInputCase{"TenMegabyteLine", LongLine, true, nullptr},
                      BadInputCase{"TenMegabyteDataLine", LongDataLine, false, "long.bin"},
                      BadInputCase{"BeginAtEnd", BeginAtEnd, true, nullptr},
                      BadInputCase{"HeaderNeverEnds", HeaderNeverEnds, false, "h.bin"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DecodeOperation, TruncatedMessageKeepsWhatItHolds) {
  OperationRig rig;
  const std::string data = Bytes(5000);
  auto lines = Base64Lines(data);
  // Thirty full lines and 20 characters of the next: 30 * 57 = 1710 bytes are certain, and the 20
  // characters hold 15 more.
  rig.AddInput("in.txt", "MIME-Version: 1.0\r\n" + MimePartHeader("cut.bin") + Join(lines, 0, 30) +
                             lines[30].substr(0, 20));
  // Running out of input in the middle of the data is not counted as a failure, and the output
  // keeps its final name.
  EXPECT_FALSE(rig.Run());
  auto out = TryReadFile(rig.dir / "cut.bin");
  ASSERT_TRUE(out);
  // A lower bound, so the test leaves open how much of the broken last line is kept.
  EXPECT_GE(out->size(), 30u * 57);
  EXPECT_TRUE(out->substr(0, 30 * 57) == data.substr(0, 30 * 57));
}

// --- the clipboard ---

std::string TempName(uint32_t seed, int skip, int n) {
  Random r(seed);
  unsigned long v = 0;
  // The cast makes the addition happen in unsigned long, and v keeps the sum of the last round.
  for (int i = 0; i <= skip; ++i) v = static_cast<unsigned long>(r.Next()) + r.Next();
  char buf[64];
  std::snprintf(buf, sizeof buf, "_qz%05d%lu.tmp", n, v);
  return buf;
}

TEST(DecodeClipboard, TextGoesThroughATemporaryFileThatIsDeleted) {
  OperationRig rig;
  rig.options.ClipboardSource = true;
  ScratchDir tmp, cwd;
  TmpDirOverride tmpdir(tmp.Path());
  const std::string data = Bytes(4000);
  const std::string text = MimeMessage("clip.bin", data);  // CR LF line ends
  rig.clipboard.text = text;
  // The copy is read through its descriptor: its name is gone at once.
  std::optional<std::string> seenTemp;
  bool named = false;
  rig.host.onPump = [&](ScriptedHost&) {
    named = named || fs::exists(tmp / TempName(1, 0, 0));
    const auto open = RemovedButOpen(tmp.Path());
    if (const auto it = open.find(TempName(1, 0, 0)); !seenTemp && it != open.end())
      seenTemp = TryReadFile(it->second);
  };
  const fs::path oldCwd = fs::current_path();
  fs::current_path(cwd.Path());
  const bool failed = rig.Run();
  fs::current_path(oldCwd);

  EXPECT_FALSE(failed);
  EXPECT_EQ(seenTemp, text);  // written unchanged
  EXPECT_FALSE(named);
  EXPECT_TRUE(Tree(tmp.Path()).empty());
  // Without a default directory the output goes to the working directory.
  EXPECT_TRUE(HasBytes(cwd / "clip.bin", data));
  EXPECT_EQ(rig.outputs, std::vector<std::string>{cwd / "clip.bin"});
  EXPECT_TRUE(rig.clipboard.emptied);
  EXPECT_EQ(rig.clipboard.openCount, rig.clipboard.closeCount);
  ASSERT_GE(rig.host.statuses.size(), 3u);
  EXPECT_EQ(rig.host.statuses[0], "Saving Clipboard Buffer to Temporary File...");
  // The copy's name is no text's business.
  EXPECT_EQ(rig.host.statuses[1], "Scanning File Header: the clipboard");
  EXPECT_EQ(rig.host.statuses.back(), Summary(kClipCompleted, "1 file written"));
}

TEST(DecodeClipboard, TemporaryFileDeletedAfterAbort) {
  OperationRig rig;
  rig.options.ClipboardSource = true;
  rig.options.UseDefaultFilename = false;
  rig.options.EmptyClipboardAfterRead = false;
  ScratchDir tmp;
  TmpDirOverride tmpdir(tmp.Path());
  rig.clipboard.text = UuSection("x.bin", "x");
  rig.host.filenameAnswers = {Reply(FilenameResult::Abort)};
  rig.host.answers = {Answer::Yes};
  EXPECT_TRUE(rig.Run());
  EXPECT_TRUE(Tree(tmp.Path()).empty());
  EXPECT_FALSE(rig.clipboard.emptied);
  EXPECT_EQ(rig.host.finalStatus, Summary(kClipAborted, "No file written"));
}

TEST(DecodeClipboard, TemporaryNamesCountUpWithNewRandomNumbers) {
  OperationRig rig;
  rig.options.ClipboardSource = true;
  ScratchDir tmp;
  TmpDirOverride tmpdir(tmp.Path());
  rig.options.DefaultDirectory = rig.dir.Path();
  rig.clipboard.text = UuSection("x.bin", "x");
  WriteFile(tmp / TempName(1, 0, 0), "taken");
  bool nextUsed = false;
  rig.host.onPump = [&](ScriptedHost&) {
    nextUsed = nextUsed || RemovedButOpen(tmp.Path()).contains(TempName(1, 1, 1));
  };
  rig.Run();
  // The taken candidate is left alone; the next carries 00001 and the next draw.
  EXPECT_TRUE(nextUsed);
  EXPECT_EQ(Tree(tmp.Path()), std::vector<std::string>{TempName(1, 0, 0)});
  EXPECT_TRUE(HasBytes(tmp / TempName(1, 0, 0), "taken"));
}

// Every way the clipboard text or its temporary file can fail to be had.
struct ClipFailCase {
  const char* label;
  // Selects the one fault the test sets up; everything else about the run stays in working order.
  enum { NoClipboard, NoOpen, NoText, NoMemory, NoTempDir } kind;
  const char* text;
  const char* caption;
  Icon icon;
};

class ClipboardFailure : public ::testing::TestWithParam<ClipFailCase> {};

TEST_P(ClipboardFailure, ReportedAndCounted) {
  const ClipFailCase& c = GetParam();
  OperationRig rig;
  rig.options.ClipboardSource = true;
  ScratchDir tmp;
  TmpDirOverride tmpdir(c.kind == ClipFailCase::NoTempDir ? tmp / "missing" : tmp.Path());
  rig.clipboard.text = UuSection("x.bin", "x");
  RefusingAllocator failing = RefusingAllocator::Nothing();
  switch (c.kind) {
    case ClipFailCase::NoClipboard:
      rig.useClipboard = false;
      break;
    case ClipFailCase::NoOpen:
      rig.clipboard.opens = false;
      break;
    case ClipFailCase::NoText:
      rig.clipboard.text.reset();
      break;
    case ClipFailCase::NoMemory:
      rig.alloc = &failing;
      break;
    case ClipFailCase::NoTempDir:
      break;
  }
  EXPECT_TRUE(rig.Run());
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_EQ(rig.host.messages[0].text, c.text);
  EXPECT_EQ(rig.host.messages[0].caption, c.caption);
  EXPECT_EQ(rig.host.messages[0].icon, c.icon);
  EXPECT_TRUE(Tree(tmp.Path()).empty());
  EXPECT_EQ(rig.clipboard.openCount, rig.clipboard.closeCount + (c.kind == ClipFailCase::NoOpen));
  EXPECT_EQ(rig.host.statuses.back(),
            Summary("Decode from Clipboard Operation Ended!", "No file written, 1 failed"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ClipboardFailure,
    ::testing::Values(
        ClipFailCase{"NoClipboard", ClipFailCase::NoClipboard, "Cannot gain access to clipboard!",
                     "Clipboard Error:", Icon::Warning},
        ClipFailCase{"CannotOpen", ClipFailCase::NoOpen, "Cannot gain access to clipboard!",
                     "Clipboard Error:", Icon::Warning},
        ClipFailCase{"NoText", ClipFailCase::NoText, "Error obtaining text from Clipboard!",
                     "Clipboard Error:", Icon::Error},
        ClipFailCase{"NoMemory", ClipFailCase::NoMemory, "Unable to allocate enough memory!",
                     "Error:", Icon::None},
        ClipFailCase{"NoTemporaryFile", ClipFailCase::NoTempDir,
                     "Unable to create temporary file for decoding!",
                     "File Error:", Icon::Warning}),
    [](const auto& info) { return std::string(info.param.label); });

// --- real mail from other programs ---

TEST(RealMail, PythonEmailAttachments) {
  OperationRig rig;
  rig.files.push_back(std::string(KORV_TEST_DATA) + "/mail/python_two_attachments.eml");
  // The input lies in the test data directory, so the output has to be directed elsewhere to keep
  // that directory unchanged.
  rig.options.DefaultDirectory = rig.dir.Path();
  EXPECT_FALSE(rig.Run());
  std::string a;
  // All 256 byte values, three times over, make 768 bytes, so a decoder that alters any value is
  // caught.
  for (int i = 0; i < 3; ++i) {
    for (int b = 0; b < 256; ++b) a += static_cast<char>(b);
  }
  std::string notes;
  // The line ends are CR LF, so the comparison also fails if the text attachment has its line ends
  // converted.
  for (int i = 1; i <= 50; ++i) notes += "line " + std::to_string(i) + "\r\n";
  EXPECT_TRUE(HasBytes(rig.dir / "a.bin", a));
  EXPECT_TRUE(HasBytes(rig.dir / "notes.txt", notes));
  // The outputs are listed in the order in which the attachments were decoded.
  EXPECT_EQ(rig.outputs, (std::vector<std::string>{rig.dir / "a.bin", rig.dir / "notes.txt"}));
}

// A file encoded by a peer tool into `mail.txt` decodes to the same bytes.
struct PeerCase {
  const char* label;
  const char* tool;
  const char* command;  // encodes data.bin into mail.txt
};

class PeerTools : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerTools, DecodeByteIdentical) {
  const PeerCase& c = GetParam();
  // The tools are optional on a build machine, so a missing one skips the case rather than failing
  // it.
  if (!HaveTool(c.tool)) GTEST_SKIP() << c.tool << " is not installed";
  OperationRig rig;
  const std::string data = Bytes(50000, 21);
  WriteFile(rig.dir / "data.bin", data);
  ASSERT_TRUE(RunIn(rig.dir.Path(), c.command));
  // Moves the source out of the way: the decoded file takes the same name, so a leftover data.bin
  // would either collide with it or let the test pass without any decoding.
  fs::rename(rig.dir / "data.bin", rig.dir / "original.bin");
  rig.files.push_back(rig.dir / "mail.txt");
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{});
  EXPECT_TRUE(HasBytes(rig.dir / "data.bin", data));
}

// The sharutils command names data.bin twice because the first argument is the file to read and
// the second the name written into the "begin" line.
INSTANTIATE_TEST_SUITE_P(
    Tools, PeerTools,
    ::testing::Values(PeerCase{"UuenviewBase64", "uuenview",
                               "echo 'See attachment.' | uuenview -b -a data.bin > mail.txt"},
                      PeerCase{"UuenviewUu", "uuenview", "uuenview -u data.bin > mail.txt"},
                      PeerCase{"UuenviewXx", "uuenview", "uuenview -x data.bin > mail.txt"},
                      PeerCase{"Mpack", "mpack", "mpack -s test -o mail.txt data.bin"},
                      PeerCase{"SharutilsUuencode", "uuencode",
                               "uuencode data.bin data.bin > mail.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace korv::test
