// SPDX-License-Identifier: MIT
// The terminal prompts, fed from a script in memory.
#include "cli/terminal_ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "cli/terminal_text.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

using ::testing::HasSubstr;

// A TerminalUi reading `input` and writing stderr into memory.
struct Term {
  // Member initializers run before this body, so errBuf and errLen are already null and zero when
  // open_memstream takes their addresses. The stream in reads straight from the bytes of script,
  // which therefore must stay unchanged while the prompts run.
  explicit Term(const std::string& input, bool interactive = true, bool progress = false,
                bool dumb = false)
      : script(input) {
    in = fmemopen(script.data(), script.size(), "r");
    // POSIX lets fmemopen refuse a buffer of size zero, so an empty script reads from /dev/null
    // instead: the first read meets end of input.
    if (script.empty()) in = std::fopen("/dev/null", "r");
    // The stream grows errBuf as text arrives; the pointer and length are dependable only after a
    // flush or close.
    err = open_memstream(&errBuf, &errLen);
    TerminalStreams s;
    s.in = in;
    // Both outputs go to one stream, so Err() returns whatever is written to either, in the order
    // written.
    s.out = err;
    s.err = err;
    s.interactive = interactive;
    s.drawProgress = progress;
    s.dumb = dumb;
    // The flag is passed by address, so a test can raise it later, as a signal handler would.
    ui = std::make_unique<TerminalUi>(s, &interrupted);
  }
  // The buffer belongs to the caller and is freed only after fclose, which may still write to it
  // or move it.
  ~Term() {
    std::fclose(in);
    std::fclose(err);
    std::free(errBuf);
  }
  // Without the flush, errBuf and errLen could lag behind what was written. The result is a copy
  // because later output may move the buffer.
  std::string Err() {
    std::fflush(err);
    return std::string(errBuf, errLen);
  }
  std::string script;
  std::FILE* in;
  std::FILE* err;
  char* errBuf = nullptr;
  std::size_t errLen = 0;
  volatile std::sig_atomic_t interrupted = 0;
  std::unique_ptr<TerminalUi> ui;
};

// Readable UTF-8 passes through unchanged, while controls, direction marks and bytes that form no
// valid character come out as visible escapes. A lone \xc3 opens a two-byte character that has no
// second byte, so it is shown as \xC3.
TEST(TerminalText, ControlsAndBidiAreEscaped) {
  // A hex escape in C++ takes in every hex digit after it, so the C1 row splits its literal:
  // joined up, \x9b and the "31" after it would be read as a single number.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {"\x1b[31mred\x1b]0;t\x07", "\\e[31mred\\e]0;t\\x07"},
      {"\x7f\x01", "\\x7F\\x01"},
      {"r\xe2\x80\xaeverse", "r\\u202Everse"},           // RIGHT-TO-LEFT OVERRIDE
      {"\xe2\x81\xa6i\xe2\x81\xa9", "\\u2066i\\u2069"},  // isolates
      {"\xc2\x9b"
       "31m",
       "\\u009B31m"},  // C1 CSI
      {"caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x93\x8e", "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x93\x8e"},
      {"bad\xff\xc3", "bad\\xFF\\xC3"},
      {"\xc0\xaf", "\\xC0\\xAF"},  // overlong "/"
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeForTerminal(c.in), c.out) << c.out;
}

