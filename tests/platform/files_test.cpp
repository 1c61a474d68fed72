// SPDX-License-Identifier: MIT
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/binary_input.h"
#include "platform/dir_list.h"
#include "platform/file_error.h"
#include "platform/move_file.h"
#include "platform/output.h"
#include "platform/temp_file.h"
#include "support/scratch_dir.h"
#include "support/tmpdir_override.h"

namespace korv {
namespace {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.Ok()); }
  void Write(const std::string& name, const std::string& data) { scratch_.Write(name, data); }
  test::ScratchDir scratch_;
  const std::string& dir_ = scratch_.Path();
};

TEST_F(TempDir, ProbeCauses) {
  Write("file", "x");
  Write("ro", "x");
  ::chmod((dir_ + "ro").c_str(), 0444);
  ::mkfifo((dir_ + "fifo").c_str(), 0600);
  ::symlink("/etc/passwd", (dir_ + "link").c_str());
  EXPECT_EQ(ProbeFile(dir_ + "file"), FileCause::None);
  EXPECT_EQ(ProbeFile(dir_ + "missing"), FileCause::FileNotFound);
  EXPECT_EQ(ProbeFile(dir_ + "nodir/x"), FileCause::FileNotFound);
  EXPECT_EQ(ProbeFile(dir_ + "file/x"), FileCause::BadPath);
  EXPECT_EQ(ProbeFile(dir_), FileCause::BadPath);
  EXPECT_EQ(ProbeFile(dir_ + "fifo"), FileCause::BadPath);
  EXPECT_EQ(ProbeFile(dir_ + "link"), FileCause::IsLink);
  if (::geteuid() != 0) {
    EXPECT_EQ(ProbeFile(dir_ + "ro"), FileCause::AccessDenied);
  }
}

// What the user reads for a failed create: a read-only mount is not a
// question of permissions, and saying so sends the user to chmod in vain.
TEST(FileCauses, ErrnoGivesTheCauseTheUserReads) {
  struct Case {
    int err;
    FileCause cause;
    const char* text;
  } cases[] = {
      {EROFS, FileCause::ReadOnly, "The file system is read-only."},
      {EACCES, FileCause::AccessDenied, "Permission denied."},
      {EPERM, FileCause::AccessDenied, "Permission denied."},
      {ENOSPC, FileCause::DiskFull, "The disk is full."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CauseFromErrno(c.err), c.cause) << c.err;
    EXPECT_STREQ(FileCauseText(CauseFromErrno(c.err)), c.text) << c.err;
  }
}

TEST_F(TempDir, OutputRefusesLinksAndFifos) {
  ::symlink((dir_ + "target").c_str(), (dir_ + "link").c_str());
  ::mkfifo((dir_ + "fifo").c_str(), 0600);
  FileOutput out;
  EXPECT_NE(out.Open(dir_ + "link", OpenMode::CreateTruncate), FileCause::None);
  EXPECT_FALSE(FileExists(dir_ + "target"));
  EXPECT_EQ(out.Open(dir_ + "fifo", OpenMode::CreateTruncate), FileCause::BadPath);
  ASSERT_EQ(out.Open(dir_ + "new", OpenMode::CreateTruncate), FileCause::None);
  EXPECT_TRUE(out.Write("abc"));
  EXPECT_TRUE(out.Close());
  ASSERT_EQ(out.Open(dir_ + "new", OpenMode::Append), FileCause::None);
  EXPECT_TRUE(out.Write("def"));
  EXPECT_EQ(out.Length(), 6u);
  EXPECT_TRUE(out.Truncate(4));
  EXPECT_TRUE(out.Write("!"));
  out.Close();
  std::ifstream in(dir_ + "new", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, "abcd!");
}

TEST_F(TempDir, CreateNewNeverTouchesAnExistingFile) {
  Write("taken", "keep");
  FileOutput out;
  EXPECT_EQ(out.Open(dir_ + "taken", OpenMode::CreateNew), FileCause::FileExists);
  std::ifstream in(dir_ + "taken", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "keep");
  EXPECT_EQ(out.Open(dir_ + "free", OpenMode::CreateNew), FileCause::None);
}

