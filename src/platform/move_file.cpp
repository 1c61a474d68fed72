// SPDX-License-Identifier: MIT
#include "platform/move_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/entry_changes.h"
#include "platform/files.h"

namespace korv {

namespace {

// Copies `from` into a new file `to` (never an existing one) with the
// original's permission bits. A partial copy is removed. 0 or errno.
int CopyToNewFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(in);
    return err;
  }
  const int out =
      ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 07777);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return err;
  }
  int err = 0;
  char buffer[65536];
  while (err == 0) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    for (ssize_t done = 0; done < n && err == 0;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno != EINTR) err = errno;
        continue;
      }
      done += w;
    }
  }
  ::close(in);
  if (::close(out) != 0 && err == 0) err = errno;
  if (err != 0) ::unlink(to.c_str());
  return err;
}

}  // namespace

int MoveFileNoReplace(const std::string& from, const std::string& to) {
  if (from == to) return FileExists(from) ? 0 : ENOENT;
  EntryChangeScope change;
  // The kernel refuses to replace an existing target here, so there is no
  // window between a test and the rename.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  if (err == EXDEV) {
    // Another file system: copy (which never overwrites), then remove the original.
    if (const int copyErr = CopyToNewFile(from, to)) return copyErr;
    if (::unlink(from.c_str()) != 0) {
      const int unlinkErr = errno;
      ::unlink(to.c_str());
      return unlinkErr;
    }
    return 0;
  }
  if (err == EINVAL || err == ENOSYS) {
    // No RENAME_NOREPLACE on this file system: a hard link fails on an existing target.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
      const int unlinkErr = errno;
      ::unlink(to.c_str());
      return unlinkErr;
    }
    return 0;
  }
  return err;
}

OpenProblem ProbeForOpening(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == EACCES) return OpenProblem::AccessDenied;
    const std::string dir = DirectoryPart(path);
    if (!dir.empty() && !IsDirectory(dir)) return OpenProblem::PathNotFound;
    return OpenProblem::FileNotFound;
  }
  if (::access(path.c_str(), R_OK) != 0) return OpenProblem::AccessDenied;
  return OpenProblem::None;
}

}  // namespace korv
