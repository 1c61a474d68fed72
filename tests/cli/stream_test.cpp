// SPDX-License-Identifier: MIT
// Standard input decoded as it comes through a pipe, and a single section
// decoded to standard output: nothing goes through $TMPDIR, and what can't
// be done whole on a stream is said, never handed on as if it were whole.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_korv.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct PipedRun {
  int status = -2;
  std::string out, err;
};

// Runs korv32 ARGS with `input` written into its stdin through a pipe and
// its stdout read from another, with $TMPDIR where nothing can be written:
// a run that spooled its input or output there fails. `quitAfter` > 0: the
// reader of stdout goes away after that many bytes.
PipedRun RunPiped(const ScratchDir& dir, const std::vector<std::string>& args,
                  const std::string& input, std::size_t quitAfter = 0) {
  struct IgnoreBrokenPipe {
    void (*old)(int) = ::signal(SIGPIPE, SIG_IGN);
    ~IgnoreBrokenPipe() { ::signal(SIGPIPE, old); }
  } ignore;
  int in[2], out[2];
  PipedRun r;
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return r;
  const std::string tmp = "TMPDIR=" + (dir / "no-such-directory/");
  const pid_t pid = SpawnPiped(args, in[0], out[1], dir / "err", {tmp});
  ::close(in[0]);
  ::close(out[1]);
  std::thread feed([&] {
    for (std::size_t at = 0; at < input.size();) {
      const ssize_t n = ::write(in[1], input.data() + at, input.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
  });
  char block[65536];
  for (ssize_t n; (quitAfter == 0 || r.out.size() < quitAfter) &&
                  (n = ::read(out[0], block, sizeof block)) > 0;)
    r.out.append(block, static_cast<std::size_t>(n));
  ::close(out[0]);
  r.status = Wait(pid);
  feed.join();
  r.err = ReadFile(dir / "err");
  return r;
}

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!HaveTool("uuencode")) GTEST_SKIP() << "uuencode (sharutils) is needed for the fixtures";
    fs::create_directories(out);
  }
  // `data` as sharutils writes it under `name`; `base64`: uuencode -m.
  std::string Encoded(const std::string& name, const std::string& data, bool base64 = false) {
    const std::string file = dir.Write("src/" + name, data);
    const std::string text = dir / ("src/" + name + ".txt");
    if (!Sh(dir / "src", std::string("uuencode ") + (base64 ? "-m " : "") + Quoted(file) + " " +
                             Quoted(name) + " > " + Quoted(text)))
      return {};
    return ReadFile(text);
  }
  ScratchDir dir;
  std::string out = dir / "out";
};

TEST_F(Streams, OneSectionGoesToStandardOutputByteForByte) {
  const std::string data = RandomBytes(300000, 1);
  const std::string uu = "Some text before it.\n\n" + Encoded("one.bin", data) + "\nBye.\n";
  const std::string file = dir.Write("in/one.uue", uu);
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"'-' in, '-' out", {"/D", "-", "-"}},
      {"--stdout from standard input", {"--stdout", "/D", "-"}},
      {"a file to '-'", {"/D", file, "-"}},
      {"a file to --output-dir=-", {"--decode", "--output-dir=-", file}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PipedRun r = RunPiped(dir, c.args, uu);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == data) << r.out.size() << " bytes out";
    EXPECT_THAT(r.err, HasSubstr("Decode Operation Completed!"));
    EXPECT_TRUE(Names(out).empty());
    EXPECT_FALSE(fs::exists("one.bin"));
  }
}

TEST_F(Streams, AListOfStandardInputReadsThePipe) {
  const std::string uu = Encoded("listed.bin", RandomBytes(1000, 8));
  const PipedRun r = RunPiped(dir, {"--list", "-"}, uu);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "UU\tlisted.bin\t1/1\tcomplete\n");
}

