// SPDX-License-Identifier: MIT
#include "platform/stream_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korv {

namespace {

// Far beyond any input, and still far from overflowing when added to.
constexpr uint64_t kUnknownEnd = uint64_t{1} << 62;

// A file for reading and writing that no other process can reach: made
// without a name where the file system allows (and never to be given one),
// else under a name removed at once.
int OpenHoldFile(const std::string& dir) {
  const std::string at = dir.empty() ? std::string(".") : dir;
  const int dirFd = ::open(at.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return -1;
  int fd = ::openat(dirFd, ".", O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    static std::atomic<unsigned> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, ".korv32-held-%ld-%u.tmp", static_cast<long>(::getpid()),
                  counter.fetch_add(1));
    fd = ::openat(dirFd, name, O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) ::unlinkat(dirFd, name, 0);
  }
  ::close(dirFd);
  return fd;
}

}  // namespace

StreamSource::StreamSource(int fd, std::string holdDirectory, std::size_t window)
    : fd_(fd),
      holdDirectory_(std::move(holdDirectory)),
      capacity_(std::max<std::size_t>(window, 2)),
      window_(new char[capacity_]) {}

StreamSource::~StreamSource() {
  if (heldFd_ >= 0) ::close(heldFd_);
}

bool StreamSource::NeedsStream(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
}

uint64_t StreamSource::Size() const { return ended_ ? start_ + length_ : kUnknownEnd; }

long StreamSource::ReadAt(uint64_t offset, char* dst, std::size_t n) {
  if (n == 0) return 0;
  if (offset < start_) return ReadHeld(offset, dst, n);
  while (offset >= start_ + length_) {
    if (ended_) return 0;
    if (!ReadMore()) return ended_ ? 0 : -1;
  }
  const auto at = static_cast<std::size_t>(offset - start_);
  const std::size_t count = std::min(n, length_ - at);
  std::memcpy(dst, window_.get() + at, count);
  return static_cast<long>(count);
}

bool StreamSource::ReadMore() {
  if (cause_ != FileCause::None) return false;
  // The newer half stays: what is read again lies just behind the reader.
  if (length_ == capacity_) Drop(capacity_ / 2);
  for (;;) {
    const ssize_t r = ::read(fd_, window_.get() + length_, capacity_ - length_);
    if (r > 0) {
      length_ += static_cast<std::size_t>(r);
      return true;
    }
    if (r == 0) {
      ended_ = true;
      return false;
    }
    // A stop signal is answered by the run once the read returns.
    if (errno == EINTR) continue;
    cause_ = CauseFromErrno(errno);
    return false;
  }
}

void StreamSource::Drop(std::size_t k) {
  if (holds_ > 0 && heldFrom_ < start_ + k) {
    const uint64_t from = std::max(heldFrom_, start_);
    const auto skip = static_cast<std::size_t>(from - start_);
    if (!KeepHeld(window_.get() + skip, k - skip)) heldLost_ = true;
  }
  std::memmove(window_.get(), window_.get() + k, length_ - k);
  start_ += k;
  length_ -= k;
}

bool StreamSource::KeepHeld(const char* p, std::size_t n) {
  if (heldLost_) return false;
  if (heldFd_ < 0 && (heldFd_ = OpenHoldFile(holdDirectory_)) < 0) return false;
  while (n > 0) {
    const ssize_t w = ::pwrite(heldFd_, p, n, static_cast<off_t>(heldLength_));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
    heldLength_ += static_cast<uint64_t>(w);
  }
  return true;
}

long StreamSource::ReadHeld(uint64_t offset, char* dst, std::size_t n) {
  if (holds_ == 0 || heldLost_ || heldFd_ < 0 || offset < heldFrom_ ||
      offset - heldFrom_ >= heldLength_) {
    cause_ = FileCause::ReadOnce;
    return -1;
  }
  const uint64_t at = offset - heldFrom_;
  n = static_cast<std::size_t>(std::min<uint64_t>(n, heldLength_ - at));
  for (;;) {
    const ssize_t r = ::pread(heldFd_, dst, n, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      cause_ = r < 0 ? CauseFromErrno(errno) : FileCause::ReadOnce;
      return -1;
    }
    return static_cast<long>(r);
  }
}

void StreamSource::Hold(uint64_t offset) {
  // Bytes already gone can't be held; a later hold inside an earlier one
  // keeps the earlier start.
  if (holds_++ == 0) heldFrom_ = std::max(offset, start_);
}

void StreamSource::Release() {
  if (holds_ == 0 || --holds_ > 0) return;
  if (heldFd_ >= 0) ::close(heldFd_);
  heldFd_ = -1;
  heldLength_ = 0;
  heldLost_ = false;
}

}  // namespace korv
