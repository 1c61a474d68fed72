// SPDX-License-Identifier: MIT
// Joined sets interrupted: the built program is killed (SIGKILL) or stopped
// (SIGTERM) after part k of a yEnc, message/partial or split UU set, or runs
// out of disk or into its file size limit in the middle of one. Whatever the
// moment, no final name holds fewer bytes than the set or zero-filled holes:
// the set's name is only ever given to the whole file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "robustness/robust_fixture.h"
#include "run_korv.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

enum class SetKind { Yenc, MessagePartial, SplitUu };
enum class Fault { Kill, Stop, DiskFull, SizeLimit };
constexpr std::size_t kEveryPart = 1000;

struct JoinCase {
  const char* label;
  SetKind kind;
  Fault fault;
  std::size_t after = 0;   // parts read before the kill or stop (kEveryPart: all)
  bool lastFirst = false;  // the parts listed last first
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.label; }

// Whether the process has `path` open: the file loop has reached it.
bool HasOpen(pid_t pid, const std::string& path) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code rc;
    if (fs::read_symlink(e.path(), rc) == path) return true;
  }
  return false;
}

// Every file directly in `dir`, by name, with its bytes.

class JoinInterrupted : public ::testing::TestWithParam<JoinCase> {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!HaveTool("uuenview") || !HaveTool("mpack")) GTEST_SKIP() << "uudeview or mpack missing";
    fs::create_directories(work);
    fs::create_directories(out);
    data = RandomBytes(150000, 24);
    WriteFile(work + "/data.bin", data);
    // Fewer than eight inputs in all, so that none is read ahead of its turn.
    const char* make = nullptr;
    switch (GetParam().kind) {
      case SetKind::Yenc:
        make = "uuenview -y -200 -o data.bin";  // 6 parts of 25,600 bytes
        break;
      case SetKind::MessagePartial:
        make = "mpack -s data -m 40000 -o data data.bin";  // 6 parts
        break;
      case SetKind::SplitUu:
        make = "uuenview -u -1000 -o data.bin";  // 4 parts of 45,000 bytes
        break;
    }
    ASSERT_EQ(std::system(("cd " + Quoted(work) + " && " + make + " >/dev/null 2>&1").c_str()), 0);
    fs::remove(work + "/data.bin");
    for (const auto& e : fs::directory_iterator(work)) parts.push_back(e.path().string());
    std::sort(parts.begin(), parts.end());
    ASSERT_GE(parts.size(), 4u);
    if (GetParam().lastFirst) std::reverse(parts.begin(), parts.end());
    // Text with nothing encoded in it, read between two parts: long enough
    // to be seen being read.
    const std::string line = "Some words of an article that carry no encoded data, only text.\n";
    std::string text;
    for (std::size_t n = 0; n < (48u << 20) / line.size(); ++n) text += line;
    WriteFile(junk, text);
  }

  // /D, the inputs, the output directory.
  std::vector<std::string> Args(const std::vector<std::string>& inputs, const std::string& to) {
    std::vector<std::string> args = {"/D"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.push_back(to + "/");
    return args;
  }

  // The parts before the interruption, the text, the parts after it.
  std::vector<std::string> InputsBrokenAfter(std::size_t k) {
    std::vector<std::string> inputs(parts.begin(), parts.begin() + static_cast<long>(k));
    inputs.push_back(junk);
    inputs.insert(inputs.end(), parts.begin() + static_cast<long>(k), parts.end());
    return inputs;
  }

  // What a run over the first k parts alone (and the same text after them)
  // leaves.
  std::map<std::string, std::string> LeftByPartsAlone(std::size_t k) {
    const std::string ref = dir / "ref";
    fs::create_directories(ref);
    std::vector<std::string> inputs(parts.begin(), parts.begin() + static_cast<long>(k));
    inputs.push_back(junk);
    Wait(Spawn(Args(inputs, ref), dir / "ref.err"));
    return Contents(ref);
  }

  ScratchDir dir;
  std::string work = dir / "work", out = dir / "out", junk = dir / "junk.txt";
  std::string data;
  std::vector<std::string> parts;
};

