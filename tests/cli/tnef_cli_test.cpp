// SPDX-License-Identifier: MIT
// winmail.dat through the built program: --list names the files inside a
// container, and the options that save its body and drop it once unpacked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "run_korv.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

TEST(TnefCli, ListNamesTheFilesInsideAndTheOptionsReachTheRun) {
  if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
  ScratchDir dir;
  // KORV_TEST_DATA must be a string literal, since it is joined to its neighbours at compile time.
  // The script runs inside the scratch directory and writes its fixtures there.
  ASSERT_TRUE(Sh(dir.Path(), "python3 " KORV_TEST_DATA "/tnef/make_tnef.py ."));
  const RunResult list =
      RunKorv({"--list", dir / "in/several.eml", dir / "in/uu.txt", dir / "in/embedded.dat"});
  EXPECT_EQ(list.status, 0) << list.err;
  // The mail and the UU text carry the same three files, so this block is expected twice.
  const std::string several =
      "tnef\tnotes.txt\t1/1\tcomplete\ntnef\timage.bin\t1/1\tcomplete\n"
      "tnef\tREPORT.PDF\t1/1\tcomplete\n";
  // A wrapped container gets its own line before its contents; embedded.dat is given bare, so only
  // its contents are listed.
  EXPECT_EQ(list.out,
            "MIME\twinmail.dat\t1/1\tcomplete\n" + several + "UU\twinmail.dat\t1/1\tcomplete\n" +
                several +
                "tnef\tMeeting notes.eml\t1/1\tcomplete\ntnef\tnotes.txt\t1/1\tcomplete\n");

  const std::string out = dir / "out";
  fs::create_directories(out);
  const RunResult run =
      RunKorv({"--decode", "--tnef-body", "--no-containers", dir / "in/body.eml", out + "/"});
  EXPECT_EQ(run.status, 0) << run.err;
  // No winmail.dat remains: the container was unpacked and dropped, leaving the attachment and the
  // body.
  EXPECT_EQ(Names(out), (std::set<std::string>{"notes.txt", "winmail.html"}));
  EXPECT_EQ(ReadFile(out + "/winmail.html"), ReadFile(dir / "body/body/winmail.html"));
  // Standard output names only what is left, in the order shown.
  EXPECT_EQ(run.out, out + "/notes.txt\n" + out + "/winmail.html\n");
}

}  // namespace
}  // namespace korv::test
