// SPDX-License-Identifier: MIT
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korv {

// Reads a whole regular file into memory under a size limit, and reads back an open file through a
// duplicate descriptor. Type and size are checked on the opened descriptor, not the path, so the
// file judged is the file read; the text stays empty unless the result is Read. FileReadBack holds
// its duplicate until destruction and reads at explicit offsets, because the duplicate shares its
// file position with the original.
WholeFileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text) {
  text.clear();
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? WholeFileResult::Missing : WholeFileResult::Failed;
  struct stat st {};
  WholeFileResult result = WholeFileResult::Read;
  if (::fstat(fd, &st) != 0) {
    result = WholeFileResult::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    result = WholeFileResult::NotRegular;
  } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    result = WholeFileResult::TooLarge;
  }
  if (result != WholeFileResult::Read) {
    ::close(fd);
    return result;
  }
  text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // The file may grow while it is read: one byte over the limit is enough to tell.
  char extra = 0;
  for (;;) {
    // Once the text is full, or when it has no size at all, a one-byte read into extra tells the
    // end from further data.
    char* p = got < text.size() ? text.data() + got : &extra;
    std::size_t want = got < text.size() ? text.size() - got : 1;
    ssize_t n = ::read(fd, p, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = WholeFileResult::Failed;
      break;
    }
    if (n == 0) break;
    if (got >= text.size()) {
      result = WholeFileResult::TooLarge;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (result != WholeFileResult::Read) {
    text.clear();
    return result;
  }
  text.resize(got);  // it shrank meanwhile
  return result;
}

// The duplicate stays usable after the caller closes fd; a negative fd or a failed duplication
// leaves -1, and Size then returns false.
FileReadBack::FileReadBack(int fd) : fd_(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1) {}

FileReadBack::~FileReadBack() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileReadBack::Size(uint64_t& size) const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool FileReadBack::ReadAll(char* buffer, std::size_t size) const {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd_, buffer + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before size bytes, so a partly filled buffer counts as failure.
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace korv
