// SPDX-License-Identifier: MIT
#include "decode/output_conflicts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "operation_fixture.h"

namespace korv::test {
namespace {

// Checks how an output name is settled before a section is written: which prompts and questions
// the user sees, and whether the result is to go on, skip or abort. Tests queue replies and
// answers in a ScriptedHost, call ResolveOutputName through ConflictRig::Resolve, and compare the
// path, the action and the texts the host recorded. ResolveCases runs a table of such calls;
// separate tests cover the default directory, inputs that must not be replaced and files that the
// system refuses to open for writing. Replies must be queued before the call that asks for them.
constexpr const char* kAsk = "Click [OK] to accept the default output filename.";
constexpr const char* kExists = "File already exists!";
constexpr const char* kNotFound = "File was not found!";
constexpr const char* kBadPath = "Invalid filepath!";
// This text and the next are questions put in message boxes and compared with MessageTexts(). The
// four above head filename prompts and are compared with Prompts().
constexpr const char* kOverwrite = "Overwrite Existing File?";
constexpr const char* kAbort = "Abort Decoding Operation?";

// A context whose input directory is the scratch directory.
struct ConflictRig {
  explicit ConflictRig(DecodeOptions options = {})
      : ctx(WithFiles(files, std::move(options)), host, host, nullptr) {
    ctx.inputDirectory = dir.Path();
  }
  static DecodeOptions WithFiles(const FileList& files, DecodeOptions options) {
    options.Files = &files;
    return options;
  }
  // The cases write the action as 1 (new file) or 2 (append), to keep the table short.
  ResolveResult Resolve(std::string name, int startState = 1) {
    path = dir.Path() + name;
    OutputAction action = startState == 2 ? OutputAction::Append : OutputAction::NewFile;
    ResolveResult r = ResolveOutputName(ctx, path, action);
    state = action == OutputAction::Append ? 2 : 1;
    return r;
  }
  std::vector<std::string> Prompts() const { return PromptsOf(host); }

