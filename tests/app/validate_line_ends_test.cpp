// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "support/scratch_dir.h"
#include "support/scripted_host.h"

namespace korv::test {
namespace {

using ::testing::ElementsAre;

// Converts for real, with a scripted filename prompt.
bool ConvertNow(ConvertTextModel& model) {
  ScriptedHost ui;
  return model.ConvertFile({ui, ui, nullptr}) == ConvertResult::Ok;
}

TEST(ValidateLineEnds, ExitOnTheSecondOfThreeEndsTheDecode) {
  ScratchDir dir;
  std::string a = dir.Write("a.txt", "x\ry\r"), b = dir.Write("b.txt", "x\r"),
              c = dir.Write("c.txt", "x\r");
  DocFixture f;
  f.doc.Files() = {a, b, c};
  int shown = 0;
  f.host.convert = [&](ConvertTextModel& m) { return ++shown == 1 && ConvertNow(m); };
  EXPECT_EQ(f.doc.Decode(), CommandOutcome::Failed);

  EXPECT_THAT(f.log, ElementsAre("convert " + a, "convert " + b));  // no priority call, no run
  EXPECT_THAT(f.doc.Files(), ElementsAre(a + ".out", b, c));
  EXPECT_EQ(ReadFile(a + ".out"), "x\r\ny\r\n");
}

TEST(ValidateLineEnds, OnlyMacTextIsOffered) {
  // Our reader takes LF as a line end, so Unix text decodes as it is.
  ScratchDir dir;
  std::string pc = dir.Write("pc.txt", "a\r\nb\n"), unix = dir.Write("unix.txt", "a\nb\n"),
              none = dir.Write("none.txt", "abc"), mac = dir.Write("mac.txt", "a\rb\r\n");
  DocFixture f;
  f.doc.Files() = {pc, unix, none, mac};
  f.host.convert = ConvertNow;
  f.doc.Decode();
  EXPECT_THAT(f.log, ElementsAre("convert " + mac, "decode", "clear list", "width 0", "thread 0"));
  EXPECT_THAT(f.host.filesSeenByRun.at(0), ElementsAre(pc, unix, none, mac + ".out"));
}

// A long list is checked ahead by several threads: the files offered, and
// the list the decode gets, are as for a check of one file after another.
TEST(ValidateLineEnds, LongListIsOfferedInItsOrder) {
  ScratchDir dir;
  std::vector<std::string> files, seen, offered;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    const bool mac = i == 0 || i == 1234 || i == 2999;
    if (i == 77) {
      files.push_back(dir / name);  // missing: the decode reports it
    } else {
      files.push_back(dir.Write(name, mac ? "a\rb\r" : "a\r\nb\r\n"));
    }
    if (mac) offered.push_back("convert " + files.back());
    seen.push_back(files.back() + (mac ? ".out" : ""));
  }
  DocFixture f;
  f.doc.Files() = files;
  f.host.convert = ConvertNow;
  f.doc.GetSettings().ShowOutput = 0;
  f.doc.Decode();
  offered.push_back("decode");
  EXPECT_EQ(std::vector<std::string>(f.log.begin(), f.log.begin() + 4), offered);
  EXPECT_EQ(f.host.filesSeenByRun.at(0), seen);
}

TEST(ValidateLineEnds, UnreadableFilesArePassedOverForTheDecodeToReport) {
  ScratchDir dir;
  DocFixture f;
  f.doc.Files() = {dir / "missing.txt"};
  f.doc.Decode();
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_EQ(f.host.decodes.size(), 1u);
}

TEST(ValidateLineEnds, AnInputGoneBeforeConversionKeepsItsEntry) {
  ScratchDir dir;
  std::string a = dir.Write("a.txt", "x\r");
  DocFixture f;
  f.doc.Files() = {a};
  f.host.convert = [&](ConvertTextModel& m) {
    std::filesystem::remove(a);
    return ConvertNow(m);  // "Unable to read selected file!", closes with OK
  };
  f.doc.GetSettings().ShowOutput = 0;
  f.doc.Decode();
  EXPECT_THAT(f.host.filesSeenByRun.at(0), ElementsAre(a));
  EXPECT_FALSE(std::filesystem::exists(a + ".out"));
}

}  // namespace
}  // namespace korv::test
