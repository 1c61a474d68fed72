// SPDX-License-Identifier: MIT
#include "encode/encode_operation.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "encode_fixture.h"
#include "message_reader.h"
#include "support/tmpdir_override.h"

namespace korv {
namespace {

using test::ScriptedHost;

using test::Count;
using test::EncodeRig;
using test::ReadFile;
using test::ReadMessage;
using test::Reply;
using test::ScratchDir;
using test::TmpDirOverride;
using test::WriteFile;

// Runs whole encode operations through an EncodeRig and checks what they leave behind. A test puts
// inputs, options and scripted answers on the rig, calls Run(), then reads the output files or the
// clipboard text back with ReadMessage and compares the decoded bytes with the inputs. The host
// records status lines and messages, and these are compared too, together with the failed flag.
// Hooks, answers and limits have to be in place before Run(), because the operation meets them
// while it is running.
constexpr const char* kCompleted = "Encode Operation Completed!";
constexpr const char* kAborted = "Encode Operation Aborted!";
// A run that went to its end with a failure on the way.
constexpr const char* kEnded = "Encode Operation Ended!";
constexpr const char* kClipCompleted = "Encode to Clipboard Operation Completed!";
constexpr const char* kClipAborted = "Encode to Clipboard Operation Aborted!";

// This overload of is_empty throws when the directory does not exist, so a wrong path cannot pass
// for an empty directory.
bool DirectoryEmpty(const std::string& dir) { return std::filesystem::is_empty(dir); }

// Writes a.bin, b.bin, c.bin (random bytes of the given sizes) into `dir` and lists them.
std::vector<std::string> AddInputs(EncodeRig& rig, const ScratchDir& dir,
                                   std::vector<std::size_t> sizes = {100, 300, 5000}) {
  std::vector<std::string> contents;
  const char* names[] = {"a.bin", "b.bin", "c.bin"};
  // There are three names, so sizes past the third are ignored; {10, 10} makes a.bin and b.bin
  // only.
  for (std::size_t i = 0; i < sizes.size() && i < 3; ++i) {
    contents.push_back(test::RandomBytes(sizes[i], static_cast<uint32_t>(i + 1)));
    WriteFile(dir / names[i], contents.back());
    // The input list and the returned contents grow together, so contents[i] belongs to
    // rig.files[i] until a test inserts something else.
    rig.files.push_back(dir / names[i]);
  }
  return contents;
}

// Presses skip (or abort) the first time the encoder of `name` pumps.
void PressDuring(EncodeRig& rig, const std::string& name, bool abort) {
  // The name is captured by value because the hook runs later, inside Run(), when this function's
  // parameters are gone.
  rig.host.onPump = [name, abort](ScriptedHost& h) {
    // The last status line tells which input is being encoded. The empty check comes first because
    // back() on an empty vector is undefined.
    if (h.statuses.empty() || h.statuses.back() != "Encoding: " + name) return;
    // A skip request that is still pending is not made a second time.
    if (h.State()->skipRequested) return;
    if (abort) {
      h.State()->RequestAbort();
    } else {
      h.State()->RequestSkip();
    }
  };
}

// Every part of every output (or of the clipboard text), in order.
std::vector<test::DecodedPart> AllParts(const EncodeRig& rig, CodeFormat format) {
  std::vector<test::DecodedPart> parts;
  std::vector<std::string> texts;
  for (const auto& out : rig.outputs) texts.push_back(ReadFile(out));
  // The clipboard text goes after the files; with no outputs listed it is the only text read.
  if (rig.options.ToClipboard) texts.push_back(rig.clipboard.text);
  for (const auto& text : texts) {
    auto message = ReadMessage(text, format);
    // This makes the closing of each message part of the tests that call AllParts, including those
    // where a body was cut short. It does not stop the helper, so the parts are still returned.
    EXPECT_TRUE(message.closed);
    for (auto& p : message.parts) parts.push_back(p);
  }
  return parts;
}

// The mode is left at the rig's default. Each output takes its input's name with the extension
// replaced: a.bin gives a.mme.
TEST(EncodeOperation, IndividuallyEachInputBecomesACompleteMessage) {
  ScratchDir dir;
  EncodeRig rig;
  auto contents = AddInputs(rig, dir);
  rig.Run();
  ASSERT_EQ(rig.outputs, (OutputList{dir / "a.mme", dir / "b.mme", dir / "c.mme"}));
  std::set<std::string> boundaries;
  for (int i = 0; i < 3; ++i) {
    const std::string text = ReadFile(rig.outputs[i]);
    EXPECT_TRUE(test::StartsWith(text, "MIME-Version: 1.0\r\n"));
    auto message = ReadMessage(text, CodeFormat::MIME);
    ASSERT_EQ(message.parts.size(), 1u);
    EXPECT_EQ(message.parts[0].bytes, contents[i]);
    EXPECT_TRUE(message.closed);
    boundaries.insert(message.boundary);
  }
  // A set drops duplicates, so three entries mean that no two messages share a boundary.
  EXPECT_EQ(boundaries.size(), 3u);
  // The whole list is compared, so an extra, missing or reordered status line fails as well.
  EXPECT_EQ(rig.host.statuses, (std::vector<std::string>{"Encoding: a.bin", "Encoding: b.bin",
                                                         "Encoding: c.bin", kCompleted}));
  EXPECT_TRUE(rig.host.finishedCalled);
  EXPECT_EQ(rig.host.finalStatus, kCompleted);
  EXPECT_TRUE(rig.host.messages.empty());
  EXPECT_FALSE(rig.failed);
}

TEST(EncodeOperation, OneFileHoldsEveryInputInListOrder) {
  ScratchDir dir;
  EncodeRig rig;
  auto contents = AddInputs(rig, dir);
  rig.options.Mode = EncodeMode::OneFile;
  rig.options.Format = CodeFormat::UU;
  rig.Run();
  // The single output is named after the first input, a.bin, with the extension of the UU format.
  ASSERT_EQ(rig.outputs, OutputList{dir / "a.uue"});
  auto message = ReadMessage(ReadFile(dir / "a.uue"), CodeFormat::UU);
  ASSERT_EQ(message.parts.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(message.parts[i].bytes, contents[i]);
  EXPECT_EQ(message.parts[1].name, "b.bin");
  EXPECT_TRUE(message.closed);
  EXPECT_EQ(rig.host.finalStatus, kCompleted);
  EXPECT_FALSE(rig.failed);
}

// A skip leaves a shortened but well-formed part, and the output holding it stays listed, unlike
// after an abort. The run goes on with the next input but counts as failed.
TEST(EncodeOperation, SkipCutsOnlyTheCurrentBody) {
  for (EncodeMode mode : {EncodeMode::Individually, EncodeMode::OneFile}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ScratchDir dir;
    EncodeRig rig;
    // b.bin is much larger than its neighbours so that the host pumps while its body is still
    // unfinished; a body completed before the press would fail the size check below.
    auto contents = AddInputs(rig, dir, {100, 100000, 5000});
    rig.options.Mode = mode;
    PressDuring(rig, "b.bin", false);
    rig.Run();
    auto parts = AllParts(rig, CodeFormat::MIME);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].bytes, contents[0]);
    EXPECT_GT(parts[1].bytes.size(), 0u);
    EXPECT_LT(parts[1].bytes.size(), contents[1].size());
    // The part that got through has to be an exact prefix of the input: cut, but not garbled.
    EXPECT_EQ(parts[1].bytes, contents[1].substr(0, parts[1].bytes.size()));
    EXPECT_EQ(parts[2].bytes, contents[2]);
    EXPECT_EQ(rig.outputs.size(), mode == EncodeMode::OneFile ? 1u : 3u);
    EXPECT_EQ(rig.host.finalStatus, kEnded);
    EXPECT_TRUE(rig.failed);
  }
}

// With a.bin done and the abort pressed in b.bin, individual mode lists a.mme and leaves
// b.mme.partial, one-file mode lists nothing and leaves a.mme.partial, and a clipboard run leaves
// no file but still fills the clipboard.
TEST(EncodeOperation, AbortEndsTheBodyAndStartsNoFurtherFile) {
  struct Case {
    bool clipboard;
    EncodeMode mode;
    std::size_t outputs;
    const char* status;
  };
  // The output cut short by the abort is kept only as NAME.partial, unlisted.
  const Case cases[] = {{false, EncodeMode::Individually, 1, kAborted},
                        {false, EncodeMode::OneFile, 0, kAborted},
                        {true, EncodeMode::OneFile, 0, kClipAborted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ScratchDir dir, tmp;
    // Temporary files go to a directory of the test's own, so that the check for an empty
    // directory after the run sees only what this run left there.
    TmpDirOverride tmpdir(tmp.Path());
    EncodeRig rig;
    auto contents = AddInputs(rig, dir, {100, 100000, 5000});
    rig.options.Mode = c.mode;
    rig.options.ToClipboard = c.clipboard;
    PressDuring(rig, "b.bin", true);
    rig.Run();
    // The last output (one-file: the only one) is still closed with its
    // boundary; the clipboard still gets the message so far.
    EXPECT_EQ(rig.outputs.size(), c.outputs);
    const std::string partial =
        dir / (c.mode == EncodeMode::OneFile ? "a.mme.partial" : "b.mme.partial");
    EXPECT_EQ(std::filesystem::exists(partial), !c.clipboard);
    // Added only after the listed outputs were counted, so that AllParts reads the partial file
    // too. Individually that gives a.mme followed by b.mme.partial, in one-file mode a.mme.partial
    // alone; both hold two parts.
    if (!c.clipboard) rig.outputs.push_back(partial);
    auto parts = AllParts(rig, CodeFormat::MIME);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].name, "b.bin");
    // Only the upper bound is checked here, so a body cut before its first byte would pass too.
    EXPECT_LT(parts[1].bytes.size(), contents[1].size());
    EXPECT_FALSE(std::filesystem::exists(dir / "c.mme"));
    EXPECT_TRUE(DirectoryEmpty(tmp.Path()));
    EXPECT_EQ(rig.host.statuses.back(), c.status);
    EXPECT_EQ(rig.host.finalStatus, c.status);
    EXPECT_TRUE(rig.failed);
  }
}