  // Members are built in this order, so `host` must stand before `ctx`, whose constructor is given
  // it.
  ScratchDir dir;
  FileList files;
  ScriptedHost host;
  DecodeContext ctx;
  // `path` and `state` hold the outcome of the latest Resolve call; the next call overwrites them.
  std::string path;
  int state = 1;
};

TEST(ProbePromptText, TextPerCause) {
  const std::pair<FileCause, const char*> table[] = {
      {FileCause::None, kExists},
      {FileCause::Generic, "An unknown error has occurred!"},
      {FileCause::FileNotFound, kNotFound},
      {FileCause::BadPath, kBadPath},
      {FileCause::TooManyOpenFiles, "Unknown Error!"},
      {FileCause::AccessDenied, "File already exists and access denied!"},
      {FileCause::InvalidFile, "Unknown Error!"},
      {FileCause::BadSeek, "Unknown Error!"},
      {FileCause::HardIO, "Hardware error!"},
      {FileCause::SharingViolation, "File currently is in use!"},
      {FileCause::LockViolation, "Unknown Error!"},
      {FileCause::DiskFull, "Unknown Error!"},
  };
  for (const auto& [cause, text] : table) {
    EXPECT_STREQ(ProbePromptText(cause), text) << static_cast<int>(cause);
  }
}

// One call of ResolveOutputName: the files present, the options, the scripted
// answers, and what the user sees and gets.
struct ConflictCase {
  // Becomes part of the test name, so it has to be unique in the table and made of letters, digits
  // or underscores.
  const char* label;
  std::vector<std::string> existing;  // files made in the scratch directory first
  // An empty name and one with a slash, such as "sub/x.bin", both count as a bad path and lead to
  // a prompt.
  std::string name;                   // the scanner's name
  // The action to start with, in the numbers of ConflictRig::Resolve: 1 for a new file, 2 for an
  // append to an earlier target.
  int state;
  // With useDefault false, a new file is asked about first even when its name is free. An append
  // is not: JoinTargetNotNamedAgain goes straight to the "File was not found!" prompt. confirmJoin
  // adds a question before an append, but not when the target is missing.
  bool useDefault, confirmJoin;
  // One is used for each filename prompt. NameTypedWithSlashRefused needs three: "../escape" and
  // ".." are each turned down with a bad path prompt, and then "f.bin" is taken.
  std::vector<FilenameAnswer> replies;  // "=" in a directory means the scratch directory
  // One queue serves the overwrite, abort and join questions alike. In
  // NamingAbortDeclinedThenConfirmed the No brings the naming prompt back, and the Yes to the
  // second abort question ends the call with Abort.
  std::vector<Answer> answers;
  // Cancelling a filename prompt or a join question gives Skip at once, while Abort has to be
  // confirmed with Yes first.
  ResolveResult result;
  // Compared only when `result` is Go, so rows that end in Skip or Abort leave it empty.
  std::string finalName;  // expected path below the scratch directory
  // Also compared only for Go. It differs from `state` when a join ends as a new file, because it
  // was declined with No or its target was gone.
  int finalState;
  // Compared exactly and in order, so an extra prompt fails the row too. In
  // ExistingAskedUntilOverwriteConfirmed a plain Ok on the taken name brings the prompt back;
  // OkOverwrite then raises the overwrite question, and Yes lets the name through.
  std::vector<std::string> prompts;
  // The word "join" stands for the text from JoinText, which needs the scratch path and so cannot
  // be written in the table.
  std::vector<std::string> messages;
};

// The table is built without a scratch directory at hand, so "=" goes into the directory field and
// the test body puts the real path in its place.
FilenameAnswer R(FilenameResult r, std::string name) { return Reply(r, "=", std::move(name)); }
constexpr auto kOk = FilenameResult::Ok;
constexpr auto kOkOver = FilenameResult::OkOverwrite;
constexpr auto kCancel = FilenameResult::Cancel;
// Not to be confused with kAbort, which is the text of the question that this reply raises.
constexpr auto kAbortR = FilenameResult::Abort;

std::string JoinText(const std::string& path) {
  return "Join sections:\n" + path +
         "\n\nNo: save this section under another name.\n"
         "Cancel: skip this section.";
}

class ResolveCases : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(ResolveCases, PromptsAndResult) {
  const ConflictCase& c = GetParam();
  DecodeOptions options;
  options.UseDefaultFilename = c.useDefault;
  options.ConfirmJoin = c.confirmJoin;
  ConflictRig rig(options);
  for (const auto& f : c.existing) WriteFile(rig.dir / f, "old");
  for (FilenameAnswer a : c.replies) {
    if (a.directory == "=") a.directory = rig.dir.Path();
    rig.host.filenameAnswers.push_back(a);
  }
  rig.host.answers.assign(c.answers.begin(), c.answers.end());