// Outputs one after another share one full-size write buffer: each file
// holds its own bytes alone, also when the buffer becomes free while an
// output holds bytes in its own small one.
TEST_F(TempDir, OutputsInTurnKeepTheirOwnBytes) {
  const std::string big(FileOutput::kWriteBuffer - 1, 'a');
  // Takes the shared buffer if an earlier output left it, so that `held`
  // starts with a small one of its own.
  FileOutput taker;
  ASSERT_EQ(taker.Open(dir_ + "taker", OpenMode::CreateNew), FileCause::None);
  ASSERT_TRUE(taker.Write("t"));
  FileOutput held;
  ASSERT_EQ(held.Open(dir_ + "held", OpenMode::CreateNew), FileCause::None);
  ASSERT_TRUE(held.Write("start "));
  {
    FileOutput first;
    ASSERT_EQ(first.Open(dir_ + "first", OpenMode::CreateNew), FileCause::None);
    ASSERT_TRUE(first.Write(big));
    ASSERT_TRUE(first.Write("b"));
  }
  const std::string more(FileOutput::kFirstBuffer * 2, 'c');
  ASSERT_TRUE(held.Write(more));
  ASSERT_TRUE(held.Close());
  {
    FileOutput next;
    ASSERT_EQ(next.Open(dir_ + "next", OpenMode::CreateNew), FileCause::None);
    ASSERT_TRUE(next.Write("small"));
  }
  EXPECT_EQ(test::ReadFile(dir_ + "first"), big + "b");
  EXPECT_EQ(test::ReadFile(dir_ + "held"), "start " + more);
  EXPECT_EQ(test::ReadFile(dir_ + "next"), "small");
}

TEST(FileOutputFaults, DevicesAreRefused) {
  FileOutput out;
  // /dev/full is a device: refused before anything is written.
  EXPECT_EQ(out.Open("/dev/full", OpenMode::CreateTruncate), FileCause::BadPath);
}

TEST_F(TempDir, TempFileNeverFollowsAPlantedLink) {
  test::TmpDirOverride tmpdir(dir_);
  Random r1(7), r2(7);
  // Plant a link at the first candidate name.
  std::string first;
  {
    char digits[48];
    unsigned long v = static_cast<unsigned long>(r1.Next()) + static_cast<unsigned long>(r1.Next());
    std::snprintf(digits, sizeof digits, "%05lu%lu", 0ul, v);
    first = dir_ + "_qz" + digits + ".tmp";
  }
  ::symlink((dir_ + "victim").c_str(), first.c_str());
  std::string path;
  int fd = -1;
  ASSERT_TRUE(MakeTempFileName(r2, path, fd));
  EXPECT_NE(path, first);
  EXPECT_EQ(path.rfind(dir_ + "_qz00001", 0), 0u) << path;
  EXPECT_FALSE(FileExists(dir_ + "victim"));
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::close(fd);
}

TEST_F(TempDir, WildcardsMatchStarAndQuestionOnly) {
  for (const char* n : {"a.eml", "b.eml", "ab.txt", "[x].eml"}) Write(n, "");
  ::mkdir((dir_ + "d.eml").c_str(), 0700);
  auto names = [&](const std::string& pat) {
    std::vector<std::string> out;
    for (auto& e : ListMatching(dir_ + pat))
      if (!e.isDirectory) out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names("*.eml"), (std::vector<std::string>{"[x].eml", "a.eml", "b.eml"}));
  EXPECT_EQ(names("?.eml"), (std::vector<std::string>{"a.eml", "b.eml"}));
  EXPECT_EQ(names("[x].eml"), (std::vector<std::string>{"[x].eml"}));
  EXPECT_TRUE(names("*.zip").empty());
  // A NUL ends the text for the system, which would list another directory.
  EXPECT_TRUE(names(std::string("\0/*", 3)).empty());
}

