// SPDX-License-Identifier: MIT
#include "app/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "app/ini_file.h"
#include "doc_fixture.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

using ::testing::HasSubstr;

// Puts body under the program's section line, so that a case lists only keys. Settings and
// placement start out fresh on each call: whatever a body leaves out, or LoadSettings turns down,
// compares equal to the defaults.
Settings LoadFrom(const std::string& body, WindowPlacement* placement = nullptr) {
  ScratchDir dir;
  IniFile ini;
  EXPECT_EQ(ini.Load(dir.Write("korv32.ini", "[Korvane32 v4.0 beta-3]\n" + body)), IniLoad::Loaded);
  Settings s;
  WindowPlacement p;
  LoadSettings(ini, s, p);
  if (placement) *placement = p;
  return s;
}

TEST(IniFile, LookupsIgnoreCaseAndTrimValues) {
  IniFile ini;
  // The section line differs in case from the lookups below, CRLF and LF ends are mixed, and
  // CodeForm stands in two sections, so a search that ignored sections could return 3 where 2 is
  // due.
  ini.Parse(
      "; comment\n[Other]\nCodeForm=3\n[korvane32 V4.0 BETA-3]\r\n  codeform = 2 \r\n"
      "DecPath=\"/q/\"\nN=12abc\nE=\n");
  EXPECT_EQ(ini.GetInt("Korvane32 v4.0 beta-3", "CodeForm", 9), 2);
  EXPECT_EQ(ini.GetString("Korvane32 v4.0 beta-3", "DECPATH", ""), "/q/");
  // The leading digits count and the rest is dropped: 12abc gives 12, not the fallback 9.
  EXPECT_EQ(ini.GetInt("Korvane32 v4.0 beta-3", "N", 9), 12);
  EXPECT_EQ(ini.GetInt("Korvane32 v4.0 beta-3", "E", 9), 0);  // present without digits
  EXPECT_EQ(ini.GetInt("Korvane32 v4.0 beta-3", "Missing", 9), 9);
  EXPECT_EQ(ini.GetInt("Other", "CodeForm", 9), 3);
}

TEST(IniFile, ValuesReadBackWhole) {
  // Parse trims blanks and takes off enclosing quotes, so " lead" or "\"quoted\"" written as they
  // are would come back shorter. Text must write them in a form that survives both.
  for (const char* value : {"plain", " lead", "trail ", "\"quoted\"", "\"half", "a \"b\" c", ""}) {
    IniFile ini;
    ini.Set("S", "K", value);
    IniFile back;
    back.Parse(ini.Text());
    // The fallback "?" tells a key that got lost from one stored with an empty value.
    EXPECT_EQ(back.GetString("S", "K", "?"), value) << ini.Text();
  }
}

TEST(Settings, ReadRulesOfTheFile) {
  // change turns default settings into the expected ones; an empty change means the body has no
  // effect. CodeForm=7 and Priority=-1 are out of range and leave the defaults, while DecDefault
  // takes 5 or -3 as it is. The mode bytes keep the low eight bits: 258 - 256 = 2, and -1 becomes
  // 255. A path gains a closing slash only if it lacks one.
  struct Case {
    const char* body;
    std::function<void(Settings&)> change;
  } cases[] = {
      {"CodeForm=7\nPriority=-1\n", [](Settings&) {}},
      {"CodeForm=4\nPriority=6\n", [](Settings& s) { s.CodeForm = 4, s.Priority = 6; }},
      {"DecDefault=5\nEncDefault=-3\n", [](Settings& s) { s.DecDefault = 5, s.EncDefault = -3; }},
      {"DecMode=258\nJoinMode=-1\n", [](Settings& s) { s.DecMode = 2, s.JoinMode = 255; }},
      {"ConfirmJoin=7\nFastDec=-2\nEncMode=9\nFullpath=0\nIdleState=3\nCloseDialog=0\nEmptyClip="
       "0\n",
       [](Settings& s) {
         // For these flags any nonzero number, 7 or -2 alike, is stored as 1, and 0 stays 0.
         s.ConfirmJoin = 1, s.FastDec = 1, s.EncMode = 1, s.Fullpath = 0, s.IdleState = 1;
         s.CloseDialog = 0, s.EmptyClip = 0;
       }},
      {"SyncOutputs=3\n", [](Settings& s) { s.SyncOutputs = 1; }},
      {"DecPath=/d\nEncPath=/e/\n", [](Settings& s) { s.DecPath = "/d/", s.EncPath = "/e/"; }},
      // Never stored: the file can't switch them off.
      {"ShowOutput=0\nValidateCRLF=0\n", [](Settings&) {}},
  };
  for (const Case& c : cases) {
    Settings expected;
    c.change(expected);
    // Whole settings are compared, so a key that also changed some other field would fail here.
    EXPECT_EQ(LoadFrom(c.body), expected) << c.body;
  }
}