TEST(TerminalAnswers, UnaskedQuestionsGetTheSafeChoice) {
  // The last flag in a row marks Yes as harmless. Rows with the same text but without it fall back
  // by button set: YesNo gives No, YesNoCancel gives Cancel and OkCancel gives Ok.
  struct Case {
    Message m;
    Answer safe;
  } cases[] = {
      // The asker says when Yes loses nothing; the text has no say.
      {{"Header CRC is invalid!\nWould you like to continue?", "Header Error:", Buttons::YesNo,
        Icon::Question, false, true},
       Answer::Yes},
      {{"Header CRC is invalid!\nWould you like to continue?", "Header Error:", Buttons::YesNo},
       Answer::No},
      {{"Abort Decoding Operation?", "Confirm?", Buttons::YesNo}, Answer::No},
      {{"Overwrite Existing File?", "Confirm?", Buttons::YesNo}, Answer::No},
      {{"Join sections:\n/o/a\n\n[No] - ...", "Confirm?", Buttons::YesNoCancel, Icon::Question,
        false, true},
       Answer::Yes},
      {{"Join sections:\n/o/a\n\n[No] - ...", "Confirm?", Buttons::YesNoCancel}, Answer::Cancel},
      {{"Unable to find file header info:\nx", "Error:", Buttons::OkCancel}, Answer::Ok},
      {{"Something else?", "Confirm?", Buttons::YesNoCancel}, Answer::Cancel},
  };
  for (const Case& c : cases) {
    // The rule is checked on its own first, then through ShowMessage without a terminal, which
    // must give the same answer and also say that nobody was asked.
    EXPECT_EQ(SafeAnswer(c.m), c.safe) << c.m.text;
    Term t("", false);
    EXPECT_EQ(t.ui->ShowMessage(c.m), c.safe);
    EXPECT_THAT(t.Err(), HasSubstr(std::string("korv32: not asked (no terminal): answered ")));
  }
  Term t("", false);
  t.ui->ShowMessage({"Unable to read selected file!", "File Error:", Buttons::Ok, Icon::Warning});
  // Comparing the whole output shows that a message with only an Ok button adds no "not asked"
  // line: there is no choice to report.
  EXPECT_EQ(t.Err(), "korv32: File Error: Unable to read selected file!\n");
  // The program's title as a caption is said by the prefix alone.
  Term titled("", false);
  titled.ui->ShowMessage({"Output file already exists!", "Korvane32", Buttons::Ok, Icon::None});
  EXPECT_EQ(titled.Err(), "korv32: Output file already exists!\n");
}

// Case does not matter, and Enter or end of input means No, so an overwrite needs an explicit yes.
// A reply that is not offered is passed over and the next line is read: "c" is no choice for a
// yes/no question, so "c" then "y" gives Yes.
TEST(TerminalAnswers, TypedAnswersToQuestions) {
  Message overwrite{"Overwrite Existing File?", "Confirm?", Buttons::YesNo, Icon::Question};
  struct Case {
    const char* typed;
    Answer answer;
  } cases[] = {{"y\n", Answer::Yes},      {"YES\n", Answer::Yes},  {"\n", Answer::No},
               {"what\nn\n", Answer::No}, {"c\ny\n", Answer::Yes}, {"", Answer::No}};
  for (const Case& c : cases) {
    Term t(c.typed);
    EXPECT_EQ(t.ui->ShowMessage(overwrite), c.answer) << c.typed;
    EXPECT_THAT(t.Err(), HasSubstr("Confirm? Overwrite Existing File?\n[y/n, Enter = No] "));
  }
}

// With exists left unset, Enter accepts the offered name as it stands. Other text is taken as a
// name with the blanks around it trimmed, and a path is split after its last slash: "/else/c.bin"
// gives "/else/" and "c.bin".
TEST(TerminalFilename, TypedAnswers) {
  FilenameRequest req{"File already exists!", "/out/", "a.bin", true};
  struct Case {
    const char* typed;
    FilenameResult result;
    const char* directory;
    const char* name;
  } cases[] = {
      {"\n", FilenameResult::Ok, "/out/", "a.bin"},
      {"o\n", FilenameResult::OkOverwrite, "/out/", "a.bin"},
      {"s\n", FilenameResult::Cancel, "/out/", "a.bin"},
      {"a\n", FilenameResult::Abort, "/out/", "a.bin"},
      {"  b.bin \n", FilenameResult::Ok, "/out/", "b.bin"},
      {"/else/c.bin\n", FilenameResult::Ok, "/else/", "c.bin"},
  };
  for (const Case& c : cases) {
    Term t(c.typed);
    FilenameAnswer a = t.ui->AskFilename(req);
    EXPECT_EQ(a.result, c.result) << c.typed;
    // Directory and name are compared only for accepted answers, so those columns have no effect
    // in the skip and abort rows.
    if (a.Accepted()) {
      EXPECT_EQ(a.directory, c.directory) << c.typed;
      EXPECT_EQ(a.name, c.name) << c.typed;
    }
    EXPECT_THAT(t.Err(), HasSubstr("Filename Modification...: File already exists!\n"
                                   "  Directory: /out/\n  Name [a.bin] "));
  }
}