TEST_F(Streams, ASecondSectionIsRefused) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixture";
  const std::string a = dir.Write("src/a.bin", RandomBytes(5000, 2));
  const std::string b = dir.Write("src/b.bin", RandomBytes(7000, 3));
  fs::create_directories(dir / "in");
  ASSERT_TRUE(MakeEml(dir / "in/two.eml", {a, b}));
  const PipedRun r = RunPiped(dir, {"--stdout", "/D", "-"}, ReadFile(dir / "in/two.eml"));
  EXPECT_EQ(r.status, 1);
  // The first went out whole; the second would run into it unseen.
  EXPECT_TRUE(r.out == ReadFile(a)) << r.out.size() << " bytes out";
  EXPECT_THAT(r.err, HasSubstr("Standard output takes a single section, and (standard input) "
                               "holds more than one"));
}

// A pipe cut inside the data: the promise as for a file cut there.
TEST_F(Streams, CutStandardInputIsSaidAndKeptOnlyAsPartial) {
  const std::string data = RandomBytes(200000, 4);
  const std::string uu = Encoded("cut.bin", data);
  const std::string cut = uu.substr(0, uu.size() / 2);

  PipedRun r = RunPiped(dir, {"/D", "-", out + "/"}, cut);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("The data ends before its end line"));
  EXPECT_EQ(Names(out), (std::set<std::string>{"cut.bin.partial"}));
  EXPECT_EQ(ReadFile(out + "/cut.bin.partial"),
            data.substr(0, fs::file_size(out + "/cut.bin.partial")));

  r = RunPiped(dir, {"/D", "-", "-"}, cut);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("(standard output)\n  The data sent is cut short."));
  EXPECT_TRUE(data.starts_with(r.out));
}

// Base64 up to its "====" line is read through to that line before it is
// decoded; on a pipe the section is held meanwhile, past the window kept in
// memory, in the output directory, and nothing of it stays there.
TEST_F(Streams, ASectionReadTwiceIsHeldInTheOutputDirectory) {
  const std::string data = RandomBytes(7 << 20, 5);
  const PipedRun r = RunPiped(dir, {"/D", "-", out + "/"}, Encoded("big.bin", data, true));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Names(out), (std::set<std::string>{"big.bin"}));
  EXPECT_TRUE(ReadFile(out + "/big.bin") == data);
}

// Parts in the wrong order: a file is searched for the part that comes
// later, a pipe can't be. The set is reported, never named as whole.
TEST_F(Streams, PartsOutOfOrderOnAPipeAreReported) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is needed for the fixture";
  const std::string data = dir.Write("src/parts.bin", RandomBytes(12000, 6));
  ASSERT_TRUE(Sh(dir / "src", "mpack -s parts -m 6000 -o part parts.bin"));
  const std::string mixed =
      ReadFile(dir / "src/part.02") + ReadFile(dir / "src/part.01") + ReadFile(dir / "src/part.03");
  const PipedRun r = RunPiped(dir, {"/D", "-", out + "/"}, mixed);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("Part 2 of 3 of message"));
  EXPECT_THAT(r.err, HasSubstr("was not joined (no part 1 before it)"));
  EXPECT_EQ(Names(out), (std::set<std::string>{"parts.bin.partial"}));
}

TEST_F(Streams, AFailedWriteOnStandardOutputEndsTheRun) {
  const std::string uu = Encoded("w.bin", RandomBytes(400000, 7));
  const std::string file = dir.Write("in/w.uue", uu);
  // A reader that goes away.
  const PipedRun r = RunPiped(dir, {"/D", file, "-"}, "", 10);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("the decoded data could not be written to standard output: "
                               "Broken pipe"));
  // A full disk.
  const pid_t pid = Spawn({"/D", file, "-"}, dir / "err", [] {
    const int fd = ::open("/dev/full", O_WRONLY);
    ::dup2(fd, 1);
  });
  EXPECT_EQ(Wait(pid), 1);
  EXPECT_THAT(ReadFile(dir / "err"), HasSubstr("No space left on device"));
}

}  // namespace
}  // namespace korv::test