TEST(Settings, WindowRectangleNeedsRightAndBottom) {
  WindowPlacement p;
  // Left and top may be negative, and a right edge of 0 still counts as given.
  LoadFrom("posleft=-5\npostop=-6\nposright=0\nposbottom=400\n", &p);
  EXPECT_EQ(p, (WindowRect{-5, -6, 0, 400}));
  // One negative right edge discards the whole rectangle, the usable left, top and bottom
  // included.
  LoadFrom("posleft=1\npostop=2\nposright=-1\nposbottom=400\n", &p);
  EXPECT_EQ(p, WindowRect{});
}

TEST(Settings, MissingFileKeepsTheDefaults) {
  DocFixture f;
  EXPECT_EQ(f.doc.GetSettings(), Settings{});
  EXPECT_EQ(f.doc.Placement(), WindowRect{});
}

TEST(Settings, SaveRewritesOurKeysAndKeepsEveryOtherLine) {
  ScratchDir dir;
  std::string path = dir.Write("korv32.ini",
                               "; kept comment\r\n[Elsewhere]\r\nCodeForm=4\r\n\r\n"
                               "[Korvane32 v4.0 beta-3]\r\nDECDEFAULT=5\r\nFuture=yes\r\n"
                               "CodeForm=2\r\n\r\n[Tail]\r\nx=1\r\n");
  ::chmod(path.c_str(), 0640);
  Log log;
  ScriptedDocumentHost host(log);
  RecordingPriority priority(log);
  CKorvDoc doc(host, priority, path);
  EXPECT_EQ(doc.GetSettings().DecDefault, 5);
  // The value from our own section, not the 4 that [Elsewhere] holds further up.
  EXPECT_EQ(doc.GetSettings().CodeForm, 2);
  doc.SetDecPath("/dec");
  ASSERT_TRUE(doc.SaveSettings({10, 20, 630, 470}));

  std::string text = ReadFile(path);
  // Keys already there are rewritten on their own lines, DECDEFAULT taking our spelling, with the
  // unknown Future left between them. Keys not yet there follow the section's last line, ahead of
  // the blank line before [Tail], and take the file's CRLF ends.
  EXPECT_THAT(text, HasSubstr("; kept comment\r\n[Elsewhere]\r\nCodeForm=4\r\n\r\n"
                              "[Korvane32 v4.0 beta-3]\r\nDecDefault=5\r\nFuture=yes\r\n"
                              "CodeForm=2\r\nposleft=10\r\npostop=20\r\nposright=630\r\n"
                              "posbottom=470\r\nDecMode=0\r\nJoinMode=0\r\n"));
  EXPECT_THAT(text, HasSubstr("DecPath=/dec/\r\nEncPath=\r\n"));
  EXPECT_THAT(text, HasSubstr("EmptyClip=1\r\nSyncOutputs=0\r\nKeepContainers=1\r\nTnefBody=0\r\n"
                              "\r\n[Tail]\r\nx=1\r\n"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("ShowOutput")));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // A file newly made in place of the old one would get its mode from the umask, so the save has
  // to carry 0640 over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind

  // Read back: the same settings, and one toggle turns 5 into 0.
  CKorvDoc again(host, priority, path);
  EXPECT_EQ(again.GetSettings(), doc.GetSettings());
  EXPECT_EQ(again.Placement(), (WindowRect{10, 20, 630, 470}));
  again.ToggleDecDefault();
  EXPECT_EQ(again.GetSettings().DecDefault, 0);
}