// For a name that exists: keep both, and an "A" after an answer gives it for
// every remaining existing file of the run.
TEST(TerminalFilename, AnswersForAllRemainingExistingFiles) {
  FilenameRequest req{"File already exists!", "/out/", "a.bin", true};
  // This flag brings in the keep-both choice and the capital "A" forms; the text of the request is
  // the same as in the test above.
  req.exists = true;
  struct Case {
    const char* typed;
    FilenameResult result;
    bool toAll;
  } cases[] = {
      {"b\n", FilenameResult::KeepBoth, false},    {"bA\n", FilenameResult::KeepBoth, true},
      {"sA\n", FilenameResult::Cancel, true},      {"s\n", FilenameResult::Cancel, false},
      {"oA\n", FilenameResult::OkOverwrite, true},
  };
  for (const Case& c : cases) {
    Term t(c.typed);
    FilenameAnswer a = t.ui->AskFilename(req);
    EXPECT_EQ(a.result, c.result) << c.typed;
    EXPECT_EQ(a.toAll, c.toAll) << c.typed;
    EXPECT_THAT(t.Err(), HasSubstr("b keep both, a abort; oA, sA, bA for all remaining"));
  }
  // Without a file there, neither is offered.
  FilenameRequest missing{"File was not found!", "/out/", "a.bin", true};
  // The same keys are now an ordinary file name: "bA" is accepted as the name to write, and
  // nothing is set for later files.
  Term t("bA\n");
  FilenameAnswer a = t.ui->AskFilename(missing);
  EXPECT_EQ(a.result, FilenameResult::Ok);
  EXPECT_EQ(a.name, "bA");
  EXPECT_FALSE(a.toAll);
}

// With a.bin and a (1).bin on disk, the first free number is 2. Picking another name does not
// count as skipping, so TakeSkipped is checked before the next request, which does count.
TEST(TerminalFilename, UnaskedPromptsPickAFreeNameOrSkip) {
  ScratchDir dir;
  dir.Write("a.bin", "");
  dir.Write("a (1).bin", "");
  Term t("", false);
  FilenameAnswer a = t.ui->AskFilename({"File already exists!", dir.Path(), "a.bin", true});
  EXPECT_EQ(a.result, FilenameResult::Ok);
  EXPECT_EQ(a.name, "a (2).bin");
  EXPECT_THAT(t.Err(),
              HasSubstr(dir / "a.bin exists: writing " + (dir / "a (2).bin") + " instead"));
  EXPECT_FALSE(t.ui->TakeSkipped());

  // The directory does not exist, so the file is cancelled, and the skip is noted for TakeSkipped
  // as well as printed.
  a = t.ui->AskFilename({"Invalid filepath!", dir / "missing/", "x", true});
  EXPECT_EQ(a.result, FilenameResult::Cancel);
  EXPECT_THAT(t.Err(), HasSubstr("Invalid filepath! " + (dir / "missing/x") + ": skipped"));
  EXPECT_TRUE(t.ui->TakeSkipped());

  // Unasked, the reason decides, never the prompt's text: a default name or
  // a free one is taken, a prompt of another kind is passed over.
  FilenameRequest offered{"Click [OK] to accept the default output filename.", dir.Path(), "new",
                          true};
  // No file called "new" is there, so the default name is taken without a number.
  offered.reason = PromptReason::DefaultName;
  a = t.ui->AskFilename(offered);
  EXPECT_EQ(a.result, FilenameResult::Ok);
  EXPECT_EQ(a.name, "new");
  // Only the reason differs from the request just accepted, so the refusal can't come from the
  // directory or the name.
  offered.reason = PromptReason::Other;
  EXPECT_EQ(t.ui->AskFilename(offered).result, FilenameResult::Cancel);
}

// Enter on a default that exists takes the next free name instead of asking
// again; only "o" overwrites.
TEST(TerminalFilename, EnterOnAnExistingNameKeepsBoth) {
  ScratchDir dir;
  dir.Write("a.bin", "");
  FilenameRequest req{"File already exists!", dir.Path(), "a.bin", true};
  req.exists = true;
  struct Case {
    const char* typed;
    FilenameResult result;
    const char* name;
  } cases[] = {
      {"\n", FilenameResult::Ok, "a (1).bin"},
      {"o\n", FilenameResult::OkOverwrite, "a.bin"},
      {"new.bin\n", FilenameResult::Ok, "new.bin"},
  };
  // Asking creates no file, so each row, and the extra prompt below, finds "a (1).bin" still free.
  for (const Case& c : cases) {
    Term t(c.typed);
    FilenameAnswer a = t.ui->AskFilename(req);
    EXPECT_EQ(a.result, c.result) << c.typed;
    EXPECT_EQ(a.name, c.name) << c.typed;
    // The note must appear exactly when the name was changed: for Enter, but not for an overwrite
    // or for a new name typed in.
    EXPECT_EQ(t.Err().find("exists: writing") != std::string::npos,
              std::string(c.name) == "a (1).bin")
        << c.typed;
  }
  Term t("\n");
  t.ui->AskFilename(req);
  EXPECT_THAT(t.Err(),
              HasSubstr(dir / "a.bin exists: writing " + (dir / "a (1).bin") + " instead"));
}

