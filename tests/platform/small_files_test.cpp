// SPDX-License-Identifier: MIT
// Reading and replacing small whole files: only regular files, never a
// device, FIFO or what a link leads to unless that is a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/replace_file.h"
#include "platform/whole_file.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

TEST(ReadRegularFile, OnlyASmallRegularFileIsRead) {
  ScratchDir dir;
  std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink(dir.Write("real", "abc"), dir / "link");
  dir.Write("big", std::string(2000, 'x'));
  fs::create_directory(dir / "sub");
  struct Case {
    std::string path;
    WholeFileResult want;
    const char* text;
  } cases[] = {
      {dir / "real", WholeFileResult::Read, "abc"},
      {dir / "link", WholeFileResult::Read, "abc"},  // a link to a regular file is read
      {dir / "none", WholeFileResult::Missing, ""},
      {dir / "real/x", WholeFileResult::Missing, ""},
      {fifo, WholeFileResult::NotRegular, ""},  // and does not wait for a writer
      {dir / "zero", WholeFileResult::NotRegular, ""},
      {dir / "sub", WholeFileResult::NotRegular, ""},
      {dir / "big", WholeFileResult::TooLarge, ""},
  };
  for (const Case& c : cases) {
    std::string text = "old";
    EXPECT_EQ(ReadRegularFile(c.path, 1000, text), c.want) << c.path;
    EXPECT_EQ(text, c.text) << c.path;
  }
}

TEST(ReplaceRegularFile, ReplacesOnlyRegularFiles) {
  ScratchDir dir;
  std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir / "to-fifo");
  fs::create_symlink(dir / "gone", dir / "dangling");
  fs::create_directory(dir / "sub");
  fs::create_symlink(dir / "sub", dir / "to-dir");
  for (const std::string& refused :
       {fifo, dir / "to-fifo", dir / "dangling", dir / "sub", dir / "to-dir"}) {
    EXPECT_FALSE(ReplaceRegularFile(refused, "new")) << refused;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(dir / "to-fifo"));
  EXPECT_FALSE(fs::exists(dir / "gone"));
  EXPECT_TRUE(fs::is_empty(dir / "sub"));

  // A regular file, and one behind a link, are replaced whole; the link stays.
  std::string real = dir.Write("real", "old");
  ::chmod(real.c_str(), 0640);
  fs::create_symlink(real, dir / "to-real");
  EXPECT_TRUE(ReplaceRegularFile(dir / "to-real", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "to-real"));
  EXPECT_EQ(ReadFile(real), "new");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
  // A missing file is made with its directories, which are private.
  EXPECT_TRUE(ReplaceRegularFile(dir / "a/b/new.ini", "x"));
  EXPECT_EQ(ReadFile(dir / "a/b/new.ini"), "x");
  EXPECT_EQ(fs::status(dir / "a").permissions() & fs::perms::all, fs::perms(0700));
  // Nothing is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a/b"), fs::directory_iterator()), 1);
}

TEST(MakeDirectories, MakesParentsAndReportsWhatStopsIt) {
  ScratchDir dir;
  EXPECT_TRUE(MakeDirectories(dir / "x/y/z/", 0777));
  EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
  EXPECT_TRUE(MakeDirectories(dir / "x/y", 0777));  // already there
  dir.Write("file", "");
  int err = 0;
  EXPECT_FALSE(MakeDirectories(dir / "file/sub/", 0777, &err));
  EXPECT_EQ(err, ENOTDIR);
  EXPECT_FALSE(MakeDirectories(dir / "file", 0777, &err));
}

}  // namespace
}  // namespace korv::test
