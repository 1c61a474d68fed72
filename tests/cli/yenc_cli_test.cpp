// SPDX-License-Identifier: MIT
// yEnc through the built program, against the files uuenview writes and
// the files uudeview reads: single files, parts shuffled across files,
// missing and damaged parts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "run_korv.h"
#include "support/terminal_run.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Every byte value, and long runs of those yEnc escapes.
std::string Awkward(std::size_t n, uint32_t seed) {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  for (char c : {'\xD6', '\xE0', '\xE3', '\x13', '\xF6', '\xDF'}) s.append(300, c);
  while (s.size() < n) {
    seed = seed * 1103515245u + 12345u;
    s += static_cast<char>(seed >> 16);
  }
  return s;
}

class YencCli : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!HaveTool("uuenview") || !HaveTool("uudeview")) GTEST_SKIP() << "uudeview not installed";
    fs::create_directories(work);
    fs::create_directories(in);
    fs::create_directories(out);
  }
  // uuenview's parts of `data` (200 lines each), as files 001, 002, ...
  std::vector<std::string> Parts(const std::string& data) {
    WriteFile(work + "/data.bin", data);
    EXPECT_TRUE(Sh(work, "uuenview -y -200 -o data.bin"));
    std::vector<std::string> parts;
    char name[32];
    for (int i = 1;; ++i) {
      std::snprintf(name, sizeof name, "/data.%03d", i);
      if (!fs::exists(work + name)) break;
      parts.push_back(ReadFile(work + name));
    }
    return parts;
  }
  ScratchDir dir;
  std::string work = dir / "work", in = dir / "in", out = dir / "out";
};