TEST(EncodeOperation, NamingAnswersSkipAndAbort) {
  // One-file: leaving out the only output aborts. Individually: a cancelled
  // name leaves that input out, an abort ends the run.
  const FilenameResult kOk = FilenameResult::Ok;
  struct Case {
    EncodeMode mode;
    std::vector<FilenameResult> answers;
    std::vector<std::string> outputs;
    const char* status;
  };
  const Case cases[] = {
      {EncodeMode::OneFile, {FilenameResult::Cancel}, {}, kAborted},
      {EncodeMode::OneFile, {FilenameResult::Abort}, {}, kAborted},
      {EncodeMode::Individually, {kOk, FilenameResult::Cancel, kOk}, {"a.mme", "c.mme"}, kEnded},
      {EncodeMode::Individually, {kOk, FilenameResult::Abort}, {"a.mme"}, kAborted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.outputs));
    ScratchDir dir;
    EncodeRig rig;
    AddInputs(rig, dir);
    rig.options.Mode = c.mode;
    // Makes the run ask the host for each name, which is what uses up the scripted answers.
    rig.options.UseDefaultFilename = false;
    // "&OK" takes the offered name, as the dialog would return it.
    const char* offered[] = {"a.mme", "b.mme", "c.mme"};
    for (std::size_t i = 0; i < c.answers.size(); ++i)
      rig.host.filenameAnswers.push_back(Reply(c.answers[i], dir.Path(), offered[i]));
    rig.Run();
    OutputList expected;
    for (const auto& name : c.outputs) expected.push_back(dir / name);
    EXPECT_EQ(rig.outputs, expected);
    // As many requests as answers means that nothing was asked after the end: with Ok and then
    // Abort, c.bin never gets a question.
    EXPECT_EQ(rig.host.filenameRequests.size(), c.answers.size());
    EXPECT_EQ(rig.host.finalStatus, c.status);
    EXPECT_TRUE(rig.failed);
    // Counts everything in the directory: the three inputs and the listed outputs, nothing else.
    // For Ok, Cancel, Ok that is 3 + 2 = 5, so a leftover partial or empty file would show.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              static_cast<long>(3 + expected.size()));
  }
}

