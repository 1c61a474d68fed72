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
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  cause = FileCause::None;
  return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<uint64_t>(st.st_size)));
}

long FileSource::ReadAt(uint64_t offset, char* dst, std::size_t n) {
  for (;;) {
    ssize_t r = ::pread(fd_, dst, n, static_cast<off_t>(offset));
    if (r >= 0) return static_cast<long>(r);
    if (errno == EINTR) continue;
    cause_ = CauseFromErrno(errno);
    return -1;
  }
}

}  // namespace korv
