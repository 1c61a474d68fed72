// SPDX-License-Identifier: MIT
// Staged outputs: written out of sight, then put under their final name in one
// step that never replaces anything unasked. Each case runs with unnamed files
// and with each refusal that makes the output fall back to a temporary name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/output.h"
#include "platform/unnamed_file.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// 0: unnamed files as the file system gives them; otherwise the errno that
// OpenUnnamedFile is made to fail with.
class StagedOutput : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { SimulateUnnamedFileRefusal(GetParam()); }
  void TearDown() override { SimulateUnnamedFileRefusal(0); }
  bool Unnamed() const { return GetParam() == 0; }

  // The entries of the scratch directory; a temporary name shows as "temp".
  std::multiset<std::string> Entries() const {
    std::multiset<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
      const std::string name = e.path().filename().string();
      names.insert(name.starts_with(".korv32-") && name.ends_with(".tmp") ? "temp" : name);
    }
    return names;
  }
  using Names = std::multiset<std::string>;

  ScratchDir dir;
};

TEST_P(StagedOutput, OutOfSightUntilCommittedWithTheUmaskMode) {
  const mode_t old = ::umask(027);
  FileOutput out;
  ASSERT_EQ(out.OpenStaged(dir / "a.bin"), FileCause::None);
  ::umask(old);
  ASSERT_TRUE(out.Write("decoded"));
  ASSERT_TRUE(out.Flush());
  // Unnamed, nothing is there at all; else only the temporary name.
  EXPECT_EQ(Entries(), Unnamed() ? Names{} : Names{"temp"});
  EXPECT_EQ(out.Path().empty(), Unnamed());
  ASSERT_EQ(out.Commit(dir / "a.bin", false), FileCause::None);
  EXPECT_FALSE(out.Staged());
  EXPECT_EQ(Entries(), Names{"a.bin"});
  EXPECT_EQ(ReadFile(dir / "a.bin"), "decoded");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "a.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A name taken while the output was written (a file, a link, a directory) is
// reported as FileExists and left alone; the output commits under another.
TEST_P(StagedOutput, TakenNameIsNeverReplaced) {
  dir.Write("victim", "precious");
  for (const char* kind : {"file", "link", "dir"}) {
    SCOPED_TRACE(kind);
    FileOutput out;
    ASSERT_EQ(out.OpenStaged(dir / "a.bin"), FileCause::None);
    out.Write(std::string(100000, 'x'));
    if (kind == std::string("file")) dir.Write("a.bin", "theirs");
    if (kind == std::string("link")) fs::create_symlink(dir / "victim", dir / "a.bin");
    if (kind == std::string("dir")) fs::create_directory(dir / "a.bin");
    EXPECT_EQ(out.Commit(dir / "a.bin", false), FileCause::FileExists);
    EXPECT_TRUE(out.Staged());
    ASSERT_EQ(out.Commit(dir / "b.bin", false), FileCause::None);
    EXPECT_EQ(ReadFile(dir / "b.bin"), std::string(100000, 'x'));
    EXPECT_EQ(ReadFile(dir / "victim"), "precious");
    EXPECT_EQ(Entries(), (Names{"a.bin", "b.bin", "victim"}));
    fs::remove_all(dir / "a.bin");
    fs::remove(dir / "b.bin");
  }
}

TEST_P(StagedOutput, ReplacingCommitSwapsTheFileWhole) {
  dir.Write("a.bin", "old");
  FileOutput out;
  ASSERT_EQ(out.OpenStaged(dir / "a.bin"), FileCause::None);
  out.Write("new");
  ASSERT_EQ(out.Commit(dir / "a.bin", true), FileCause::None);
  EXPECT_EQ(ReadFile(dir / "a.bin"), "new");
  EXPECT_EQ(Entries(), Names{"a.bin"});
}

// What is cut short is kept only as NAME.partial (numbered when taken), or
// removed; nothing stays under a temporary name.
TEST_P(StagedOutput, CutShortIsKeptAsPartialOrDiscarded) {
  dir.Write("a.bin.partial", "earlier");
  {
    FileOutput out;
    ASSERT_EQ(out.OpenStaged(dir / "a.bin"), FileCause::None);
    out.Write("half");
    EXPECT_EQ(out.KeepPartial(dir / "a.bin"), dir / "a.bin (1).partial");
  }
  EXPECT_EQ(ReadFile(dir / "a.bin (1).partial"), "half");
  {
    FileOutput out;
    ASSERT_EQ(out.OpenStaged(dir / "a.bin"), FileCause::None);
    out.Write("gone");
    out.Discard();
  }
  {
    FileOutput out;  // dropped while staged
    ASSERT_EQ(out.OpenStaged(dir / "a.bin"), FileCause::None);
    out.Write("gone too");
  }
  EXPECT_EQ(Entries(), (Names{"a.bin (1).partial", "a.bin.partial"}));
  EXPECT_EQ(ReadFile(dir / "a.bin.partial"), "earlier");
}

// Closing a staged output keeps it under a temporary name, as documented; an
// unnamed one is given one rather than lost.
TEST_P(StagedOutput, CloseKeepsTheDataUnderATemporaryName) {
  FileOutput out;
  ASSERT_EQ(out.OpenStaged(dir / "a.bin"), FileCause::None);
  out.Write("kept");
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(Entries(), Names{"temp"});
  EXPECT_EQ(ReadFile(out.Path()), "kept");
  ASSERT_EQ(out.Commit(dir / "a.bin", false), FileCause::None);
  EXPECT_EQ(Entries(), Names{"a.bin"});
}

INSTANTIATE_TEST_SUITE_P(Staging, StagedOutput, ::testing::Values(0, EOPNOTSUPP, EISDIR, EINVAL),
                         [](const auto& info) {
                           switch (info.param) {
                             case 0:
                               return std::string("Unnamed");
                             case EOPNOTSUPP:
                               return std::string("RefusedNotSupported");
                             case EISDIR:
                               return std::string("RefusedIsDirectory");
                             default:
                               return std::string("RefusedInvalid");
                           }
                         });

// Other failures are the directory's, reported as they are; no fallback.
TEST(StagedOutputFaults, MissingOrUnwritableDirectoryIsReported) {
  ScratchDir dir;
  FileOutput out;
  EXPECT_EQ(out.OpenStaged(dir / "none/a.bin"), FileCause::FileNotFound);
  SimulateUnnamedFileRefusal(EOPNOTSUPP);
  EXPECT_EQ(out.OpenStaged(dir / "none/a.bin"), FileCause::FileNotFound);
  SimulateUnnamedFileRefusal(0);
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  fs::create_directory(dir / "ro");
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(out.OpenStaged(dir / "ro/a.bin"), FileCause::AccessDenied);
  fs::permissions(dir / "ro", fs::perms::owner_all);
}

}  // namespace
}  // namespace korv::test