TEST(EncodeOperation, InputThatCannotBeOpenedIsLeftOut) {
  for (EncodeMode mode : {EncodeMode::Individually, EncodeMode::OneFile}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ScratchDir dir;
    EncodeRig rig;
    auto contents = AddInputs(rig, dir);
    const std::string missing = dir / "gone.bin";
    // The missing file goes between a.bin and b.bin, so the run has to carry on past the failure
    // to reach the last two inputs.
    rig.files.insert(rig.files.begin() + 1, missing);
    rig.options.Mode = mode;
    rig.Run();
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].text,
              "Error opening input file:\n" + missing + "\nThe file does not exist.");
    EXPECT_EQ(rig.host.messages[0].caption, "File Error:");
    EXPECT_EQ(rig.host.messages[0].icon, Icon::Error);
    auto parts = AllParts(rig, CodeFormat::MIME);
    // Three parts from four listed inputs: the missing one does not leave an empty part behind.
    ASSERT_EQ(parts.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(parts[i].bytes, contents[i]);
    EXPECT_EQ(rig.host.finalStatus, kEnded);
    EXPECT_TRUE(rig.failed);
  }
}

TEST(EncodeOperation, OutputThatCannotBeCreated) {
  // A default directory that does not exist: the name looks free, the create fails.
  for (EncodeMode mode : {EncodeMode::Individually, EncodeMode::OneFile}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ScratchDir dir;
    EncodeRig rig;
    AddInputs(rig, dir, {10, 10});
    rig.options.Mode = mode;
    rig.options.DefaultDirectory = dir / "missing/";
    rig.Run();
    // The cause is named.
    std::vector<std::string> expected = {"Error opening output file:\n" + (dir / "missing/a.mme") +
                                         "\nThe directory is missing."};
    // Individually each input has an output of its own, so the failure is reported twice. In
    // one-file mode the only output fails once and no second message follows.
    if (mode == EncodeMode::Individually)
      expected.push_back("Error opening output file:\n" + (dir / "missing/b.mme") +
                         "\nThe directory is missing.");
    EXPECT_EQ(rig.host.MessageTexts(), expected);
    EXPECT_EQ(rig.host.messages[0].caption, "File Error:");
    EXPECT_EQ(rig.host.messages[0].icon, Icon::Error);
    EXPECT_TRUE(rig.outputs.empty());
    // A failed create ends the run as "Ended", not "Aborted"; the aborted status belongs to a
    // cancelled or aborted name in one-file mode and to an abort by the user.
    EXPECT_EQ(rig.host.finalStatus, kEnded);
    EXPECT_TRUE(rig.failed);
  }
}

