// SPDX-License-Identifier: MIT
// TNEF (winmail.dat) through the whole decode operation, on containers the
// fixture generator writes by the published layout and mails Python's email
// package makes of them: the files inside, under their names and with their
// times, the container kept or dropped, and a damaged one saving what was
// whole. The same containers unpacked by the tnef and ytnef programs give
// the same names and bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "decode/decode_operation.h"
#include "decode/mime_charset.h"
#include "operation_fixture.h"
#include "util/utf8.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int64_t kAttachmentTime = 1714979289;  // 2024-05-06 07:08:09 UTC

// The fixtures, made once for the whole file.
const std::string& Fixtures() {
  static ScratchDir dir;
  static const bool made = RunIn(dir.Path(), "python3 '" KORV_TEST_DATA "/tnef/make_tnef.py' .");
  static const std::string path = made ? dir.Path() : std::string();
  return path;
}

std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct Row {
  const char* input;   // in/NAME
  const char* expect;  // expect/CASE: the attachments it unpacks to
  bool body = false;   // --tnef-body
  bool drop = false;   // --no-containers
  bool failed = false;
  // Written besides the attachments (the container, NAME.partial, ...).
  std::vector<std::string> more;
  const char* said = "";  // in a message; "" for no message at all
};

TEST(Tnef, UnpacksEveryAttachmentAndKeepsOrDropsTheContainer) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
  const std::string& fixtures = Fixtures();
  ASSERT_FALSE(fixtures.empty());
  const Row rows[] = {
      {"one.eml", "one", false, false, false, {"winmail.dat"}},
      {"several.eml", "several", false, false, false, {"winmail.dat"}},
      // Uuencoded in a plain message, found by its name.
      {"uu.txt", "several", false, false, false, {"winmail.dat"}},
      // An octet-stream part named winmail.dat.
      {"named.eml", "one", false, false, false, {"winmail.dat"}},
      {"none.eml", "none", false, false, false, {"winmail.dat"}},
      {"none.eml", "none", false, true, false, {}},
      {"several.eml", "several", false, true, false, {}},
      {"names.eml", "names", false, false, false, {"winmail.dat"}},
      // A name's path is dropped; a name that is only a path gives way to the title.
      {"hostile.eml", "hostile", false, false, false, {"winmail.dat"}},
      // The message inside is kept as NAME.eml; its attachment is saved too.
      {"embedded.eml", "embedded", false, false, false, {"winmail.dat", "Meeting notes.eml"}},
      // A mail attached as a file is saved as NAME.eml, and its attachment
      // decoded from it.
      {"attached.eml", "attached", false, false, false, {"winmail.dat", "inner.bin"}},
      {"body.eml", "body", false, false, false, {"winmail.dat"}},
      {"body.eml", "body", true, false, false, {"winmail.dat", "winmail.html"}},
      {"rtf.eml", "rtf", true, true, false, {"winmail.rtf"}},
      // Given as inputs of their own: unpacked beside them.
      {"several.dat", "several", false, false, false, {}},
      {"embedded.dat", "embedded", false, false, false, {"Meeting notes.eml"}},
      // Damaged: what was whole is saved, the rest kept as NAME.partial, the
      // container kept even when asked to drop it.
      {"badsum.eml",
       "badsum",
       false,
       true,
       true,
       {"winmail.dat", "image.bin.partial"},
       "A TNEF checksum does not fit its data."},
      {"cut.eml",
       "cut",
       false,
       true,
       true,
       {"winmail.dat", "REPORT.PDF.partial"},
       "A TNEF attribute is longer than the data."},
      {"beyond.eml",
       "beyond",
       false,
       false,
       true,
       {"winmail.dat", "IMAGE.BIN.partial"},
       "A TNEF attribute is longer than the data."},
      {"cut.dat", "cut", false, false, true, {"REPORT.PDF.partial"}, "The TNEF file is damaged"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.input) + (row.body ? " body" : "") + (row.drop ? " drop" : ""));
    OperationRig rig;
    rig.options.TnefBody = row.body;
    rig.options.KeepContainers = !row.drop;
    const std::string out = rig.dir / "out";
    fs::create_directories(out);
    fs::copy_file(fixtures + "in/" + row.input, out + "/" + row.input);
    rig.files.push_back(out + "/" + row.input);
    EXPECT_EQ(rig.Run(), row.failed);
    const std::string expect = fixtures + "expect/" + row.expect;
    std::set<std::string> names{row.input};
    for (const std::string& name : FilesIn(expect)) {
      names.insert(name);
      EXPECT_TRUE(HasBytes(out + "/" + name, *TryReadFile(expect + "/" + name))) << name;
      struct stat st {};
      ASSERT_EQ(::stat((out + "/" + name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mtime, kAttachmentTime) << name;
    }
    names.insert(row.more.begin(), row.more.end());
    EXPECT_EQ(FilesIn(out), names);
    if (row.body) {
      for (const std::string& name : FilesIn(fixtures + "body/" + row.expect))
        EXPECT_TRUE(
            HasBytes(out + "/" + name, *TryReadFile(fixtures + "body/" + row.expect + "/" + name)));
    }
    const std::vector<std::string> said = rig.host.MessageTexts();
    if (*row.said) {
      EXPECT_THAT(::testing::PrintToString(said), HasSubstr(row.said));
    } else {
      EXPECT_EQ(said, std::vector<std::string>{});
    }
  }
}