TEST_F(YencCli, TheirSingleFileDecodesByteForByte) {
  const std::string data = Awkward(90000, 1);
  WriteFile(work + "/data.bin", data);
  ASSERT_TRUE(Sh(work, "uuenview -y data.bin > ../in/post.txt"));
  RunResult r = RunKorv({"/D", in + "/post.txt", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ReadFile(out + "/data.bin") == data);
}

TEST_F(YencCli, TheirPartsShuffledAcrossFilesJoinByteForByte) {
  const std::string data = Awkward(200000, 2);
  std::vector<std::string> parts = Parts(data);
  ASSERT_GE(parts.size(), 5u);
  // File names sort in an order that is not the parts' order; two parts
  // share one file, after other text.
  const std::size_t n = parts.size();
  for (std::size_t i = 0; i + 1 < n; ++i)
    WriteFile(in + "/" + std::string(1, static_cast<char>('a' + (i * 3) % (n - 1))) + ".txt",
              "Subject: some article\n\nA few words first.\n" + parts[i]);
  std::string both = ReadFile(in + "/a.txt") + "\n-- \nsignature\n" + parts[n - 1];
  WriteFile(in + "/a.txt", both);
  RunResult r = RunKorv({"/D", in + "/*.txt", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ReadFile(out + "/data.bin") == data);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

// Scanning alone (--list) moves on past each yEnc section and counts the
// parts of one file together.
TEST_F(YencCli, ListingGathersTheParts) {
  std::vector<std::string> parts = Parts(Awkward(120000, 7));
  ASSERT_EQ(parts.size(), 5u);
  WriteFile(in + "/a.txt", parts[0] + parts[1]);
  RunResult r = RunKorv({"--list", in + "/a.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "yEnc\tdata.bin\t2/0\tmissing (total unknown)\n");
  WriteFile(in + "/b.txt", parts[4] + parts[2] + parts[3]);
  r = RunKorv({"--list", in + "/a.txt", in + "/b.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "yEnc\tdata.bin\t5/5\tcomplete\n");
}

TEST_F(YencCli, AMissingPartIsReportedAndTheRestKept) {
  const std::string data = Awkward(200000, 3);
  std::vector<std::string> parts = Parts(data);
  ASSERT_GE(parts.size(), 3u);
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (i != 1) WriteFile(in + "/p" + std::to_string(i) + ".txt", parts[i]);
  RunResult r = RunKorv({"/D", in + "/*.txt", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("Missing part bytes 25601-51200 of " + out));
  // The hole is never under the final name.
  EXPECT_FALSE(fs::exists(out + "/data.bin"));
  const std::string got = ReadFile(out + "/data.bin.partial");
  ASSERT_EQ(got.size(), data.size());
  EXPECT_TRUE(got.substr(0, 25600) == data.substr(0, 25600));
  EXPECT_TRUE(got.substr(51200) == data.substr(51200));
}

// A part cut off before its =yend line (one article saved in part) is not
// counted as there: the set is reported incomplete and not listed as
// written, until a whole copy of that part comes along.
TEST_F(YencCli, APartCutOffIsReportedAsMissing) {
  const std::string data = Awkward(200000, 5);
  std::vector<std::string> parts = Parts(data);
  ASSERT_GE(parts.size(), 3u);
  for (std::size_t i = 0; i < parts.size(); ++i)
    WriteFile(in + "/p" + std::to_string(i) + ".txt", parts[i]);
  const std::string& second = parts[1];
  WriteFile(in + "/p1.txt", second.substr(0, second.find('\n', second.size() / 2) + 1));
  RunResult r = RunKorv({"/D", in + "/*.txt", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("Missing part bytes 25601-51200 of " + out));
  EXPECT_EQ(r.out, "");
  WriteFile(in + "/q1.txt", second);
  fs::remove_all(out);
  fs::create_directories(out);
  r = RunKorv({"/D", in + "/*.txt", out});
  EXPECT_THAT(r.err, Not(HasSubstr("Missing part")));
  EXPECT_TRUE(ReadFile(out + "/data.bin") == data);
}

TEST_F(YencCli, ADamagedPartIsNamedAndItsBytesKept) {
  const std::string data = Awkward(120000, 4);
  std::vector<std::string> parts = Parts(data);
  ASSERT_GE(parts.size(), 3u);
  // One data character of part 2 changed: its CRC no longer fits.
  std::string& p = parts[1];
  std::size_t at = p.find('\n', p.find("=ypart")) + 10;
  p[at] = p[at] == 'x' ? 'y' : 'x';
  for (std::size_t i = 0; i < parts.size(); ++i)
    WriteFile(in + "/p" + std::to_string(i) + ".txt", parts[i]);
  RunResult r = RunKorv({"/D", in + "/*.txt", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("yEnc part 2: CRC32 is invalid!"));
  // The whole file's CRC does not fit either: it does not get its name.
  EXPECT_FALSE(fs::exists(out + "/data.bin"));
  const std::string got = ReadFile(out + "/data.bin.partial");
  ASSERT_EQ(got.size(), data.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < got.size(); ++i) differ += got[i] != data[i];
  EXPECT_EQ(differ, 1u);
}

// Each part's CRC-32 can be right while the joined file is not: the last
// part's crc32 for the whole file is checked once every part is in.
TEST_F(YencCli, TheJoinedFileIsCheckedAgainstTheWholeFilesCrc) {
  const std::string data = Awkward(90000, 6);
  std::vector<std::string> parts = Parts(data);
  ASSERT_GE(parts.size(), 2u);
  std::string& last = parts.back();
  const std::size_t at = last.find(" crc32=");
  ASSERT_NE(at, std::string::npos);
  last.replace(at + 7, 8, last.compare(at + 7, 8, "00000000") == 0 ? "11111111" : "00000000");
  for (std::size_t i = 0; i < parts.size(); ++i)
    WriteFile(in + "/p" + std::to_string(i) + ".txt", parts[i]);
  RunResult r = RunKorv({"/D", in + "/*.txt", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("yEnc: CRC32 of the joined file is invalid:\n  " + out +
                               "/data.bin.partial"));
  EXPECT_FALSE(fs::exists(out + "/data.bin"));
  EXPECT_TRUE(ReadFile(out + "/data.bin.partial") == data) << "the bytes are kept";
}

// A part placed far outside the size its file is said to have, or a size
// far beyond what the input could hold, is not written out there, nor taken
// for a whole file: it is refused with the reason, and the run fails.
TEST_F(YencCli, APartOutsideItsFileIsNotPlacedThere) {
  WriteFile(in + "/far.txt",
            "=ybegin part=2 total=2 line=128 size=4 name=far.bin\n"
            "=ypart begin=1000000000001 end=1000000000002\n"
            "\x8c\x8d\n=yend size=2 part=2\n");
  WriteFile(in + "/huge.txt",
            "=ybegin part=2 total=2 line=128 size=1000000000002 name=huge.bin\n"
            "=ypart begin=1000000000001 end=1000000000002\n"
            "\x8c\x8d\n=yend size=2 part=2\n");
  RunResult r = RunKorv({"/D", in + "/far.txt", in + "/huge.txt", out});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(fs::is_empty(out)) << r.err;
  EXPECT_THAT(r.err, HasSubstr("yEnc part 2 of 2 of far.bin: bytes 1000000000001-1000000000002 "
                               "lie beyond the file's size of 4!\n  The part was not decoded."));
  EXPECT_THAT(r.err, HasSubstr("yEnc part 2 of 2 of huge.bin: the file's size of 1000000000002 "
                               "bytes is more than 2 parts of this input could hold!"));
}

TEST_F(YencCli, OursEncodedDecodesWithUudeviewAndWithUs) {
  const std::string data = Awkward(150000, 5);
  const std::string src = dir.Write("src/pic.raw", data);
  RunResult r = RunKorv({"/E", "/CF-Y", src, work + "/"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string encoded = ReadFile(work + "/pic.yenc");
  EXPECT_THAT(encoded, HasSubstr("Content-Type: text/plain; name=\"pic.raw\"\r\n"
                                 "Content-Transfer-Encoding: binary\r\n"));
  EXPECT_THAT(encoded, HasSubstr("\r\n=ybegin line=128 size=150000 name=pic.raw\r\n"));
  fs::create_directories(work + "/peer");
  ASSERT_TRUE(Sh(work + "/peer", "uudeview -i -o -q ../pic.yenc"));
  EXPECT_TRUE(ReadFile(work + "/peer/pic.raw") == data);
  r = RunKorv({"/D", work + "/pic.yenc", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ReadFile(out + "/pic.raw") == data);
  // The long option names the same format.
  r = RunKorv({"--encode", "--format=yenc", src, work + "/long/"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(ReadFile(work + "/long/pic.yenc"), HasSubstr("\r\n=ybegin line=128 size=150000 "));
}

// The terminal's line picker offers a letter for every format of the table;
// "y" picks yEnc, and uuenview's post decodes from the line given.
TEST_F(YencCli, TheLinePickerChoosesYenc) {
  const std::string data = Awkward(30000, 4);
  WriteFile(work + "/data.bin", data);
  ASSERT_TRUE(Sh(work, "uuenview -y data.bin > ../in/post.txt"));
  WriteFile(in + "/post.txt", "Subject: the data\n\n" + ReadFile(in + "/post.txt"));
  // Line 3 is "=ybegin ...", line 4 the first data line.
  TerminalRun run =
      RunOnTerminal({KorvBinary(), "--console", "/DM", in + "/post.txt", out + "/"}, "y\n4\n", 200);
  if (!run.started) GTEST_SKIP() << "no pseudo-terminal to be had";
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("m/u/x/b/h/y format"));
  EXPECT_THAT(run.output, HasSubstr("Format: yEnc   Name: data.bin"));
  EXPECT_TRUE(ReadFile(out + "/data.bin") == data);
}

}  // namespace
}  // namespace korv::test