TEST(EncodeOperation, NeverOverwritesOrReadsBackAnInput) {
  // Individually: x.mme is both a listed input and x.bin's default output.
  {
    ScratchDir dir;
    EncodeRig rig;
    WriteFile(dir / "x.bin", "data");
    WriteFile(dir / "x.mme", "keep me");
    rig.files = {dir / "x.bin", dir / "x.mme"};
    // The answers are used in this order: x.mme with overwriting is refused because it is an
    // input, the repeated question for x.bin gets y.mme, and the question for the input x.mme is
    // cancelled. Only y.mme is therefore written.
    rig.host.filenameAnswers = {Reply(FilenameResult::OkOverwrite, dir.Path(), "x.mme"),
                                Reply(FilenameResult::Ok, dir.Path(), "y.mme"),
                                Reply(FilenameResult::Cancel)};
    rig.Run();
    EXPECT_EQ(ReadFile(dir / "x.mme"), "keep me");
    EXPECT_EQ(rig.host.MessageTexts(),
              std::vector<std::string>{"Cannot overwrite an input file:\n" + (dir / "x.mme")});
    EXPECT_EQ(rig.outputs, OutputList{dir / "y.mme"});
    EXPECT_EQ(ReadMessage(ReadFile(dir / "y.mme"), CodeFormat::MIME).parts.at(0).bytes, "data");
  }
  // One file: the list names the output before it exists; it is not fed into itself.
  {
    ScratchDir dir;
    EncodeRig rig;
    WriteFile(dir / "a.bin", "alpha");
    WriteFile(dir / "c.bin", "gamma");
    rig.files = {dir / "a.bin", dir / "a.mme", dir / "c.bin"};
    rig.options.Mode = EncodeMode::OneFile;
    rig.Run();
    EXPECT_EQ(
        rig.host.MessageTexts(),
        std::vector<std::string>{"Cannot encode the output file into itself:\n" + (dir / "a.mme")});
    auto parts = AllParts(rig, CodeFormat::MIME);
    // Two parts from three entries: a.mme is reported and passed over, and c.bin after it is still
    // encoded.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].bytes, "alpha");
    EXPECT_EQ(parts[1].bytes, "gamma");
    EXPECT_TRUE(rig.failed);
  }
}