  EXPECT_EQ(rig.Resolve(c.name, c.state), c.result);
  if (c.result == ResolveResult::Go) {
    EXPECT_EQ(rig.path, rig.dir / c.finalName);
    EXPECT_EQ(rig.state, c.finalState);
  }
  EXPECT_EQ(rig.Prompts(), c.prompts);
  std::vector<std::string> messages;
  for (const auto& m : c.messages) messages.push_back(m == "join" ? JoinText(rig.dir / c.name) : m);
  EXPECT_EQ(rig.host.MessageTexts(), messages);
  for (const auto& r : rig.host.filenameRequests) {
    EXPECT_TRUE(r.fileNameMode);
    EXPECT_EQ(r.directory, rig.dir.Path());
  }
  // Nothing is written by this step.
  for (const auto& f : c.existing) EXPECT_EQ(TryReadFile(rig.dir / f), "old");
}

// Rows run from free and taken names through naming and joins to refused names. Two are easily
// mistaken. In NamingOverwriteDoesNotSpareConflict, OkOverwrite at the naming prompt does not
// count as consent: the conflict prompt still comes, and no overwrite question is put before it.
// In OverwriteDeclinedAsksAgain, No to the question brings the conflict prompt back, and it is the
// cancel there that gives Skip.
INSTANTIATE_TEST_SUITE_P(Table, ResolveCases,
                         ::testing::Values(ConflictCase{"FreeNameNoPrompt",
                                                        {},
                                                        "a.bin",
                                                        1,
                                                        true,
                                                        false,
                                                        {},
                                                        {},
                                                        ResolveResult::Go,
                                                        "a.bin",
                                                        1,
                                                        {},
                                                        {}},
                                           ConflictCase{"ExistingAskedUntilOverwriteConfirmed",
                                                        {"a.bin"},
                                                        "a.bin",
                                                        1,
                                                        true,
                                                        false,
                                                        {R(kOk, "a.bin"), R(kOkOver, "a.bin")},
                                                        {Answer::Yes},
                                                        ResolveResult::Go,
                                                        "a.bin",
                                                        1,
                                                        {kExists, kExists},
                                                        {kOverwrite}},
                                           ConflictCase{"OverwriteDeclinedAsksAgain",
                                                        {"a.bin"},
                                                        "a.bin",
                                                        1,
                                                        true,
                                                        false,
                                                        {R(kOkOver, "a.bin"), R(kCancel, "")},
                                                        {Answer::No},
                                                        ResolveResult::Skip,
                                                        "",
                                                        1,
                                                        {kExists, kExists},
                                                        {kOverwrite}},
                                           ConflictCase{"RenamedToFreeName",
                                                        {"a.bin"},
                                                        "a.bin",
                                                        1,
                                                        true,
                                                        false,
                                                        {R(kOk, "b.bin")},
                                                        {},
                                                        ResolveResult::Go,
                                                        "b.bin",
                                                        1,
                                                        {kExists},
                                                        {}},
                                           ConflictCase{"NamingPromptComesFirst",
                                                        {},
                                                        "a.bin",
                                                        1,
                                                        false,
                                                        false,
                                                        {R(kOk, "c.bin")},
                                                        {},
                                                        ResolveResult::Go,
                                                        "c.bin",
                                                        1,
                                                        {kAsk},
                                                        {}},
                                           ConflictCase{"NamingOverwriteDoesNotSpareConflict",
                                                        {"a.bin"},
                                                        "a.bin",
                                                        1,
                                                        false,
                                                        false,
                                                        {R(kOkOver, "a.bin"), R(kCancel, "")},
                                                        {},
                                                        ResolveResult::Skip,
                                                        "",
                                                        1,
                                                        {kAsk, kExists},
                                                        {}},
                                           ConflictCase{"NamingAbortDeclinedThenConfirmed",
                                                        {},
                                                        "a.bin",
                                                        1,
                                                        false,
                                                        false,
                                                        {R(kAbortR, "a.bin"), R(kAbortR, "a.bin")},
                                                        {Answer::No, Answer::Yes},
                                                        ResolveResult::Abort,
                                                        "",
                                                        1,
                                                        {kAsk, kAsk},
                                                        {kAbort, kAbort}},
                                           ConflictCase{"ConflictAbortDeclinedKeepsText",
                                                        {},
                                                        "",
                                                        1,
                                                        true,
                                                        false,
                                                        {R(kAbortR, ""), R(kOk, "d.bin")},
                                                        {Answer::No},
                                                        ResolveResult::Go,
                                                        "d.bin",
                                                        1,
                                                        {kBadPath, kBadPath},
                                                        {kAbort}},
                                           ConflictCase{"JoinWithoutConfirmation",
                                                        {"t.bin"},
                                                        "t.bin",
                                                        2,
                                                        true,
                                                        false,
                                                        {},
                                                        {},
                                                        ResolveResult::Go,
                                                        "t.bin",
                                                        2,
                                                        {},
                                                        {}},
                                           ConflictCase{"JoinConfirmedYes",
                                                        {"t.bin"},
                                                        "t.bin",
                                                        2,
                                                        true,
                                                        true,
                                                        {},
                                                        {Answer::Yes},
                                                        ResolveResult::Go,
                                                        "t.bin",
                                                        2,
                                                        {},
                                                        {"join"}},
                                           ConflictCase{"JoinConfirmedCancel",
                                                        {"t.bin"},
                                                        "t.bin",
                                                        2,
                                                        true,
                                                        true,
                                                        {},
                                                        {Answer::Cancel},
                                                        ResolveResult::Skip,
                                                        "",
                                                        2,
                                                        {},
                                                        {"join"}},
                                           ConflictCase{"JoinDeclinedNewFile",
                                                        {"t.bin"},
                                                        "t.bin",
                                                        2,
                                                        true,
                                                        true,
                                                        {R(kOk, "new.bin")},
                                                        {Answer::No},
                                                        ResolveResult::Go,
                                                        "new.bin",
                                                        1,
                                                        {kExists},
                                                        {"join"}},
                                           ConflictCase{"JoinTargetMissing",
                                                        {},
                                                        "t.bin",
                                                        2,
                                                        true,
                                                        true,
                                                        {R(kOk, "new.bin")},
                                                        {},
                                                        ResolveResult::Go,
                                                        "new.bin",
                                                        1,
                                                        {kNotFound},
                                                        {}},
                                           ConflictCase{"JoinTargetNotNamedAgain",
                                                        {},
                                                        "t.bin",
                                                        2,
                                                        false,
                                                        false,
                                                        {R(kOk, "new.bin")},
                                                        {},
                                                        ResolveResult::Go,
                                                        "new.bin",
                                                        1,
                                                        {kNotFound},
                                                        {}},
                                           ConflictCase{"EmptyNameAsksForOne",
                                                        {},
                                                        "",
                                                        1,
                                                        true,
                                                        false,
                                                        {R(kOk, "e.bin")},
                                                        {},
                                                        ResolveResult::Go,
                                                        "e.bin",
                                                        1,
                                                        {kBadPath},
                                                        {}},
                                           ConflictCase{"ScannerNameWithSlashRefused",
                                                        {},
                                                        "sub/x.bin",
                                                        1,
                                                        true,
                                                        false,
                                                        {R(kCancel, "")},
                                                        {},
                                                        ResolveResult::Skip,
                                                        "",
                                                        1,
                                                        {kBadPath},
                                                        {}},
                                           ConflictCase{
                                               "NameTypedWithSlashRefused",
                                               {},
                                               "a.bin",
                                               1,
                                               false,
                                               false,
                                               {R(kOk, "../escape"), R(kOk, ".."), R(kOk, "f.bin")},
                                               {},
                                               ResolveResult::Go,
                                               "f.bin",
                                               1,
                                               {kAsk, kBadPath, kBadPath},
                                               {}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ResolveOutputName, DefaultDirectoryReplacesInputDirectory) {
  ScratchDir other;
  DecodeOptions options;
  options.DefaultDirectory = other.Path();
  ConflictRig rig(options);
  EXPECT_EQ(rig.Resolve("a.bin"), ResolveResult::Go);
  EXPECT_EQ(rig.path, other / "a.bin");
  EXPECT_TRUE(rig.host.filenameRequests.empty());
  // The same holds for a join target: the target kept in the other
  // directory is not found there, so the user is asked.
  WriteFile(rig.dir / "t.bin", "x");
  rig.host.filenameAnswers.push_back(Reply(FilenameResult::Cancel));
  EXPECT_EQ(rig.Resolve("t.bin", 2), ResolveResult::Skip);
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{kNotFound});
  EXPECT_EQ(rig.host.filenameRequests.back().directory, other.Path());

  // A default directory that does not exist is a bad path, not a free name.
  options.DefaultDirectory = other / "missing/";
  ConflictRig missing(options);
  missing.host.filenameAnswers.push_back(Reply(FilenameResult::Cancel));
  EXPECT_EQ(missing.Resolve("a.bin"), ResolveResult::Skip);
  EXPECT_EQ(missing.Prompts().back(), kBadPath);
}

// An input of the run is never replaced, whether named by its own path or by
// a hard link to it; nor is the file being read appended to.
TEST(ResolveOutputName, InputFileIsNeverReplaced) {
  for (const char* name : {"in.txt", "hard.txt"}) {
    SCOPED_TRACE(name);
    ConflictRig rig;
    WriteFile(rig.dir / "in.txt", "input");
    ASSERT_EQ(::link((rig.dir / "in.txt").c_str(), (rig.dir / "hard.txt").c_str()), 0);
    rig.files.push_back(rig.dir / "in.txt");
    rig.host.filenameAnswers = {Reply(kOkOver, rig.dir.Path(), name), Reply(kCancel)};
    EXPECT_EQ(rig.Resolve(name), ResolveResult::Skip);
    EXPECT_EQ(rig.Prompts(), (std::vector<std::string>{kExists, kExists}));
    // Refused at once: no "Overwrite Existing File?" for what can't be done.
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].text, "Cannot overwrite an input file:\n" + (rig.dir / name));
    EXPECT_EQ(rig.host.messages[0].caption, "File Error:");
    EXPECT_EQ(rig.host.messages[0].icon, Icon::Error);
  }
  ConflictRig rig;
  WriteFile(rig.dir / "in.txt", "input");
  rig.ctx.input = std::make_unique<TextInput>();
  ASSERT_EQ(rig.ctx.input->Open(rig.dir / "in.txt"), FileCause::None);
  rig.host.filenameAnswers.push_back(Reply(FilenameResult::Cancel));
  EXPECT_EQ(rig.Resolve("in.txt", 2), ResolveResult::Skip);
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{kExists});
}

