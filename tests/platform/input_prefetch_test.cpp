// SPDX-License-Identifier: MIT
// Reading a list ahead: the bytes handed over are the file's, and a file
// this process has changed since it was read ahead is never handed over
// stale.
#include "platform/input_prefetch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/output.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

std::string Contents(ByteSource& source) {
  std::string s(static_cast<std::size_t>(source.Size()), '\0');
  EXPECT_EQ(source.ReadAt(0, s.data(), s.size()), static_cast<long>(s.size()));
  char more;
  EXPECT_EQ(source.ReadAt(s.size(), &more, 1), 0);
  return s;
}

std::vector<std::string> MakeList(const ScratchDir& dir, std::size_t n) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < n; ++i)
    paths.push_back(dir.Write("in" + std::to_string(i) + ".txt", "file " + std::to_string(i)));
  return paths;
}

// Gives the reader time to run ahead of the first entry taken.
void LetItRead() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

TEST(InputPrefetch, HandsOverSmallRegularFilesOnly) {
  ScratchDir dir;
  std::vector<std::string> paths = MakeList(dir, 12);
  paths[3] = dir.Write("big.txt", std::string(InputPrefetch::kLargestFile + 1, 'x'));
  paths[4] = dir / "missing.txt";
  paths[5] = dir / "fifo";
  ASSERT_EQ(::mkfifo(paths[5].c_str(), 0600), 0);  // never waited on
  paths[6] = dir.Path();
  paths[7] = dir.Write("empty.txt", "");
  InputPrefetch ahead(paths);
  LetItRead();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    std::unique_ptr<ByteSource> got = ahead.Take(i);
    if (i >= 3 && i <= 6) {
      EXPECT_EQ(got, nullptr);  // read at its turn, with the errors it has
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(Contents(*got), ReadFile(paths[i]));
    }
  }
}

TEST(InputPrefetch, EntriesPassedOverAndShortListsCostNothing) {
  ScratchDir dir;
  std::vector<std::string> paths = MakeList(dir, 300);  // more than the window
  {
    InputPrefetch ahead(paths);
    LetItRead();
    ASSERT_NE(ahead.Take(0), nullptr);
    for (std::size_t i : {1u, 150u, 299u}) {
      // Far ahead of the reader, or already read: either way right, or
      // left to the caller.
      std::unique_ptr<ByteSource> got = ahead.Take(i);
      if (got) {
        EXPECT_EQ(Contents(*got), ReadFile(paths[i]));
      }
    }
  }
  {
    std::vector<std::string> few(paths.begin(), paths.begin() + InputPrefetch::kFewestFiles - 1);
    InputPrefetch ahead(few);
    LetItRead();
    EXPECT_EQ(ahead.Take(0), nullptr);
  }
  {
    InputPrefetch ahead(paths);  // stopped before reading all: joins cleanly
  }
}

TEST(InputPrefetch, FilesChangedAfterTheyWereReadAreReadAgain) {
  ScratchDir dir;
  std::vector<std::string> paths = MakeList(dir, 20);
  InputPrefetch ahead(paths);
  LetItRead();
  ASSERT_NE(ahead.Take(0), nullptr);

  // Written in place (a section joined onto a file listed later).
  FileOutput append;
  ASSERT_EQ(append.Open(paths[5], OpenMode::Append), FileCause::None);
  append.Write(std::string(" joined"));
  ASSERT_TRUE(append.Close());
  // Replaced by a finished output.
  FileOutput staged;
  ASSERT_EQ(staged.OpenStaged(paths[9]), FileCause::None);
  staged.Write(std::string("replaced"));
  ASSERT_EQ(staged.Commit(paths[9], true), FileCause::None);
  // Removed.
  ASSERT_TRUE(RemoveFile(paths[12]));

  for (std::size_t i : {5u, 9u, 12u}) {
    SCOPED_TRACE(i);
    std::unique_ptr<ByteSource> got = ahead.Take(i);
    // Nothing stale: the file as it is now (read again if need be), or
    // nothing for the removed one, which the caller then fails to open.
    if (got) {
      EXPECT_EQ(Contents(*got), ReadFile(paths[i]));
    }
    if (i == 12) {
      EXPECT_EQ(got, nullptr);
    }
  }
  EXPECT_EQ(ReadFile(paths[5]), "file 5 joined");
  EXPECT_EQ(ReadFile(paths[9]), "replaced");
}

// A file still being written: one that grew while it was read is read at
// its turn; one written to after it was read ahead says so, so that a
// section running into its end is not taken as whole.
TEST(InputPrefetch, AFileWrittenToAfterItWasReadAheadSaysItGrew) {
  ScratchDir dir;
  std::vector<std::string> paths = MakeList(dir, 12);
  InputPrefetch ahead(paths);
  LetItRead();
  std::unique_ptr<ByteSource> got = ahead.Take(3);
  ASSERT_NE(got, nullptr);
  EXPECT_FALSE(got->Grew());
  std::ofstream(paths[3], std::ios::app) << " and more";
  EXPECT_TRUE(got->Grew());
  EXPECT_EQ(Contents(*got), "file 3");
}

}  // namespace
}  // namespace korv::test
