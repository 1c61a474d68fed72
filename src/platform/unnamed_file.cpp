// SPDX-License-Identifier: MIT
#include "platform/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace korv {

namespace {

// Without CAP_DAC_READ_SEARCH (or on older kernels) a descriptor can't be
// linked by itself (AT_EMPTY_PATH gives ENOENT); its /proc/self/fd entry can.
// Once refused, the first way is not tried again.
std::atomic<bool> gEmptyPathRefused{false};

// -1 not decided yet, 0 off, 1 on.
std::atomic<int> gAllowed{-1};
std::atomic<int> gSimulatedRefusal{0};

}  // namespace

int OpenUnnamedFile(int dirFd, int& err) {
  if (const int refused = gSimulatedRefusal.load(std::memory_order_relaxed)) {
    err = refused;
    return -1;
  }
  const int fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  err = fd < 0 ? errno : 0;
  return fd;
}

bool UnnamedFilesUnsupported(int err) {
  // EISDIR: a kernel that does not know O_TMPFILE opens the directory itself;
  // EOPNOTSUPP/EINVAL: a file system that can't make unnamed files.
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

int NameUnnamedFile(int fd, int dirFd, const std::string& name) {
  if (!gEmptyPathRefused.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return errno;
    // ENOENT is also a directory that vanished; the /proc way tells.
  }
  char self[48];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, self, dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    gEmptyPathRefused.store(true, std::memory_order_relaxed);
    return 0;
  }
  return errno;
}

bool UnnamedFilesAllowed() {
  int allowed = gAllowed.load(std::memory_order_relaxed);
  if (allowed < 0) {
    // An unnamed file that can't be named would lose its data: without the
    // /proc way, unprivileged linking may fail, so named files are used.
    allowed = ::access("/proc/self/fd", X_OK) == 0 ? 1 : 0;
    gAllowed.store(allowed, std::memory_order_relaxed);
  }
  return allowed == 1;
}

void SimulateUnnamedFileRefusal(int err) { gSimulatedRefusal.store(err); }

}  // namespace korv