// The directory is empty, yet each result is numbered: FreeName starts at (1) and does not try the
// plain name. The number goes before the last dot, except that a leading dot, as in .profile,
// starts no extension.
TEST(TerminalFilename, FreeNamesKeepTheExtension) {
  ScratchDir dir;
  struct Case {
    const char* name;
    const char* free;
  } cases[] = {{"a.txt", "a (1).txt"},
               {"noext", "noext (1)"},
               {".profile", ".profile (1)"},
               {"a.tar.gz", "a.tar (1).gz"}};
  for (const Case& c : cases) EXPECT_EQ(FreeName(dir.Path(), c.name), c.free);
  // The name is 251 + 4 = 255 bytes, the usual limit for a file name. The 8 bytes of " (1).bin"
  // leave room for 247 of the n's, so the stem is shortened and the extension kept.
  std::string longName = std::string(251, 'n') + ".bin";
  std::string free = FreeName(dir.Path(), longName);
  EXPECT_EQ(free.size(), 255u);
  EXPECT_TRUE(free.ends_with(" (1).bin"));
}

TEST(TerminalLineSelect, PagesAndPicksALine) {
  ScratchDir dir;
  std::string text;
  for (int i = 1; i <= 120; ++i) text += "line " + std::to_string(i) + "\n";
  TextInput input;
  ASSERT_EQ(input.Open(dir.Write("in.txt", text)), FileCause::None);
  // Pages hold 50 lines: forward to 51-100, back, and forward again. Then "u" switches MIME to UU,
  // "out.bin" sets the name, and 57 picks the line and ends the prompt.
  Term t("n\np\nn\nu\nout.bin\n57\n");
  LineSelectModel model(input, *t.ui, "", CodeFormat::MIME, JoinMode::AutoJoin, 0, 0, false);
  ASSERT_TRUE(t.ui->Run(model));
  EXPECT_EQ(model.LineSelection(), 56);
  EXPECT_EQ(model.Format(), CodeFormat::UU);
  EXPECT_EQ(model.Name(), "out.bin");
  std::string line;
  // Run leaves the input placed at the chosen line, so the next read returns that line and not the
  // one after it.
  ASSERT_TRUE(input.ReadLine(line));
  EXPECT_EQ(line, "line 57");
  std::string err = t.Err();
  EXPECT_THAT(err, HasSubstr("(lines 51-100)\n"));
  EXPECT_THAT(err, HasSubstr(">    51  line 51\n     52  line 52\n"));
  EXPECT_THAT(err, HasSubstr("Format: UUE   Name: out.bin"));
}

TEST(TerminalLineSelect, WithoutATerminalTheFileIsPassedOver) {
  ScratchDir dir;
  TextInput input;
  ASSERT_EQ(input.Open(dir.Write("in.txt", "a\nb\n")), FileCause::None);
  Term t("", false);
  LineSelectModel model(input, *t.ui, "x", CodeFormat::MIME, JoinMode::AutoJoin, 0, 0, false);
  // A false result means no line was chosen; the skip is also recorded, so a caller can tell that
  // the file was passed over.
  EXPECT_FALSE(t.ui->Run(model));
  EXPECT_THAT(t.Err(), HasSubstr("manual line selection needs a terminal"));
  EXPECT_TRUE(t.ui->TakeSkipped());
}

// The line is redrawn with a carriage return alone; no escape character may appear, not even when
// a note interrupts the progress line.
TEST(TerminalProgress, ADumbTerminalGetsNoControlSequence) {
  Term t("", false, true, true);
  t.ui->SetStatus("Decoding: a.eml");
  t.ui->SetProgress(10, 35);
  t.ui->Note("a message");
  const std::string err = t.Err();
  EXPECT_THAT(err, HasSubstr("\rDecoding: a.eml ["));
  EXPECT_THAT(err, HasSubstr("\rkorv32: a message\n"));
  EXPECT_EQ(err.find('\033'), std::string::npos) << err;
}

