// SPDX-License-Identifier: MIT
#include "platform/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korv {

FileOutput::~FileOutput() { Close(); }

FileCause FileOutput::Open(const std::string& path, OpenMode mode) {
  Close();
  ResetFailure();
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  if (mode == OpenMode::CreateTruncate) flags |= O_TRUNC;
  if (mode == OpenMode::CreateNew) flags |= O_EXCL;
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return CauseFromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A FIFO or device at the output path: never write to it unasked.
    ::close(fd);
    return FileCause::BadPath;
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  if (mode == OpenMode::Append && ::lseek(fd, 0, SEEK_END) < 0) {
    int err = errno;
    ::close(fd);
    return CauseFromErrno(err);
  }
  fd_ = fd;
  path_ = path;
  return FileCause::None;
}

void FileOutput::Adopt(int fd, const std::string& path) {
  Close();
  ResetFailure();
  fd_ = fd;
  path_ = path;
}

bool FileOutput::Write(const void* data, std::size_t n) {
  if (fd_ < 0) {
    Fail(FileCause::Generic);
    return false;
  }
  if (Failed()) return false;
  const char* p = static_cast<const char*>(data);
  if (held_ + n > kWriteBuffer && !Drain()) return false;
  if (n >= kWriteBuffer) return WriteThrough(p, n);
  if (!pending_) pending_.reset(new char[kWriteBuffer]);
  std::memcpy(pending_.get() + held_, p, n);
  held_ += n;
  return true;
}

bool FileOutput::WriteThrough(const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd_, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail(CauseFromErrno(errno));
      return false;
    }
    if (w == 0) {
      Fail(FileCause::DiskFull);
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool FileOutput::Drain() {
  if (held_ == 0) return !Failed();
  std::size_t n = held_;
  held_ = 0;
  return WriteThrough(pending_.get(), n);
}

bool FileOutput::Flush() {
  if (fd_ >= 0 && !Failed()) Drain();
  return !Failed();
}

uint64_t FileOutput::Length() const {
  if (fd_ < 0) return 0;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return held_;
  // Every write goes at the end, so what is held follows the file's bytes.
  return static_cast<uint64_t>(st.st_size) + held_;
}

bool FileOutput::Truncate(uint64_t length) {
  if (fd_ < 0) return false;
  if (!Flush()) return false;
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    Fail(CauseFromErrno(errno));
    return false;
  }
  // Writes go on at the (new) end.
  ::lseek(fd_, 0, SEEK_END);
  return true;
}

bool FileOutput::SeekTo(uint64_t offset) {
  if (fd_ < 0 || !Flush()) return false;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    Fail(CauseFromErrno(errno));
    return false;
  }
  return true;
}

bool FileOutput::Close() {
  if (fd_ < 0) return !Failed();
  if (!Failed()) Drain();
  held_ = 0;
  if (::close(fd_) != 0) Fail(CauseFromErrno(errno));
  fd_ = -1;
  return !Failed();
}

}  // namespace korv
