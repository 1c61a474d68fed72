// SPDX-License-Identifier: MIT
#include "platform/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korv {

long ReadFull(ByteSource& source, uint64_t offset, char* dst, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const long r = source.ReadAt(offset + got, dst + got, n - got);
    if (r < 0) return got > 0 ? static_cast<long>(got) : -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<long>(got);
}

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
  // Nothing past the size the file had when it was opened: asking there
  // costs no system call either, which counts for many small inputs. A
  // file of size 0 may still have bytes to give (those of /proc do).
  if (size_ > 0) {
    if (offset >= size_) return 0;
    n = static_cast<std::size_t>(std::min<uint64_t>(n, size_ - offset));
  }
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, dst + got, n - got, static_cast<off_t>(offset + got));
    if (r > 0) {
      got += static_cast<std::size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    // The bytes before a failure are good; the next read meets it again.
    if (got > 0) break;
    if (r == 0 && size_ == 0) return 0;
    // An end before the size: the file was cut while it was read.
    cause_ = r == 0 ? FileCause::InputChanged : CauseFromErrno(errno);
    return -1;
  }
  return static_cast<long>(got);
}

bool FileSource::Grew() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) > size_;
}

}  // namespace korv
