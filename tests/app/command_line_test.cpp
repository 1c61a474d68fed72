// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/scratch_dir.h"
#include "support/scripted_host.h"

namespace korv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The text form parsed, and what its request gives the settings and the
// list of files.
CommandLineOperation Parse(const std::string& text, Settings& s, FileList& files,
                           const std::string& cwd) {
  CommandRequest request = ParseCommandText(text);
  if (request.operation == CommandLineOperation::None) return request.operation;
  ApplyRequest(request, s);
  TakeRequestedFiles(request, cwd, files);
  return request.operation;
}

// Checks how command line text becomes an operation, settings and a file list, and how an argument
// array is put back into such text. The parse tests start each text with fresh settings and a
// scripted host, then compare the whole Settings, so a field changed by mistake shows up too.
// Where the result depends on what is on disk, the test makes it in a scratch directory.
struct ParseCase {
  std::string text;
  CommandLineOperation op;
  std::function<void(Settings&)> change;  // applied to the defaults
};

TEST(ParseCommandText, SwitchesSetTheirFields) {
  const ParseCase cases[] = {
      {"/FD2 \"in/*.uue\" \"out\"", CommandLineOperation::Decode,
       [](Settings& s) { s.FastDec = 1, s.DecMode = 1, s.DecPath = "out/"; }},
      {"/e \"a.txt\"", CommandLineOperation::Encode, [](Settings&) {}},
      {"/ES /CF-H /NCDLG /NRES /PRI-T \"x\" \"d\"", CommandLineOperation::Encode,
       [](Settings& s) {
         s.EncMode = 1, s.CodeForm = 4, s.CloseDialog = 0, s.ShowOutput = 0, s.Priority = 6;
         s.EncPath = "d/";
       }},
      {"/dm /cf-x /pri-i \"x\" \"o/\"", CommandLineOperation::Decode,
       [](Settings& s) { s.DecMode = 2, s.CodeForm = 2, s.Priority = 0, s.DecPath = "o/"; }},
      {"/ND1 /CDLG /NCDLG /SRES \"x\"", CommandLineOperation::Decode,
       [](Settings& s) { s.FastDec = 0, s.DecMode = 0; }},
      {"/D /sync \"x\"", CommandLineOperation::Decode, [](Settings& s) { s.SyncOutputs = 1; }},
      {"/E /SYNC /NSYNC \"x\"", CommandLineOperation::Encode, [](Settings&) {}},
      // Unknown letters, or none, leave the field alone.
      {"/DQ /CF-Q /PRI-Z /PRI- \"x\"", CommandLineOperation::Decode, [](Settings&) {}},
      {"/EM \"x\"", CommandLineOperation::Encode, [](Settings& s) { s.EncMode = 0; }},
      // A third quote with nothing after it gives an empty directory.
      {"/D \"x\" \"", CommandLineOperation::Decode, [](Settings&) {}},
      // The decode switch wins over "/E".
      {"/E /D \"x\"", CommandLineOperation::Decode, [](Settings&) {}},
  };
  for (const ParseCase& c : cases) {
    Settings s;
    s.EncMode = 1;  // so that "unchanged" and "set to 0" differ
    s.DecMode = 2;
    s.FastDec = 1;
    s.DecPath = "/old/";
    s.EncPath = "/old/";
    Settings expected = s;
    if (c.op == CommandLineOperation::Decode) expected.DecPath = "";
    if (c.op == CommandLineOperation::Encode) expected.EncPath = "";
    c.change(expected);
    FileList files;
    EXPECT_EQ(Parse(c.text, s, files, "/cwd/"), c.op) << c.text;
    EXPECT_EQ(s, expected) << c.text;
  }
}

// No operation, or no file specification: the request names nothing to run
// (the document then says "Error in command line arguments!").
TEST(ParseCommandText, ErrorsNameNoOperation) {
  for (const char* text : {"file.txt", "/CF-U \"x\"", "/D \"\"", "/PRI-T /NRES \"x\" \"d\"", ""})
    EXPECT_EQ(ParseCommandText(text).operation, CommandLineOperation::None) << text;
}

TEST(ParseCommandText, ListsEveryMatchingFileButNoDirectory) {
  ScratchDir dir;
  for (const char* name : {"a.uue", "b.uue", "c.txt", "sub.uue/x"}) dir.Write(name, "");
  Settings s;
  FileList files;
  Parse("/D \"" + dir.Path() + "*.uue\"", s, files, "/cwd/");
  EXPECT_THAT(files, UnorderedElementsAre(dir / "a.uue", dir / "b.uue"));

  // Without a "/" the name is looked for in the current directory.
  files.clear();
  Parse("/e \"c.txt\"", s, files, dir.Path());
  EXPECT_THAT(files, ElementsAre(dir / "c.txt"));
  files.clear();
  EXPECT_EQ(Parse("/e \"none?\"", s, files, dir.Path()), CommandLineOperation::Encode);
  EXPECT_THAT(files, IsEmpty());
}