// A run over several files says which one it is at; a run over one does not.
TEST(TerminalProgress, SaysWhichFileOfHowMany) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{5}}) {
    Term t("", false, true, true);
    // The index counts from zero and is set before the status is drawn: index 4 of 5 is shown as
    // "file 5 of 5".
    t.ui->SetInput(count - 1, count);
    t.ui->SetStatus("Decoding: a.eml");
    EXPECT_THAT(t.Err(),
                HasSubstr(count == 1 ? "\rDecoding: a.eml [" : "\rDecoding: a.eml file 5 of 5 ["));
  }
}

TEST(TerminalProgress, RedrawsAFewTimesASecondAndInterruptAborts) {
  Term t("", false, true);
  RunState state;
  // The interrupt check below reports through this state, so it is attached before PumpMessages is
  // called.
  t.ui->Attach(&state);
  auto start = std::chrono::steady_clock::now();
  t.ui->SetStatus("Decoding: a.eml");
  for (int i = 0; i < 5000; ++i) t.ui->SetProgress(i % 36, 35);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  std::string err = t.Err();
  // Each redraw starts with one carriage return, so counting them counts the draws.
  long draws = std::count(err.begin(), err.end(), '\r');
  EXPECT_GE(draws, 1);
  // One first draw plus one for each full 200 ms is allowed, so a slow machine gets a higher
  // limit: 450 ms allows 1 + 2 = 3.
  EXPECT_LE(draws, 1 + ms / 200);
  EXPECT_THAT(err, HasSubstr("\rDecoding: a.eml ["));

  // Pumping with the flag clear must change nothing, which ties the abort below to the flag alone.
  t.ui->PumpMessages();
  EXPECT_FALSE(state.abortRequested);
  t.interrupted = 1;
  t.ui->PumpMessages();
  EXPECT_TRUE(state.abortRequested);
  EXPECT_THAT(t.Err(), HasSubstr("\r\033[Kkorv32: interrupted: aborting"));
}

TEST(TerminalConversion, APrivateCopyUnlessTheUserKeepsOne) {
  ScratchDir dir;
  // Old Mac text ends its lines with a bare CR; the converted copy must have CR LF.
  const std::string mac = dir.Write("mac.txt", "a\rb\r");
  struct Case {
    const char* typed;
    bool interactive;
    const char* kept;  // below dir, or "" for the private copy
    bool converted;
  } cases[] = {
      {"\n", true, "", true},              // Enter: the private copy
      {"k\n", true, "mac.txt.out", true},  // keep it under the name shown
      {"mine.txt\n\n", true, "mine.txt", true},
      {"e\n", true, "", false},
      {"", false, "", true},  // nobody to ask: the private copy
  };
  for (const Case& c : cases) {
    Term t(c.typed, c.interactive);
    ConvertTextModel model;
    model.SetPaths(mac, dir / "mac.txt.out");
    const std::string privatePath = dir / "private.tmp";
    bool made = false;
    // The callback opens the private copy and is expected to run only when that copy is wanted;
    // made records whether it did.
    bool ok = t.ui->RunConversion(model, [&](FileOutput& copy) {
      made = copy.Open(privatePath, OpenMode::CreateNew) == FileCause::None;
      return made;
    });
    EXPECT_EQ(ok, c.converted) << c.typed;
    EXPECT_EQ(model.Converted(), c.converted) << c.typed;
    // An empty kept string starts with the terminating zero, which selects the private path.
    const std::string expected = *c.kept ? dir / c.kept : privatePath;
    if (c.converted) {
      EXPECT_EQ(model.ToPath(), expected) << c.typed;
      EXPECT_EQ(ReadFile(expected), "a\r\nb\r\n") << c.typed;
    }
    // The private file is made only for a conversion that is not kept under a name: "k" converts
    // but keeps, and "e" does not convert, so both expect false.
    EXPECT_EQ(made, c.converted && !*c.kept) << c.typed;
    // CreateNew fails on a file that already exists, so the copies are removed before the next
    // row. Names that were not made fail to delete, harmlessly.
    for (const char* name : {"private.tmp", "mac.txt.out", "mine.txt"})
      std::remove((dir / name).c_str());
  }
}

}  // namespace
}  // namespace korv::test