// The message embedded in a container is an Internet message that gives
// back its attachment when decoded like any other mail.
TEST(Tnef, EmbeddedMessageDecodesLikeAnyMail) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
  const std::string& fixtures = Fixtures();
  ASSERT_FALSE(fixtures.empty());
  OperationRig first;
  fs::copy_file(fixtures + "in/embedded.dat", first.dir / "embedded.dat");
  first.files.push_back(first.dir / "embedded.dat");
  ASSERT_FALSE(first.Run());
  const std::optional<std::string> eml = TryReadFile(first.dir / "Meeting notes.eml");
  ASSERT_TRUE(eml);
  EXPECT_THAT(*eml, HasSubstr("Subject: Meeting notes\r\n"));
  OperationRig again;
  again.AddInput("notes.eml", *eml);
  ASSERT_FALSE(again.Run());
  EXPECT_TRUE(
      HasBytes(again.dir / "agenda.txt", *TryReadFile(fixtures + "expect/embedded/agenda.txt")));
}

// The tnef and ytnef programs unpack the undamaged containers to the same
// names and bytes. Where they write a name differently, it is read their
// way: tnef leaves an 8-bit name in its Windows code page, ytnef writes "_"
// for a space and takes no UTF-16 long name (the "names" case).
TEST(Tnef, SameFilesAsTheTnefAndYtnefPrograms) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
  const std::string& fixtures = Fixtures();
  ASSERT_FALSE(fixtures.empty());
  struct Tool {
    const char* name;
    const char* command;  // unpacks in.dat into the directory out
    std::vector<const char*> cases;
    bool underscores;
  };
  const Tool tools[] = {
      {"tnef", "tnef --overwrite -C out -f in.dat", {"one", "several", "names", "none"}, false},
      {"ytnef", "ytnef -f out in.dat", {"one", "several", "none"}, true}};
  bool ran = false;
  for (const Tool& tool : tools) {
    if (!HaveTool(tool.name)) continue;
    ran = true;
    for (const char* which : tool.cases) {
      SCOPED_TRACE(std::string(tool.name) + " " + which);
      ScratchDir dir;
      fs::create_directories(dir / "out");
      fs::copy_file(fixtures + "in/" + which + ".dat", dir / "in.dat");
      ASSERT_TRUE(RunIn(dir.Path(), tool.command));
      std::map<std::string, std::string> theirs;  // our name -> their file
      for (const std::string& name : FilesIn(dir / "out")) {
        std::string utf8;
        if (IsUtf8(name)) {
          utf8 = name;
        } else {
          AppendAsUtf8("windows-1252", name, utf8);
        }
        theirs[utf8] = dir / ("out/" + name);
      }
      OperationRig rig;
      fs::copy_file(fixtures + "in/" + which + ".dat", rig.dir / "in.dat");
      rig.files.push_back(rig.dir / "in.dat");
      EXPECT_FALSE(rig.Run());
      std::map<std::string, std::string> ours;
      for (std::string name : FilesIn(rig.dir.Path())) {
        if (name == "in.dat") continue;
        const std::string path = rig.dir / name;
        if (tool.underscores) std::replace(name.begin(), name.end(), ' ', '_');
        ours[name] = path;
      }
      ASSERT_EQ(ours.size(), theirs.size());
      for (const auto& [name, path] : ours) {
        ASSERT_TRUE(theirs.count(name)) << name;
        EXPECT_TRUE(HasBytes(path, *TryReadFile(theirs[name]))) << name;
      }
    }
  }
  if (!ran) GTEST_SKIP() << "neither tnef nor ytnef is installed";
}

}  // namespace
}  // namespace korv::test
