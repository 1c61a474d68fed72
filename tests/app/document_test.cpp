// SPDX-License-Identifier: MIT
#include "app/document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/format_table.h"
#include "doc_fixture.h"
#include "support/random_bytes.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

// A command line as the desktop program passes it: one text, nothing else.
CommandRequest Text(const std::string& raw) { return ParseCommandText(raw); }

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A scripted file name answer takes folder and name apart, so "/out/photo.bin" has to be cut down
// to "photo.bin".
std::string Filename(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The priority calls and the run itself, in order.
Log PriorityAndRun(const Log& log) {
  Log out;
  // "decode" lines are dropped. An encode followed by a decode therefore reads "encode", "thread
  // 0", "thread 0".
  for (const std::string& line : log)
    if (line.starts_with("thread") || line.starts_with("class") || line == "encode")
      out.push_back(line);
  return out;
}

TEST(DocumentCommands, DecodeWithEmptyListAsksAndNeverShowsTheFiles) {
  DocFixture f;
  f.doc.GetSettings().ValidateCRLF = 0;
  f.host.openAnswers.push_back({"/in/a.eml", "/in/b.eml"});
  f.host.outputsToWrite = {"/in/a.bin"};
  f.doc.Decode();

  ASSERT_EQ(f.host.openFilters.size(), 1u);
  const auto& filters = f.host.openFilters[0];
  // The size is asserted first because the indexes below would otherwise run past the end. The
  // order of the filters is part of what is checked.
  ASSERT_EQ(filters.size(), 6u);
  EXPECT_EQ(filters[0].description, "All files");
  EXPECT_EQ(filters[2].patterns, "*.MM*;*.MIM;*.B64;*.UU*;*.XX*;*.HQX;*.B2A;*.BTOA;*.YENC;*.YNC");
  EXPECT_EQ(filters[4].description, "Images");
  EXPECT_EQ(filters[5].description, "Mail and news");
  EXPECT_THAT(f.host.filesSeenByRun[0], ElementsAre("/in/a.eml", "/in/b.eml"));
  // No "insert" line appears, since the chosen files go straight to the run. The list is cleared
  // once before the run and once after it, and the outputs come last but for the thread's return
  // to normal.
  EXPECT_THAT(f.log, ElementsAre("ask files", "clear list", "decode", "clear list", "width 0",
                                 "outputs 1 x1", "thread 0"));
  EXPECT_THAT(f.doc.Files(), IsEmpty());
}

TEST(DocumentCommands, CancelledFileDialogChangesNothing) {
  // Decode, Encode and Encode Clipboard each end at a cancelled dialog; the
  // view's list is not even cleared.
  for (auto command : {&CKorvDoc::Decode, &CKorvDoc::Encode, &CKorvDoc::EncodeClipboard}) {
    // A new fixture for each command keeps its log apart. With no answer queued the host returns
    // no files, and a lone "ask files" shows that neither a run nor a priority call followed.
    DocFixture f;
    (f.doc.*command)();
    EXPECT_THAT(f.log, ElementsAre("ask files"));
  }
  DocFixture f;
  EXPECT_EQ(f.doc.AddFiles(true), 0);
  EXPECT_THAT(f.log, ElementsAre("ask files"));
}

// Each call takes one queued answer. The second finds two entries already there, so "clear list"
// is missing, and it returns the 1 file it added, not the 3 now in the list.
TEST(DocumentCommands, AddFilesShowsEntriesAndClearsOnlyAnEmptyList) {
  DocFixture f;
  f.host.openAnswers.push_back({"/a", "/b"});
  f.host.openAnswers.push_back({"/c"});
  EXPECT_EQ(f.doc.AddFiles(true), 2);
  EXPECT_EQ(f.doc.AddFiles(true), 1);
  EXPECT_THAT(f.log, ElementsAre("ask files", "clear list", "insert /a", "insert /b", "ask files",
                                 "insert /c"));
  EXPECT_THAT(f.doc.Files(), ElementsAre("/a", "/b", "/c"));
}

TEST(DocumentCommands, OutputListShownOnlyWhenWantedAndNeverAfterEncodeClipboard) {
  struct Case {
    // A pointer to member lets one table drive all four commands through the same checks.
    CommandOutcome (CKorvDoc::*command)();
    int showOutput;
    bool wroteSomething;
    const char* expected;  // the outputs line, or "" for none
  } cases[] = {
      {&CKorvDoc::Decode, 1, true, "outputs 1 x1"},
      {&CKorvDoc::Decode, 1, false, ""},
      {&CKorvDoc::Decode, 0, true, ""},
      {&CKorvDoc::Encode, 1, true, "outputs 2 x1"},
      {&CKorvDoc::Encode, 0, true, ""},
      {&CKorvDoc::DecodeClipboard, 1, true, "outputs 1 x1"},
      {&CKorvDoc::EncodeClipboard, 1, true, ""},
  };
  for (const Case& c : cases) {
    DocFixture f;
    f.doc.GetSettings().ShowOutput = c.showOutput;
    f.doc.GetSettings().ValidateCRLF = 0;
    f.doc.Files() = {"/in/x"};
    // Left empty otherwise, so the second row shows that ShowOutput alone does not bring up an
    // empty list.
    if (c.wroteSomething) f.host.outputsToWrite = {"/out/x"};
    (f.doc.*c.command)();
    bool shown = std::find_if(f.log.begin(), f.log.end(), [](const std::string& l) {
                   return l.starts_with("outputs");
                 }) != f.log.end();
    // The search goes by prefix, so a line with a wrong mode or count counts as shown too. The
    // exact text is then looked for below.
    EXPECT_EQ(shown, *c.expected != '\0') << c.showOutput << " " << c.wroteSomething;
    if (shown) {
      EXPECT_NE(std::find(f.log.begin(), f.log.end(), c.expected), f.log.end());
    }
    // Decoding the clipboard does not use the file list, so the entry stays. The other three
    // commands empty it.
    if (c.command == &CKorvDoc::DecodeClipboard) {
      EXPECT_THAT(f.doc.Files(), ElementsAre("/in/x"));
    } else {
      EXPECT_THAT(f.doc.Files(), IsEmpty());
    }
  }
}

TEST(DocumentCommands, EncodeClipboardClearsTheViewFirstAndHandsNoOutputList) {
  DocFixture f;
  f.doc.Files() = {"/in/x"};
  f.doc.EncodeClipboard();
  // The list already has a file, so there is no "ask files". The clearing and the width come
  // before the run here, while Decode has them after it as well.
  EXPECT_THAT(f.log, ElementsAre("clear list", "width 0", "encode", "thread 0"));
  ASSERT_EQ(f.host.encodes.size(), 1u);
  EXPECT_TRUE(f.host.encodes[0].ToClipboard);
  // With a null list the run has nowhere to report its outputs, which is why the EncodeClipboard
  // row above expects none.
  EXPECT_EQ(f.host.encodes[0].Outputs, nullptr);
}

TEST(DocumentCommands, DecodeClipboardLeavesTheListAlone) {
  DocFixture f;
  f.doc.Files() = {"/1", "/2", "/3", "/4", "/5"};
  f.doc.DecodeClipboard();
  ASSERT_EQ(f.host.decodes.size(), 1u);
  EXPECT_TRUE(f.host.decodes[0].ClipboardSource);
  EXPECT_THAT(f.doc.Files(), ElementsAre("/1", "/2", "/3", "/4", "/5"));
  // Neither "clear list" nor "width 0" may appear: the view still shows the five files.
  EXPECT_THAT(f.log, ElementsAre("decode", "thread 0"));
}

// The settings a run shows: the code format, the output folders and whether
// a file is named without asking. A file encoded and decoded again through
// the document comes back whole, in the folders the settings name.
TEST(DocumentCommands, SettingsShapeTheRunsTheyStart) {
  ScratchDir dir;
  const std::string data = dir.Write("src/photo.bin", RandomBytes(5000, 1));
  for (const bool ask : {false, true}) {
    SCOPED_TRACE(ask ? "names asked" : "default names");
    // Each pass has its own folders, so the second one cannot meet files left by the first.
    const std::string enc = dir / (ask ? "enc2/" : "enc/"), dec = dir / (ask ? "dec2/" : "dec/");
    std::filesystem::create_directories(enc);
    std::filesystem::create_directories(dec);
    DocFixture f;
    f.host.runForReal = true;
    Settings& s = f.doc.GetSettings();
    s.CodeForm = static_cast<int32_t>(CodeFormat::XX);
    s.EncDefault = ask ? 0 : 5;  // any non-zero value is on
    s.DecDefault = ask ? 0 : 1;
    s.EncPath = enc;
    s.DecPath = dec;
    s.ValidateCRLF = 0;
    // The extension is taken from the format table, so the test follows the table if that changes.
    const std::string encoded = enc + "photo" + std::string(FormatOf(CodeFormat::XX).extension);
    if (ask) {
      // The answers stand in the order the runs ask for them: first the encoder's, then the
      // decoder's.
      f.host.runUi.filenameAnswers = {{FilenameResult::Ok, enc, Filename(encoded)},
                                      {FilenameResult::Ok, dec, "photo.bin"}};
    }

    f.doc.Files() = {data};
    ASSERT_EQ(f.doc.Encode(), CommandOutcome::Completed);
    ASSERT_TRUE(std::filesystem::exists(encoded));
    // XX: a full line starts with "h" (UU's with "M").
    const std::string text = ReadFile(encoded);
    const std::size_t begin = text.find("begin ");
    // Without this stop a missing header would go unnoticed: searching from npos finds nothing,
    // npos + 1 wraps to 0, and the check below would read the first character of the file.
    ASSERT_NE(begin, std::string::npos);
    // The first character of a line gives its byte count. With 5000 bytes the first line is a full
    // one of 45: position 45 of the XX alphabet is "h", and in UU 32 + 45 = 77 is "M".
    EXPECT_EQ(text.at(text.find('\n', begin) + 1), 'h');
    // Encode has emptied the list, so it is filled again, now with the file just written.
    f.doc.Files() = {encoded};
    ASSERT_EQ(f.doc.Decode(), CommandOutcome::Completed);
    EXPECT_EQ(ReadFile(dec + "photo.bin"), ReadFile(data));
    // Each run asks in its own folder: the encoder first, then the decoder.
    std::vector<std::string> asked;
    for (const FilenameRequest& r : f.host.runUi.filenameRequests) asked.push_back(r.directory);
    // With default names neither run may ask, so the expected list is empty.
    const std::vector<std::string> want =
        ask ? std::vector<std::string>{enc, dec} : std::vector<std::string>{};
    EXPECT_EQ(asked, want);
    EXPECT_THAT(f.host.runUi.messages, IsEmpty());
  }
}

// The settings no run without a window or a clipboard shows, as the runs
// are handed them.
TEST(DocumentCommands, SettingsWithoutAVisibleEffectReachTheRuns) {
  DocFixture f;
  Settings& s = f.doc.GetSettings();
  s.DecMode = 1;
  s.JoinMode = 2;
  s.ConfirmJoin = 1;
  s.FastDec = 1;
  s.EmptyClip = 0;
  s.CloseDialog = 0;
  s.EncMode = 1;
  s.ValidateCRLF = 0;
  f.doc.Files() = {"/in/x"};
  f.doc.Decode();
  // The first run emptied the list. Without this line Encode would open the file dialog, find no
  // answer and never reach the host.
  f.doc.Files() = {"/in/x"};
  f.doc.Encode();

  const DecodeOptions& d = f.host.decodes.at(0);
  EXPECT_EQ(d.Detect, DetectMode::ByContents);
  EXPECT_EQ(d.Join, JoinMode::JoinAll);
  EXPECT_TRUE(d.ConfirmJoin && d.FastDecoding);
  // All three flags have to be off, as one that is set makes the whole expression true.
  // CloseDialog is behind CloseOnDone in both the decode and the encode options.
  EXPECT_FALSE(d.ClipboardSource || d.EmptyClipboardAfterRead || d.CloseOnDone);
  const EncodeOptions& e = f.host.encodes.at(0);
  EXPECT_EQ(e.Mode, EncodeMode::OneFile);
  EXPECT_FALSE(e.CloseOnDone || e.ToClipboard);
  EXPECT_NE(e.Outputs, nullptr);
}

TEST(DocumentPriority, EachLevelGoesToTheOperationAndTheUserInterfaceThreadKeepsItsOwn) {
  // The position in this table is the level number given to SetPriority, so the order of the
  // entries must not change.
  const ThreadPriority levels[] = {ThreadPriority::Idle,        ThreadPriority::Lowest,
                                   ThreadPriority::BelowNormal, ThreadPriority::Normal,
                                   ThreadPriority::AboveNormal, ThreadPriority::Highest,
                                   ThreadPriority::TimeCritical};
  for (int level = 0; level <= 6; ++level) {
    DocFixture f;
    f.doc.SetPriority(level);
    f.doc.Files() = {"/in/x"};
    f.doc.Encode();
    f.doc.Files() = {"/in/x"};
    f.doc.Decode();
    // Only the way back to normal is asked of this thread, after each run.
    EXPECT_THAT(PriorityAndRun(f.log), ElementsAre("encode", "thread 0", "thread 0"))
        << "level " << level;
    for (const WorkPriority& p : {f.host.encodes.at(0).Priority, f.host.decodes.at(0).Priority}) {
      EXPECT_EQ(p.level, levels[level]) << "level " << level;
      EXPECT_EQ(p.control, &f.priority);
      // Level 3 is the normal one and needs no thread of its own. The other six do.
      EXPECT_EQ(p.OwnThread(), level != 3);
    }
  }
}

TEST(DocumentPriority, IdleStateRunsTheOperationInTheNormalClass) {
  DocFixture f;
  f.doc.ToggleIdleState();
  EXPECT_EQ(f.priority.class_, PriorityClass::Idle);
  // Drops the "class idle" line that the toggle wrote, so only the run's own calls are compared.
  f.log.clear();
  f.doc.Files() = {"/in/x"};
  f.doc.Encode();
  // The class is raised before the work starts and lowered again only after the thread is back at
  // normal.
  EXPECT_THAT(PriorityAndRun(f.log),
              ElementsAre("class normal", "encode", "thread 0", "class idle"));

  f.doc.ToggleIdleState();
  EXPECT_EQ(f.priority.class_, PriorityClass::Normal);
  EXPECT_EQ(f.doc.GetSettings().IdleState, 0);
  // A class changed behind our back is put back to normal before a run.
  f.priority.class_ = PriorityClass::Idle;
  f.log.clear();
  // The class was changed by writing the field, which logs nothing, so the single line expected
  // here comes from this call.
  f.doc.RaisePriority();
  EXPECT_THAT(f.log, ElementsAre("class normal"));
}

TEST(DocumentFrame, ClosingWithLeftoverFilesAsks) {
  DocFixture f;
  EXPECT_TRUE(f.doc.CanCloseFrame());
  EXPECT_THAT(f.host.messages, IsEmpty());

  f.doc.Files() = {"/in/x"};
  // One answer for each of the next two attempts: No keeps the frame open and the list untouched,
  // Yes lets it close. The first attempt, with an empty list, used none.
  f.host.answers = {Answer::No, Answer::Yes};
  EXPECT_FALSE(f.doc.CanCloseFrame());
  EXPECT_THAT(f.doc.Files(), ElementsAre("/in/x"));
  EXPECT_TRUE(f.doc.CanCloseFrame());
  const Message& m = f.host.messages.at(0);
  EXPECT_EQ(m.text, "Do you really want to exit with leftover files?");
  EXPECT_EQ(m.caption, "Korvane32");
  EXPECT_EQ(m.buttons, Buttons::YesNo);
  EXPECT_EQ(m.icon, Icon::Question);
}

TEST(DocumentFrame, NewClearsTheListButKeepsTheSettings) {
  DocFixture f;
  f.doc.Files() = {"/a", "/b"};
  f.doc.SetCodeForm(3);
  EXPECT_TRUE(f.doc.OnNewDocument());
  EXPECT_THAT(f.doc.Files(), IsEmpty());
  EXPECT_EQ(f.doc.GetSettings().CodeForm, 3);
  EXPECT_THAT(f.log, ElementsAre("clear list"));
}

TEST(DocumentFrame, DroppedFilesJoinTheListOnlyWhenTheViewTakesThem) {
  DocFixture f;
  f.host.viewExists = true;
  // The result is false even for a file that was taken, so the list and the log have to tell the
  // difference. "/drop/c" is logged because the host notes the path before it refuses.
  EXPECT_FALSE(f.doc.OnOpenDocument("/drop/a"));
  EXPECT_FALSE(f.doc.OnOpenDocument("/drop/b"));
  f.host.insertSucceeds = false;
  EXPECT_FALSE(f.doc.OnOpenDocument("/drop/c"));
  EXPECT_THAT(f.doc.Files(), ElementsAre("/drop/a", "/drop/b"));
  EXPECT_THAT(f.log,
              ElementsAre("clear list", "insert /drop/a", "insert /drop/b", "insert /drop/c"));
}

TEST(DocumentCommandLine, RunsTheOperationWithoutTouchingTheView) {
  ScratchDir dir;
  // The file only has to exist for the pattern to match. The run is scripted and does not read it.
  dir.Write("a.uue", "begin 644 a\r\n`\r\nend\r\n");
  DocFixture f;
  f.host.outputsToWrite = {dir / "out/a"};
  // The paths are quoted inside one text, and the pattern is passed on unexpanded.
  EXPECT_EQ(f.doc.RunRequest(Text("/D \"" + dir.Path() + "*.uue\" \"" + (dir / "out/new") + "\"")),
            CommandOutcome::Completed);
  // Unlike Decode from the window, there is no "clear list" and no "width 0".
  EXPECT_THAT(f.log, ElementsAre("decode", "outputs 1 x1", "thread 0"));
  EXPECT_THAT(f.host.commandLineModeSeen, ElementsAre(true));
  EXPECT_FALSE(f.doc.CommandLineMode());
  // The missing output directory is made, parents too, as the terminal does.
  EXPECT_EQ(f.host.decodes.at(0).DefaultDirectory, dir / "out/new/");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "out/new"));
  // The run is given the document's own generator.
  EXPECT_THAT(f.host.randoms, ElementsAre(&f.doc.Rand()));
}