// Lets writes past `bytes` fail as on a full disk, for one test.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so keep the object's scope down to the run under test.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit fails
    // with an error that the operation can report.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays, which lets an unprivileged process
    // raise the soft one again in the destructor.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is put back before the signal handler, so there is no moment when the low limit is
  // in force and the signal can end the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(EncodeOperation, WriteFailureNamesTheOutputAndTheRunGoesOn) {
  for (EncodeMode mode : {EncodeMode::Individually, EncodeMode::OneFile}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ScratchDir dir;
    EncodeRig rig;
    // The inputs have to be written before the limit applies, since a.bin alone is larger than the
    // 65536 bytes allowed. The 1000 bytes of b.bin stay well below that even when encoded.
    auto contents = AddInputs(rig, dir, {200000, 1000});
    rig.options.Mode = mode;
    {
      // The inner block ends the limit right after the run, before the results are examined.
      FileSizeLimit limit(64 * 1024);
      rig.Run();
    }
    ASSERT_FALSE(rig.host.messages.empty());
    // One message in both modes: the first failed write is reported once, not again for the rest
    // of the body.
    EXPECT_EQ(rig.host.MessageTexts(),
              std::vector<std::string>{"Error writing output file:\n" + (dir / "a.mme") +
                                       "\nThe file is too large (file size limit).\n"
                                       "The part written is kept as:\n" +
                                       (dir / "a.mme.partial")});
    EXPECT_EQ(rig.host.messages[0].caption, "File Error:");
    EXPECT_EQ(rig.host.messages[0].icon, Icon::Error);
    // What was written is kept only as a.mme.partial and not listed;
    // individually, the next input is unharmed.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.mme"));
    EXPECT_TRUE(std::filesystem::exists(dir / "a.mme.partial"));
    if (mode == EncodeMode::Individually) {
      ASSERT_EQ(rig.outputs, OutputList{dir / "b.mme"});
      EXPECT_EQ(ReadMessage(ReadFile(dir / "b.mme"), CodeFormat::MIME).parts.at(0).bytes,
                contents[1]);
    }
    EXPECT_EQ(rig.host.finalStatus, kEnded);
    EXPECT_TRUE(rig.failed);
  }
}

