// SPDX-License-Identifier: MIT
// What goes to stdout must get there: the usage, the version and the list of
// written files sent to a full device end the run with a message and status 1,
// and a stdout closed before the start is no error when nothing is printed.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "run_korv.h"

namespace korv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

class StdoutClose : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not there";
  }
  // Runs with stdout on /dev/full; the exit status, stderr in `err`.
  int RunToFull(const std::vector<std::string>& args, std::string& err) {
    const std::string errPath = dir / "err";
    const std::string config = dir / "config";
    const pid_t pid = Spawn(args, errPath, [&config] {
      const int full = ::open("/dev/full", O_WRONLY);
      ::dup2(full, 1);
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    });
    const int status = Wait(pid);
    err = ReadFile(errPath);
    return status;
  }
  ScratchDir dir;
};

TEST_F(StdoutClose, AFullDeviceIsAWriteError) {
  const std::string data = dir.Write("a.bin", "payload bytes\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--help"},
      {"--version"},
      // The list of written files.
      {"--encode", "--format=uu", data, std::string(dir / "enc") + "/"},
  };
  std::string err;
  ASSERT_EQ(RunToFull({"--help"}, err), 1);
  EXPECT_EQ(err, "korv32: write error: No space left on device\n");
  for (const auto& args : cases) {
    std::string err;
    EXPECT_EQ(RunToFull(args, err), 1) << args[0];
    // Once.
    EXPECT_THAT(err, HasSubstr("korv32: ")) << args[0];
    EXPECT_THAT(
        err, MatchesRegex("(.*\n)?korv32: [^\n]*(write error|could not be written)[^\n]*\n(.*)?"))
        << args[0] << ": " << err;
    EXPECT_EQ(err.find("written"), err.rfind("written")) << err;
    EXPECT_THAT(err, Not(HasSubstr("Success"))) << err;
  }
}

TEST_F(StdoutClose, AClosedStdoutWithNothingPrintedIsNoError) {
  const std::string data = dir.Write("a.bin", "payload bytes\n");
  const std::string errPath = dir / "err";
  const pid_t pid = Spawn({"/NRES", "--encode", data, std::string(dir / "enc") + "/"}, errPath,
                          [] { ::close(1); });
  EXPECT_EQ(Wait(pid), 0) << ReadFile(errPath);
}

}  // namespace
}  // namespace korv::test