// Makes `path` unwritable even for root (immutable flag); false when the file
// system or the privileges don't allow it.
bool MakeUnwritable(const std::string& path, bool on) {
  // Mode 0444 stops an ordinary user, but root passes over the write bits and needs the immutable
  // flag instead.
  if (::geteuid() != 0) return ::chmod(path.c_str(), on ? 0444 : 0644) == 0;
  // The flag calls work on a read-only descriptor, and while the flag is set the file could not be
  // opened for writing to clear it.
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  // The set call replaces all flags at once, so the present ones are read first and only the
  // immutable bit is changed.
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  // Left out when the read failed, so that a value built on the initial 0 is not written over the
  // real flags.
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

TEST(ResolveOutputName, ProbeFailuresFromTheFileSystem) {
  ConflictRig rig;
  const std::string ro = rig.dir / "ro.bin";
  WriteFile(ro, "x");
  if (!MakeUnwritable(ro, true)) GTEST_SKIP() << "cannot make a file unwritable here";
  rig.host.filenameAnswers = {Reply(FilenameResult::Cancel)};
  EXPECT_EQ(rig.Resolve("ro.bin"), ResolveResult::Skip);
  MakeUnwritable(ro, false);

  // A program that is running cannot be opened for writing.
  const std::string exe = rig.dir / "busy";
  std::filesystem::copy_file("/bin/sleep", exe);
  ::chmod(exe.c_str(), 0755);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(exe.c_str(), "busy", "10", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // Wait until the child runs the copy (its executable link names it).
  for (int i = 0; i < 200; ++i) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (!ec && target == exe) break;
    ::usleep(10000);
  }
  rig.host.filenameAnswers = {Reply(FilenameResult::Cancel)};
  EXPECT_EQ(rig.Resolve("busy"), ResolveResult::Skip);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  EXPECT_EQ(rig.Prompts(), (std::vector<std::string>{"File already exists and access denied!",
                                                     "File currently is in use!"}));
}

}  // namespace
}  // namespace korv::test