// A link to a directory lists as a directory, a link to a file as a file.
TEST_F(TempDir, LinksListAsWhatTheyPointTo) {
  Write("f.eml", "");
  ::mkdir((dir_ + "d").c_str(), 0700);
  ASSERT_EQ(::symlink((dir_ + "d").c_str(), (dir_ + "ld.eml").c_str()), 0);
  ASSERT_EQ(::symlink((dir_ + "f.eml").c_str(), (dir_ + "lf.eml").c_str()), 0);
  std::vector<std::string> dirs, files;
  for (auto& e : ListMatching(dir_ + "*.eml")) (e.isDirectory ? dirs : files).push_back(e.name);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(dirs, std::vector<std::string>{"ld.eml"});
  EXPECT_EQ(files, (std::vector<std::string>{"f.eml", "lf.eml"}));
}

// Encoders read in small blocks from a read-ahead: whatever the block sizes,
// the bytes and offsets are the file's and blocks are full until the last.
TEST_F(TempDir, BinaryInputBlocksAtAnySize) {
  std::string data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>(i * 7 + i / 256);
  Write("in.bin", data);
  for (std::size_t block : {1u, 200u, 624u, 65535u, 65536u, 70000u}) {
    BinaryInput in;
    ASSERT_EQ(in.Open(dir_ + "in.bin"), FileCause::None);
    std::string got, buf(block, '\0');
    for (std::size_t n; (n = in.Read(buf.data(), block)) > 0;) {
      got.append(buf.data(), n);
      if (got.size() < data.size()) {
        ASSERT_EQ(n, block);
      }
      ASSERT_EQ(in.Tell(), got.size());
    }
    EXPECT_EQ(got, data) << block;
  }
}

