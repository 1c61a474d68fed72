// SPDX-License-Identifier: MIT
#include "platform/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/files.h"
#include "platform/unnamed_file.h"

namespace korv {

std::string TempDirectory() {
  const char* t = std::getenv("TMPDIR");
  std::string dir = (t && *t) ? t : "/tmp";
  return WithTrailingSlash(dir);
}

bool MakeTempFileName(Random& random, std::string& path, int& fd) {
  path.clear();
  fd = -1;
  const std::string base = TempDirectory() + "_qz";
  for (unsigned long n = 0; n < 99999; ++n) {
    char digits[48];
    if (base.size() < 240) {
      unsigned long r =
          static_cast<unsigned long>(random.Next()) + static_cast<unsigned long>(random.Next());
      std::snprintf(digits, sizeof digits, "%05lu%lu", n, r);
    } else {
      std::snprintf(digits, sizeof digits, "%05lu", n);
    }
    std::string candidate = base + digits + ".tmp";
    // Created exclusively: an existing file or link at the name is never
    // opened or followed, so nothing planted there can be written through.
    int f = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f >= 0) {
      path = candidate;
      fd = f;
      return true;
    }
    if (errno != EEXIST) return false;  // the directory itself is unusable
  }
  return false;
}

PrivateCopy::~PrivateCopy() {
  if (fd_ >= 0) ::close(fd_);
  if (nameKept_) ::unlink(path_.c_str());
}

bool PrivateCopy::Hold(int fd, std::string name) {
  fd_ = fd;
  name_ = std::move(name);
  if (!UnnamedFilesAllowed()) {
    // No way to open the file by its descriptor: it keeps its name, and is
    // removed with this object.
    if (name_.empty()) return false;
    path_ = name_;
    nameKept_ = true;
    return true;
  }
  if (!name_.empty()) ::unlink(name_.c_str());
  char self[48];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  path_ = self;
  return true;
}

bool PrivateCopy::Create(Random& random) {
  if (fd_ >= 0) return false;
  if (UnnamedFilesAllowed()) {
    // O_EXCL: the file can never be given a name, not even through /proc.
    const int fd = ::open(TempDirectory().c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return Hold(fd, std::string());
    if (!UnnamedFilesUnsupported(errno)) return false;
  }
  return CreateNamed(random);
}

bool PrivateCopy::CreateNamed(Random& random) {
  if (fd_ >= 0) return false;
  std::string name;
  int fd = -1;
  if (!MakeTempFileName(random, name, fd)) return false;
  if (Hold(fd, std::move(name))) return true;
  ::close(fd);
  fd_ = -1;
  return false;
}

int PrivateCopy::Writer() const { return fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1; }

}  // namespace korv