// A body left empty for want of memory still gives a closed, listed message, whereas a read or
// write error leaves only a partial file.
TEST(EncodeOperation, EncoderShortOfMemoryLeavesAnEmptyBodyAndGoesOn) {
  ScratchDir dir;
  EncodeRig rig;
  test::RefusingAllocator none = test::RefusingAllocator::Nothing();
  // The rig keeps a plain pointer, so the allocator has to outlive Run().
  rig.alloc = &none;
  AddInputs(rig, dir, {10, 10});
  rig.Run();
  // Two equal texts, one for each input, show that the second input was tried after the first had
  // failed.
  EXPECT_EQ(rig.host.MessageTexts(),
            std::vector<std::string>(2, "Unable to allocate enough memory!"));
  ASSERT_EQ(rig.outputs.size(), 2u);
  for (const auto& out : rig.outputs) {
    auto message = ReadMessage(ReadFile(out), CodeFormat::MIME);
    ASSERT_EQ(message.parts.size(), 1u);
    EXPECT_TRUE(message.parts[0].bytes.empty());
  }
  EXPECT_TRUE(rig.failed);
}

// Uses a Linux file that can be opened but not read from its start: offset 0 stands for address 0
// of the process, which is normally unmapped.
TEST(EncodeOperation, ReadErrorIsReported) {
  // Reading this file fails at once although it opens as a regular file.
  const std::string unreadable = "/proc/self/mem";
  {
    BinaryInput probe;
    char c;
    // A read of 0 bytes alone could be a plain end of file, so an error cause is required as well.
    // Elsewhere the test is skipped instead of failing.
    if (probe.Open(unreadable) != FileCause::None || probe.Read(&c, 1) != 0 ||
        probe.ErrorCause() == FileCause::None)
      GTEST_SKIP() << "no file that fails to read here";
  }
  ScratchDir dir;
  EncodeRig rig;
  rig.files = {unreadable};
  rig.options.Mode = EncodeMode::OneFile;
  // Without a directory of its own the output would go beside the input, and no file can be
  // created in /proc/self.
  rig.options.DefaultDirectory = dir.Path();
  rig.Run();
  // The message holds a cut body: it is kept only as NAME.partial.
  EXPECT_EQ(rig.host.MessageTexts(),
            (std::vector<std::string>{
                "Error reading input file:\n" + unreadable + "\nInput/output error.",
                "Encoding stopped before the end of:\n" + (dir / "mem.mme") +
                    "\nThe part written is kept as:\n" + (dir / "mem.mme.partial")}));
  EXPECT_TRUE(rig.outputs.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "mem.mme"));
  EXPECT_TRUE(std::filesystem::exists(dir / "mem.mme.partial"));
  EXPECT_TRUE(rig.failed);
}

// Only the text put into headers and status lines is changed: CR and LF each become "_", so
// "a\r\nContent" turns into "a__Content". The file on disk keeps its name as it is.
TEST(EncodeOperation, ControlCharactersInANameCannotBreakTheHeaders) {
  ScratchDir dir;
  EncodeRig rig;
  const std::string name = "a\r\nContent-Type: evil.bin";
  WriteFile(dir / name, "x");
  rig.files = {dir / name};
  rig.Run();
  ASSERT_EQ(rig.outputs, OutputList{dir / "a\r\nContent-Type: evil.mme"});
  const std::string text = ReadFile(rig.outputs[0]);
  EXPECT_NE(text.find("name=\"a__Content-Type: evil.bin\"\r\n"), std::string::npos);
  std::size_t typeLines = 0;
  for (const auto& line : test::Lines(text)) typeLines += test::StartsWith(line, "Content-Type:");
  // One line is the message's own and one is the part's. A line break let through from the name
  // would start a third.
  EXPECT_EQ(typeLines, 2u);
  EXPECT_EQ(rig.host.statuses.front(), "Encoding: a__Content-Type: evil.bin");
}