TEST_P(JoinInterrupted, NoFinalNameHoldsLessThanTheSet) {
  const JoinCase& c = GetParam();
  std::map<std::string, std::string> left;
  int status = -2;
  std::string err;
  const std::size_t after = std::min(c.after, parts.size());
  if (c.fault == Fault::Kill || c.fault == Fault::Stop) {
    const std::map<std::string, std::string> alone = LeftByPartsAlone(after);
    pid_t pid = Spawn(Args(InputsBrokenAfter(after), out), dir / "err");
    // Parts 1..k are done once the text after them is being read and the
    // output directory holds what they alone leave.
    const std::string text = fs::canonical(junk).string();
    bool reading = false;
    for (int i = 0; i < 60000 && !reading; ++i) {
      reading = HasOpen(pid, text) && Contents(out) == alone;
      if (!reading) std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    ASSERT_TRUE(reading);
    ::kill(pid, c.fault == Fault::Kill ? SIGKILL : SIGTERM);
    status = Wait(pid);
    err = ReadFile(dir / "err");
    left = Contents(out);
    // Exactly what a run over those parts alone leaves: nothing of a later
    // part, nothing lost of an earlier one.
    EXPECT_TRUE(left == alone) << err;
    EXPECT_EQ(status, c.fault == Fault::Kill ? -1 : 1) << err;
    if (c.fault == Fault::Stop && after < parts.size()) {
      EXPECT_THAT(err, HasSubstr("Decode Operation Aborted!"));
      EXPECT_THAT(err, HasSubstr("is kept as " + out + "/data.bin.partial"));
    }
  } else if (c.fault == Fault::SizeLimit) {
    pid_t pid = Spawn(Args(parts, out), dir / "err", [] {
      rlimit limit{64 * 1024, 64 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    status = Wait(pid);
    err = ReadFile(dir / "err");
    left = Contents(out);
    EXPECT_THAT(err, HasSubstr("The file is too large (file size limit)."));
  } else {
    const std::string seen = dir / "seen";
    fs::create_directories(seen);
    ChildReport r = RunInChild([&] {
      if (!MountSmallDisk(out, 64 * 1024)) return std::string("SKIP: no private file system");
      const int st = Wait(Spawn(Args(parts, out), dir / "err"));
      // The small disk goes with this process: what it holds is copied out.
      for (const auto& e : fs::directory_iterator(out)) fs::copy(e.path(), seen);
      return std::to_string(st);
    });
    if (r.Skipped()) GTEST_SKIP() << r.text;
    status = std::atoi(r.text.c_str());
    err = ReadFile(dir / "err");
    left = Contents(seen);
    EXPECT_THAT(err, HasSubstr("The disk is full."));
  }
  const bool whole = after == parts.size() && (c.fault == Fault::Kill || c.fault == Fault::Stop);
  if (c.fault == Fault::DiskFull || c.fault == Fault::SizeLimit) {
    EXPECT_EQ(status, 1) << err;
    EXPECT_THAT(err, HasSubstr("What was joined of " + out + "/data.bin is kept as"));
  }
  // The promise: a final name holds the whole set, or is not there.
  for (const auto& [name, bytes] : left) {
    SCOPED_TRACE(name);
    if (name == "data.bin") {
      EXPECT_TRUE(bytes == data) << bytes.size() << " of " << data.size() << " bytes";
      continue;
    }
    ASSERT_EQ(name, "data.bin.partial") << err;
    ASSERT_LE(bytes.size(), data.size());
    // What was joined, where it belongs; listed last first, a yEnc file is
    // of full length at once, its holes zero, in the partial file only.
    if (c.kind == SetKind::Yenc && c.lastFirst) {
      EXPECT_EQ(bytes.size(), data.size());
      const std::size_t from = data.size() - (data.size() % 25600);
      EXPECT_TRUE(bytes.compare(from, std::string::npos, data, from) == 0);
    } else {
      EXPECT_TRUE(data.compare(0, bytes.size(), bytes) == 0);
    }
  }
  EXPECT_EQ(left.count("data.bin") == 1, whole) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, JoinInterrupted,
    ::testing::Values(
        JoinCase{"YencKilledAfterPart2", SetKind::Yenc, Fault::Kill, 2},
        JoinCase{"YencKilledAfterPart1LastFirst", SetKind::Yenc, Fault::Kill, 1, true},
        JoinCase{"YencStoppedAfterPart3", SetKind::Yenc, Fault::Stop, 3},
        JoinCase{"YencKilledAfterTheLastPart", SetKind::Yenc, Fault::Kill, kEveryPart},
        JoinCase{"YencDiskFull", SetKind::Yenc, Fault::DiskFull},
        JoinCase{"YencSizeLimit", SetKind::Yenc, Fault::SizeLimit},
        JoinCase{"MessagePartialKilledAfterPart1", SetKind::MessagePartial, Fault::Kill, 1},
        JoinCase{"MessagePartialKilledAfterPart4", SetKind::MessagePartial, Fault::Kill, 4},
        JoinCase{"MessagePartialStoppedAfterPart2", SetKind::MessagePartial, Fault::Stop, 2},
        JoinCase{"MessagePartialStoppedAfterTheLastPart", SetKind::MessagePartial, Fault::Stop,
                 kEveryPart},
        JoinCase{"MessagePartialDiskFull", SetKind::MessagePartial, Fault::DiskFull},
        JoinCase{"MessagePartialSizeLimit", SetKind::MessagePartial, Fault::SizeLimit},
        JoinCase{"SplitUuKilledAfterPart2", SetKind::SplitUu, Fault::Kill, 2},
        JoinCase{"SplitUuStoppedAfterPart1", SetKind::SplitUu, Fault::Stop, 1},
        JoinCase{"SplitUuDiskFull", SetKind::SplitUu, Fault::DiskFull},
        JoinCase{"SplitUuSizeLimit", SetKind::SplitUu, Fault::SizeLimit}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace korv::test
