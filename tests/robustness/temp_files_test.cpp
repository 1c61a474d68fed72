// SPDX-License-Identifier: MIT
// The temporary files of both clipboard operations: made afresh with mode
// 0600 at a name nobody else holds, never by opening or following what
// someone planted at the first names; the name is removed as soon as the
// file is open (it is used through its descriptor), so nothing is left when
// the operation ends, whether it completed, was aborted or was killed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "encode/encode_operation.h"
#include "platform/clock.h"
#include "robust_fixture.h"
#include "support/open_copies.h"
#include "support/tmpdir_override.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSeed = 4242;

// The name the generator seeded with kSeed gives for candidate n.
std::string Candidate(int n) {
  Random r(kSeed);
  unsigned long v = 0;
  for (int i = 0; i <= n; ++i) v = static_cast<unsigned long>(r.Next()) + r.Next();
  char buf[64];
  std::snprintf(buf, sizeof buf, "_qz%05d%lu.tmp", n, v);
  return buf;
}

// Notes, while the run pumps, every entry of ours in the directory and the
// mode of every temporary file the run holds open without its name.
class WatchingHost : public ScriptedHost {
 public:
  WatchingHost(std::string dir, std::set<std::string> planted)
      : dir_(std::move(dir)), planted_(std::move(planted)) {}
  void PumpMessages() override {
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (!planted_.count(name)) named.insert(name);
    }
    for (const auto& [name, path] : RemovedButOpen(dir_)) {
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0) seen[name] = st.st_mode;
    }
    ScriptedHost::PumpMessages();
  }
  std::set<std::string> named;
  std::map<std::string, mode_t> seen;

 private:
  std::string dir_;
  std::set<std::string> planted_;
};

struct TempCase {
  const char* label;
  bool encode;
  bool abort;
};

class TempFiles : public ::testing::TestWithParam<TempCase> {};

TEST_P(TempFiles, FreshPrivateAndGoneAfterwards) {
  const TempCase& c = GetParam();
  ScratchDir scratch;
  const std::string tmp = scratch / "tmp/";
  const std::string out = scratch / "out/";
  fs::create_directories(tmp);
  fs::create_directories(out);
  // Someone else's file, a link to nowhere and a link to a file of the user's
  // at the first three names.
  WriteFile(tmp + Candidate(0), "planted");
  fs::create_symlink(scratch / "victim", tmp + Candidate(1));
  WriteFile(scratch / "precious", "precious");
  fs::create_symlink(scratch / "precious", tmp + Candidate(2));
  const auto before = Entries(tmp);
  TmpDirOverride tmpdir(tmp);

  WatchingHost host(tmp, {Candidate(0), Candidate(1), Candidate(2)});
  if (c.abort) host.abortAtPump = 2;
  FakeClipboard clipboard;
  Random random(kSeed);
  if (c.encode) {
    WriteFile(scratch / "in.dat", Bytes(20000));
    FileList files{scratch / "in.dat"};
    EncodeOptions options;
    options.ToClipboard = true;
    options.Files = &files;
    FixedClock clock{LocalTime{}};
    EncodeOperation op(options, {host, host, &clipboard, random, clock, DefaultAllocator()});
    op.Run();
    EXPECT_EQ(host.finalStatus, c.abort ? "Encode to Clipboard Operation Aborted!"
                                        : "Encode to Clipboard Operation Completed!");
    ASSERT_TRUE(clipboard.text.has_value());
    EXPECT_EQ(clipboard.text->rfind("MIME-Version: 1.0", 0), 0u);
  } else {
    clipboard.text = UuSection("clip.bin", Bytes(20000));
    DecodeTables tables;
    BuildDecodeTables(tables);
    DecodeOptions options;
    options.ClipboardSource = true;
    options.tables = &tables;
    options.DefaultDirectory = out;
    OutputList outputs;
    options.Outputs = &outputs;
    DecodeOperation op(options, {host, host, nullptr, &clipboard, random, DefaultAllocator()});
    op.Run();
    EXPECT_EQ(host.finalStatus,
              c.abort
                  ? "Decode from Clipboard Operation Aborted! No file written, 1 kept as .partial"
                  : "Decode from Clipboard Operation Completed! 1 file written");
    if (!c.abort) {
      EXPECT_TRUE(HasBytes(out + "clip.bin", Bytes(20000)));
    }
  }

  // One temporary file was used, made under the next free name, readable by
  // its owner only, and never seen under that name while it was used.
  EXPECT_TRUE(host.named.empty());
  ASSERT_EQ(host.seen.size(), 1u);
  EXPECT_EQ(host.seen.begin()->first, Candidate(3));
  EXPECT_TRUE(S_ISREG(host.seen.begin()->second));
  EXPECT_EQ(host.seen.begin()->second & 07777, 0600u);
  // It is gone, and what was planted is as it was.
  EXPECT_EQ(Entries(tmp), before);
  EXPECT_TRUE(HasBytes(tmp + Candidate(0), "planted"));
  EXPECT_FALSE(fs::exists(scratch / "victim"));
  EXPECT_TRUE(HasBytes(scratch / "precious", "precious"));
}

INSTANTIATE_TEST_SUITE_P(Operations, TempFiles,
                         ::testing::Values(TempCase{"DecodeClipboard", false, false},
                                           TempCase{"DecodeClipboardAborted", false, true},
                                           TempCase{"EncodeClipboard", true, false},
                                           TempCase{"EncodeClipboardAborted", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace korv::test