TEST(DocumentCommandLine, NothingMatchedEndsSilentlyWithoutAskingForFiles) {
  ScratchDir dir;
  DocFixture f;
  EXPECT_EQ(f.doc.RunRequest(Text("/E \"" + dir.Path() + "*.none\"")), CommandOutcome::NoFiles);
  // Any dialog, message or run would have left a line here, and so would a thread call.
  EXPECT_THAT(f.log, IsEmpty());
}

TEST(DocumentCommandLine, AnErrorStartsTheProgramNormally) {
  DocFixture f;
  Settings before = f.doc.GetSettings();
  // True here, where a dropped file gives false. The message and the unchanged settings show that
  // nothing of the bad command line was kept.
  EXPECT_TRUE(f.doc.OnOpenDocument("/CF-U \"x\""));
  EXPECT_THAT(f.log, ElementsAre("message Error in command line arguments!"));
  EXPECT_EQ(f.doc.GetSettings(), before);
  EXPECT_EQ(f.doc.RunRequest(Text("/CF-U \"x\"")), CommandOutcome::NoOperation);
}

TEST(DocumentCommandLine, ShellExpandedFilesAreAllAddedInOrder) {
  ScratchDir dir;
  std::string a = dir.Write("a.eml", "x"), b = dir.Write("b.eml", "x"), c = dir.Write("c.eml", "x");
  // The directory stands between the files in the arguments, so the test would notice if c, which
  // follows it, were lost along with it.
  std::filesystem::create_directory(dir / "sub");
  DocFixture f;
  f.doc.GetSettings().ValidateCRLF = 0;
  EXPECT_EQ(f.doc.RunRequest(RequestFromArguments({"/D", a, b, dir / "sub", c})),
            CommandOutcome::Completed);
  EXPECT_THAT(f.host.filesSeenByRun.at(0), ElementsAre(a, b, c));
}

TEST(DocumentCommands, EachCommandReturnsHowItsRunEnded) {
  DocFixture f;
  f.host.runFails = true;
  f.doc.Files() = {"/x"};
  EXPECT_EQ(f.doc.Encode(), CommandOutcome::Failed);
  f.doc.Files() = {"/x"};
  EXPECT_EQ(f.doc.Decode(), CommandOutcome::Failed);
  // No files are set for this one, as the clipboard is its source.
  EXPECT_EQ(f.doc.DecodeClipboard(), CommandOutcome::Failed);
  f.host.runFails = false;
  f.doc.Files() = {"/x"};
  EXPECT_EQ(f.doc.EncodeClipboard(), CommandOutcome::Completed);
  f.doc.Files() = {"/x"};
  EXPECT_EQ(f.doc.Decode(), CommandOutcome::Completed);
  // Left before it ran: the file dialog was cancelled.
  EXPECT_EQ(f.doc.Encode(), CommandOutcome::Failed);
  // The two are the failed Encode and the EncodeClipboard. The last Encode found the list emptied
  // by Decode and no answer queued, so it ended as Failed without reaching the host.
  EXPECT_EQ(f.host.encodes.size(), 2u);
}

}  // namespace
}  // namespace korv::test
