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

struct ParseCase {
  std::string text;
  CommandLineOperation op;
  std::function<void(Settings&)> change;  // applied to the defaults
};

TEST(ParseCommandLine, SwitchesSetTheirFields) {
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
    ScriptedHost host;
    EXPECT_EQ(ParseCommandLine(c.text, s, files, host, "/cwd/"), c.op) << c.text;
    EXPECT_EQ(s, expected) << c.text;
    EXPECT_THAT(host.messages, IsEmpty()) << c.text;
  }
}

TEST(ParseCommandLine, ErrorsChangeNoSetting) {
  for (const char* text : {"file.txt", "/CF-U \"x\"", "/D \"\"", "/PRI-T /NRES \"x\" \"d\"", ""}) {
    Settings s;
    FileList files;
    ScriptedHost host;
    EXPECT_EQ(ParseCommandLine(text, s, files, host, "/cwd/"), CommandLineOperation::None) << text;
    EXPECT_EQ(s, Settings{}) << text;
    EXPECT_THAT(files, IsEmpty());
    ASSERT_EQ(host.messages.size(), 1u) << text;
    EXPECT_EQ(host.messages[0].text, "Error in command line arguments!");
    EXPECT_EQ(host.messages[0].caption, "Korvane32");
    EXPECT_EQ(host.messages[0].icon, Icon::Error);
    EXPECT_EQ(host.messages[0].buttons, Buttons::Ok);
  }
}

TEST(ParseCommandLine, ListsEveryMatchingFileButNoDirectory) {
  ScratchDir dir;
  for (const char* name : {"a.uue", "b.uue", "c.txt", "sub.uue/x"}) dir.Write(name, "");
  Settings s;
  FileList files;
  ScriptedHost host;
  ParseCommandLine("/D \"" + dir.Path() + "*.uue\"", s, files, host, "/cwd/");
  EXPECT_THAT(files, UnorderedElementsAre(dir / "a.uue", dir / "b.uue"));

  // Without a "/" the name is looked for in the current directory.
  files.clear();
  ParseCommandLine("/e \"c.txt\"", s, files, host, dir.Path());
  EXPECT_THAT(files, ElementsAre(dir / "c.txt"));
  files.clear();
  EXPECT_EQ(ParseCommandLine("/e \"none?\"", s, files, host, dir.Path()),
            CommandLineOperation::Encode);
  EXPECT_THAT(files, IsEmpty());
}

// A maildir named on the desktop command line is read as a mailbox.
TEST(ParseCommandLine, AMaildirGivesItsMessages) {
  ScratchDir dir;
  dir.Write("Maildir/cur/2.host:2,S", "");
  dir.Write("Maildir/new/1.host", "");
  dir.Write("Maildir/tmp/3.host", "");
  Settings s;
  FileList files;
  ScriptedHost host;
  ParseCommandLine("/D \"" + dir.Path() + "Maildir\" \"out/\"", s, files, host, "/cwd/");
  EXPECT_THAT(files, ElementsAre(dir / "Maildir/new/1.host", dir / "Maildir/cur/2.host:2,S"));
}

TEST(RebuildCommandLine, ArgumentsBecomeTheRawText) {
  ScratchDir dir;
  std::string out = dir.Path() + "out";
  std::filesystem::create_directory(out);
  struct Case {
    std::vector<std::string> args;
    std::string raw;
    std::vector<std::string> more;
  } cases[] = {
      {{"/D", "in/*.eml", out}, "/D \"in/*.eml\" \"" + out + "\"", {}},
      {{"/fd2", "/CF-h", "/Pri-T", "/NCDLG", "a b.eml"},
       "/fd2 /CF-h /Pri-T /NCDLG \"a b.eml\"",
       {}},
      {{"/D \"x\" \"y\""}, "/D \"x\" \"y\"", {}},
      {{"/D", "a", "b", "new/"}, "/D \"a\" \"new/\"", {"b"}},
      {{"/D", "a", "b"}, "/D \"a\"", {"b"}},
      {{"/D", "a"}, "/D \"a\"", {}},
      // Not exactly a switch: a name.
      {{"/Dx", "/tmp/f", "/D"}, "/D \"/Dx\"", {"/tmp/f"}},
      {{"--", "/D", "/E"}, "\"/D\"", {"/E"}},
      {{"/E", "it\"s", "b"}, "/E \"./\"", {"it\"s", "b"}},
      {{"/E", "it\"s", "out/"}, "/E \"./\" \"out/\"", {"it\"s"}},
  };
  for (const Case& c : cases) {
    CommandLineText t = RebuildCommandLine(c.args);
    EXPECT_EQ(t.raw, c.raw);
    EXPECT_EQ(t.moreFiles, c.more) << c.raw;
  }
}

TEST(RebuildCommandLine, RecognisesExactSwitchesOnly) {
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
