// SPDX-License-Identifier: MIT
#include "platform/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korv {

long MemorySource::ReadAt(uint64_t offset, char* dst, std::size_t n) {
  if (offset >= data_.size()) return 0;
  std::size_t count = std::min<std::size_t>(n, data_.size() - offset);
  std::memcpy(dst, data_.data() + offset, count);
  return static_cast<long>(count);
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<FileSource> FileSource::Open(const std::string& path, FileCause& cause) {
  // O_NONBLOCK so that opening a FIFO never hangs; it is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    cause = CauseFromErrno(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    cause = CauseFromErrno(errno);
    ::close(fd);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    cause = FileCause::BadPath;
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    cause = FileCause::InvalidFile;
    ::close(fd);
    return nullptr;
  }
  // O_NONBLOCK stays set: on a regular file it changes nothing, and
  // clearing it would cost two more system calls for every input.
  cause = FileCause::None;
  return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<uint64_t>(st.st_size)));
}

long FileSource::ReadAt(uint64_t offset, char* dst, std::size_t n) {
  // A regular file read short has ended there: asking again past that point
  // would only return 0 (one more system call for every small input).
  if (offset >= end_) return 0;
  for (;;) {
    ssize_t r = ::pread(fd_, dst, n, static_cast<off_t>(offset));
    if (r >= 0) {
      if (static_cast<std::size_t>(r) < n) end_ = offset + static_cast<uint64_t>(r);
      return static_cast<long>(r);
    }
    if (errno == EINTR) continue;
    cause_ = CauseFromErrno(errno);
    return -1;
  }
}

}  // namespace korv