TEST(EncodeOperation, ToClipboardPutsOneMessageThere) {
  ScratchDir dir, tmp;
  TmpDirOverride tmpdir(tmp.Path());
  EncodeRig rig;
  auto contents = AddInputs(rig, dir);
  rig.options.ToClipboard = true;
  // A clipboard run has to manage without a list of outputs, since it produces no file to name.
  rig.options.Outputs = nullptr;
  rig.Run();
  const std::string& text = rig.clipboard.text;
  EXPECT_TRUE(test::StartsWith(text, "MIME-Version: 1.0\r\n"));
  // Equal counts mean that each line feed has a carriage return before it.
  EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n"));
  auto message = ReadMessage(text, CodeFormat::MIME);
  // The 8 covers what surrounds the boundary in the last line: "--qz" is 4 characters, "--" is 2
  // and CR LF is 2. The boundary from the reader comes without the "qz". Matching the very end
  // also shows that nothing follows the closing line.
  EXPECT_EQ(text.substr(text.size() - message.boundary.size() - 8),
            "--qz" + message.boundary + "--\r\n");
  ASSERT_EQ(message.parts.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(message.parts[i].bytes, contents[i]);
  EXPECT_TRUE(DirectoryEmpty(tmp.Path()));
  EXPECT_FALSE(rig.clipboard.open);
  EXPECT_EQ(rig.host.finalStatus, kClipCompleted);
  EXPECT_FALSE(rig.failed);
}

// Each fault is set on its own, and a single message is expected for it. The run then ends as
// "Ended" and failed, and no temporary file stays behind.
TEST(EncodeOperation, ClipboardFailuresAreReported) {
  enum class Fault { NoTempFile, CannotOpen, CannotSet, NoClipboard, NoMemory };
  struct Case {
    Fault fault;
    const char* text;
    const char* caption;
    Icon icon;
  };
  const Case cases[] = {
      {Fault::NoTempFile, "Unable to create temporary file for encoding!",
       "File Error:", Icon::Warning},
      {Fault::CannotOpen, "Cannot gain access to clipboard!", "Clipboard Error:", Icon::Warning},
      {Fault::CannotSet, "Cannot gain access to clipboard!", "Clipboard Error:", Icon::Warning},
      {Fault::NoClipboard, "Cannot gain access to clipboard!", "Clipboard Error:", Icon::Warning},
      {Fault::NoMemory, "Unable to allocate enough memory!", "Error:", Icon::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    ScratchDir dir, tmp;
    // For this fault the temporary directory does not exist, so creating a file in it fails; the
    // other cases get a real one.
    TmpDirOverride tmpdir(c.fault == Fault::NoTempFile ? tmp / "missing" : tmp.Path());
    EncodeRig rig;
    // The encoders' buffers are far smaller than the 2 MB message, so only
    // the clipboard text is refused.
    test::RefusingAllocator small = test::RefusingAllocator::Below(1000000);
    if (c.fault == Fault::NoMemory) rig.alloc = &small;
    // In base64 this input becomes 1500000 / 3 * 4 = 2000000 characters before line ends, twice
    // the allocator's threshold.
    AddInputs(rig, dir, {1500000});
    rig.options.ToClipboard = true;
    // The clipboard starts with known text. The check after the run asks only that no message got
    // there, so both keeping and clearing the old text pass.
    rig.clipboard.text = "old";
    rig.clipboard.openable = c.fault != Fault::CannotOpen;
    rig.clipboard.settable = c.fault != Fault::CannotSet;
    rig.withClipboard = c.fault != Fault::NoClipboard;
    rig.Run();
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].text, c.text);
    EXPECT_EQ(rig.host.messages[0].caption, c.caption);
    EXPECT_EQ(rig.host.messages[0].icon, c.icon);
    EXPECT_FALSE(test::StartsWith(rig.clipboard.text, "MIME"));
    EXPECT_TRUE(DirectoryEmpty(tmp.Path()));
    EXPECT_EQ(rig.host.finalStatus, "Encode to Clipboard Operation Ended!");
    EXPECT_TRUE(rig.host.finishedCalled);
    EXPECT_TRUE(rig.failed);
  }
}

}  // namespace
}  // namespace korv