// A maildir named on the desktop command line is read as a mailbox.
TEST(ParseCommandText, AMaildirGivesItsMessages) {
  ScratchDir dir;
  dir.Write("Maildir/cur/2.host:2,S", "");
  dir.Write("Maildir/new/1.host", "");
  dir.Write("Maildir/tmp/3.host", "");
  Settings s;
  FileList files;
  Parse("/D \"" + dir.Path() + "Maildir\" \"out/\"", s, files, "/cwd/");
  EXPECT_THAT(files, ElementsAre(dir / "Maildir/new/1.host", dir / "Maildir/cur/2.host:2,S"));
}

// The desktop program's arguments: the first name is the file pattern,
// the rest further files; the last of several names the output directory
// when it is one or ends with "/"; a single argument with a double quote is
// the text form.
TEST(RequestFromArguments, NamesSpecificationFilesAndDirectory) {
  ScratchDir dir;
  std::string out = dir.Path() + "out";
  std::filesystem::create_directory(out);
  using Op = CommandLineOperation;
  struct Case {
    std::vector<std::string> args;
    Op op;
    std::string spec;
    std::vector<std::string> files;
    std::string outDir;
  } cases[] = {
      {{"/D", "in/*.eml", out}, Op::Decode, "in/*.eml", {}, out + "/"},
      {{"/fd2", "/CF-h", "/Pri-T", "/NCDLG", "a b.eml"}, Op::Decode, "a b.eml", {}, ""},
      {{"/D \"x\" \"y\""}, Op::Decode, "x", {}, "y/"},
      {{"/D", "a", "b", "new/"}, Op::Decode, "a", {"b"}, "new/"},
      {{"/D", "a", "b"}, Op::Decode, "a", {"b"}, ""},
      {{"/D", "a"}, Op::Decode, "a", {}, ""},
      // Not exactly a switch: a name.
      {{"/Dx", "/tmp/f", "/D"}, Op::Decode, "/Dx", {"/tmp/f"}, ""},
      {{"--", "/D", "/E"}, Op::None, "", {}, ""},
      // A name or directory with a double quote is carried as it is.
      {{"/E", "it\"s", "b"}, Op::Encode, "it\"s", {"b"}, ""},
      {{"/E", "a", "it\"s/"}, Op::Encode, "a", {}, "it\"s/"},
      // Long options mean what their switches mean.
      {{"--decode", "--fast", "--detect=contents", "a", "o/"}, Op::Decode, "a", {}, "o/"},
      {{"--encode=single", "--output-dir", "d", "a", "b/"}, Op::Encode, "a", {"b/"}, "d/"},
      {{"--bogus", "a"}, Op::None, "", {}, ""},
      {{"/D"}, Op::None, "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandRequest r = RequestFromArguments(c.args);
    EXPECT_EQ(r.operation, c.op);
    if (c.op == Op::None) continue;
    EXPECT_EQ(r.fileSpec, c.spec);
    EXPECT_EQ(r.files, c.files);
    EXPECT_EQ(r.outputDirectory, c.outDir);
  }
  // The switches' settings, whichever way they were spelt.
  const CommandRequest slash = RequestFromArguments({"/FD2", "/ES", "/CF-H", "/PRI-I", "a"});
  const CommandRequest words =
      RequestFromArguments({"--decode", "--fast", "--detect=contents", "--encode=single",
                            "--format=binhex", "--priority=idle", "a"});
  EXPECT_EQ(slash.switches, words.switches);
  EXPECT_EQ(slash.switches.fastDecode, 1);
  EXPECT_EQ(slash.switches.decodeMode, 1);
  EXPECT_EQ(slash.switches.codeForm, 4);
  EXPECT_EQ(slash.switches.priority, 0);
}

TEST(IsSwitch, RecognisesExactSwitchesOnly) {
  for (const char* sw : {"/D",     "/d1",    "/D2",    "/DM",    "/FD",    "/FD2",   "/nd",
                         "/E",     "/es",    "/EM",    "/CF-M",  "/cf-u",  "/CF-X",  "/CF-B",
                         "/CF-H",  "/CDLG",  "/ncdlg", "/SRES",  "/NRES",  "/PRI-I", "/pri-l",
                         "/PRI-B", "/PRI-N", "/PRI-A", "/PRI-H", "/PRI-T", "/SYNC",  "/nsync"})
    EXPECT_TRUE(IsSwitch(sw)) << sw;
  for (const char* name : {"/D3", "/DD", "/ESS", "/CF-Q", "/PRI-Z", "/tmp", "D", "/", "/E/D"})
    EXPECT_FALSE(IsSwitch(name)) << name;
}

}  // namespace
}  // namespace korv::test
