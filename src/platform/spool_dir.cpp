// SPDX-License-Identifier: MIT
#include "platform/spool_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/temp_file.h"

namespace korv {

// Fills a directory with files that take their final names only when complete. Write gathers bytes
// in memory, Flush hands them to the descriptor, and Commit closes and renames. A failed write
// sets a flag that makes later Writes and the Commit fail until Create succeeds again.
SpoolDir::~SpoolDir() {
  if (path_.empty()) return;
  // Only what this program put there: plain names, no directories.
  if (DIR* d = ::opendir(path_.c_str())) {
    // Names are collected first, so that nothing is unlinked while readdir is still walking the
    // directory.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : names) ::unlink((path_ + name).c_str());
  }
  ::rmdir(path_.c_str());
}

bool SpoolDir::Create() {
  std::string pattern = TempDirectory() + "korv32-spool-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  if (!::mkdtemp(pattern.data())) return false;
  path_ = pattern + "/";
  return true;
}

SpoolFile::~SpoolFile() { Discard(); }

bool SpoolFile::Create(const std::string& path) {
  Discard();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  path_ = path;
  failed_ = false;
  return true;
}

bool SpoolFile::Write(const char* p, std::size_t n) {
  constexpr std::size_t kBlock = 256 * 1024;
  if (failed_) return false;
  // With 262,000 bytes gathered, 200 more would pass 262,144, so the 262,000 go out first. A
  // single chunk above the block size is still gathered whole.
  if (buf_.size() + n > kBlock && !Flush()) return false;
  buf_.insert(buf_.end(), p, p + n);
  return true;
}

bool SpoolFile::Flush() {
  const char* p = buf_.data();
  std::size_t n = buf_.size();
  while (n > 0 && !failed_) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failed_ = true;
      break;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  buf_.clear();
  return !failed_;
}

bool SpoolFile::Commit(const std::string& finalPath) {
  if (fd_ < 0) return false;
  // Its result is picked up through `failed_` below, since the descriptor must be closed either
  // way.
  Flush();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (failed_ || !closed || ::rename(path_.c_str(), finalPath.c_str()) != 0) {
    ::unlink(path_.c_str());
    path_.clear();
    return false;
  }
  // An empty path leaves the destructor's Discard nothing to unlink.
  path_.clear();
  return true;
}

void SpoolFile::Discard() {
  buf_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace korv