TEST(Paths, SplitAndSlash) {
  EXPECT_EQ(DirectoryPart("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(NamePart("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(DirectoryPart("c.txt"), "");
  EXPECT_EQ(WithTrailingSlash("/x"), "/x/");
  EXPECT_EQ(WithTrailingSlash(""), "");
  EXPECT_EQ(CurrentDirectory().back(), '/');
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

class FileMoves : public TempDir {};

TEST_F(FileMoves, MoveNeverReplacesAndOpeningIsCheckedFirst) {
  Write("a", "A");
  Write("taken", "T");
  EXPECT_EQ(MoveFileNoReplace(dir_ + "a", dir_ + "taken"), EEXIST);
  EXPECT_TRUE(FileExists(dir_ + "a"));
  EXPECT_EQ(MoveFileNoReplace(dir_ + "a", dir_ + "a"), 0);  // onto its own name
  EXPECT_EQ(MoveFileNoReplace(dir_ + "a", dir_ + "b"), 0);
  EXPECT_FALSE(FileExists(dir_ + "a"));
  EXPECT_EQ(MoveFileNoReplace(dir_ + "gone", dir_ + "c"), ENOENT);
  EXPECT_EQ(MoveFileNoReplace(dir_ + "b", dir_ + "nodir/b"), ENOENT);
  std::ifstream in(dir_ + "b");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "A");

  Write("unreadable", "x");
  ::chmod((dir_ + "unreadable").c_str(), 0);
  struct Case {
    std::string path;
    OpenProblem expected;
  } cases[] = {
      {dir_ + "b", OpenProblem::None},
      {dir_ + "missing", OpenProblem::FileNotFound},
      {dir_ + "nodir/x", OpenProblem::PathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(ProbeForOpening(c.path), c.expected) << c.path;
  if (::geteuid() != 0) {
    EXPECT_EQ(ProbeForOpening(dir_ + "unreadable"), OpenProblem::AccessDenied);
  }
}

TEST_F(FileMoves, AcrossFileSystemsTheFileIsCopiedThenRemoved) {
  struct stat here {
  }, shm{};
  if (::stat(dir_.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  char pattern[] = "/dev/shm/korv_move_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string other = std::string(pattern) + "/";
  Write("big", std::string(200000, 'z'));
  ::chmod((dir_ + "big").c_str(), 0640);
  std::ofstream(other + "taken") << "T";
  EXPECT_EQ(MoveFileNoReplace(dir_ + "big", other + "taken"), EEXIST);
  EXPECT_TRUE(FileExists(dir_ + "big"));
  EXPECT_EQ(MoveFileNoReplace(dir_ + "big", other + "big"), 0);
  EXPECT_FALSE(FileExists(dir_ + "big"));
  struct stat st {};
  ASSERT_EQ(::stat((other + "big").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 200000);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::system(("rm -rf '" + other + "'").c_str());
}

TEST_F(FileMoves, AFolderGivesItsOwnFilesSorted) {
  Write("b.eml", "b");
  Write("a.eml", "a");
  ::mkdir((dir_ + "sub").c_str(), 0700);
  Write("sub/deep.eml", "d");
  EXPECT_EQ(FilesInFolder(dir_), (std::vector<std::string>{dir_ + "a.eml", dir_ + "b.eml"}));
  EXPECT_EQ(FilesInFolder(dir_.substr(0, dir_.size() - 1)).size(), 2u);  // without the "/"
  EXPECT_TRUE(FilesInFolder(dir_ + "none").empty());
}

// A directory named as an input: a maildir gives its messages by name across
// new/ and cur/; a tree is walked in name order, never through a link to a
// directory (one pointing back up would loop, one pointing out would leave
// the tree), while a link to a file is read like the file.
TEST_F(FileMoves, DirectoriesNamedAsInputs) {
  for (const char* d : {"md", "md/cur", "md/new", "md/tmp", "md/.Sent", "md/.Sent/cur",
                        "md/.Sent/new", "tree", "tree/b", "tree/a", "outside"})
    ::mkdir((dir_ + d).c_str(), 0700);
  Write("md/cur/300.host:2,S", "x");
  Write("md/new/200.host", "x");
  Write("md/cur/100.host:2,S", "x");
  Write("md/tmp/400.host", "x");   // still being delivered
  Write("md/dovecot.index", "x");  // the store's own file
  Write("md/.Sent/cur/50.host:2,S", "x");
  Write("tree/z.eml", "x");
  Write("tree/b/m.eml", "x");
  Write("tree/a/m.eml", "x");
  Write("outside/secret.eml", "x");
  ::symlink("..", (dir_ + "tree/a/up").c_str());
  ::symlink((dir_ + "outside").c_str(), (dir_ + "tree/out").c_str());
  ::symlink((dir_ + "outside/secret.eml").c_str(), (dir_ + "tree/linked.eml").c_str());
  ::mkfifo((dir_ + "tree/fifo").c_str(), 0600);

  std::vector<std::string> files;
  EXPECT_EQ(ExpandDirectory(dir_ + "md", false, files), DirectoryInput::Maildir);
  EXPECT_EQ(files, (std::vector<std::string>{dir_ + "md/cur/100.host:2,S", dir_ + "md/new/200.host",
                                             dir_ + "md/cur/300.host:2,S"}));
  files.clear();
  EXPECT_EQ(ExpandDirectory(dir_ + "md/", true, files), DirectoryInput::Maildir);
  EXPECT_EQ(files, (std::vector<std::string>{dir_ + "md/cur/100.host:2,S", dir_ + "md/new/200.host",
                                             dir_ + "md/cur/300.host:2,S",
                                             dir_ + "md/.Sent/cur/50.host:2,S"}));
  files.clear();
  EXPECT_EQ(ExpandDirectory(dir_ + "tree", false, files), DirectoryInput::Other);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(ExpandDirectory(dir_ + "tree", true, files), DirectoryInput::Tree);
  EXPECT_EQ(files, (std::vector<std::string>{dir_ + "tree/linked.eml", dir_ + "tree/z.eml",
                                             dir_ + "tree/a/m.eml", dir_ + "tree/b/m.eml"}));
}

}  // namespace
}  // namespace korv