TEST(Settings, SaveCreatesTheFileAndItsDirectory) {
  ScratchDir dir;
  std::string path = dir.Path() + "config/korvane32/korv32.ini";
  DocFixture f;
  CKorvDoc doc(f.host, f.priority, path);
  ASSERT_TRUE(doc.SaveSettings({}));
  // 33 characters are the section line with its LF (24) and "posleft=-" (9). A new file gets plain
  // LF ends and no blank line at its top.
  EXPECT_EQ(ReadFile(path).substr(0, 33), "[Korvane32 v4.0 beta-3]\nposleft=-");
}

TEST(Settings, SaveWritesThroughALinkAndReportsFailure) {
  ScratchDir dir;
  std::string target = dir.Write("real.ini", "[x]\n");
  std::filesystem::create_symlink(target, dir / "korv32.ini");
  DocFixture f;
  CKorvDoc doc(f.host, f.priority, dir / "korv32.ini");
  ASSERT_TRUE(doc.SaveSettings({}));
  // Renaming a new file onto the link's own path would replace the link and leave real.ini as it
  // was.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "korv32.ini"));
  EXPECT_THAT(ReadFile(target), HasSubstr("[x]\n\n[Korvane32 v4.0 beta-3]\n"));

  dir.Write("file", "");
  // "file" is a regular file, so no directory of that name can be made for the settings.
  CKorvDoc blocked(f.host, f.priority, dir / "file/korv32.ini");
  EXPECT_FALSE(blocked.SaveSettings({}));
  // Both documents report to the same host: a single message shows that the loads and the
  // successful save said nothing.
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text,
            "Unable to save the settings to:\n" + (dir / "file/korv32.ini"));
  EXPECT_EQ(f.host.messages[0].caption, "File Error:");
}

TEST(Settings, NeverReplacesAnythingButARegularFile) {
  // A FIFO stands in for a device node: neither is read at start-up (one
  // warning, the defaults) nor replaced by "Save Settings".
  ScratchDir dir;
  std::string fifo = dir / "fifo";
  // Opening a FIFO for reading blocks until a writer comes, so a load that tried it would hang
  // here instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, dir / "korv32.ini");
  DocFixture f;
  CKorvDoc doc(f.host, f.priority, dir / "korv32.ini");
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text,
            "The settings file is not a regular file of at most 1 MB; it is ignored and the "
            "defaults are used:\n" +
                (dir / "korv32.ini"));
  EXPECT_EQ(doc.GetSettings(), Settings{});
  EXPECT_FALSE(doc.SaveSettings({}));
  ASSERT_EQ(f.host.messages.size(), 2u);
  EXPECT_EQ(f.host.messages[1].text, "Unable to save the settings to:\n" + (dir / "korv32.ini"));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "korv32.ini"));

  // A file too big to be ours is not read, and not replaced either.
  std::string big = dir.Write("big.ini", std::string(kMaxIniBytes + 1, ';'));
  CKorvDoc large(f.host, f.priority, big);
  // This one is a regular file, one byte over the limit, so its size alone must stop the save.
  EXPECT_FALSE(large.SaveSettings({}));
  EXPECT_EQ(std::filesystem::file_size(big), kMaxIniBytes + 1);
}

TEST(IniLocation, BesideTheProgramElseTheConfigDirectory) {
  ScratchDir dir;
  // A writable program directory alone is no portable install.
  EXPECT_EQ(LocateIniFile(dir.Path(), nullptr, "/home/u"), "/home/u/.config/korvane32/korv32.ini");
  dir.Write("korv32.ini", "");
  // An empty file is enough: that it exists decides, not what it holds.
  EXPECT_EQ(LocateIniFile(dir.Path(), nullptr, "/home/u"), dir / "korv32.ini");
  std::string gone = dir / "gone/";
  // The second argument counts only as an absolute path; empty or relative, it gives way to
  // .config below the home directory, whose closing slash is not doubled.
  EXPECT_EQ(LocateIniFile(gone, "/xdg", "/home/u"), "/xdg/korvane32/korv32.ini");
  EXPECT_EQ(LocateIniFile(gone, "", "/home/u"), "/home/u/.config/korvane32/korv32.ini");
  EXPECT_EQ(LocateIniFile(gone, "relative", "/home/u/"), "/home/u/.config/korvane32/korv32.ini");
}

}  // namespace
}  // namespace korv::test
