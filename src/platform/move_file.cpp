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

// The directory a path's last component is in, opened once so that every
// step of a move names the same two directories, whatever is renamed or
// linked meanwhile.
class ParentDir {
 public:
  explicit ParentDir(const std::string& path) {
    const std::string dir = DirectoryPart(path);
    fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    err_ = fd_ < 0 ? errno : 0;
  }
  ~ParentDir() {
    if (fd_ >= 0) ::close(fd_);
  }
  ParentDir(const ParentDir&) = delete;
  ParentDir& operator=(const ParentDir&) = delete;
  int Fd() const { return fd_; }
  int Error() const { return err_; }

 private:
  int fd_ = -1;
  int err_ = 0;
};

// Copies `from` into a new file `to` (never an existing one) with the
// original's permission bits. A partial copy is removed. 0 or errno.
int CopyToNewFile(const ParentDir& fromDir, const std::string& from, const ParentDir& toDir,
                  const std::string& to) {
  const int in = ::openat(fromDir.Fd(), from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(in);
    return err;
  }
  const int out =
      ::openat(toDir.Fd(), to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
               st.st_mode & 07777);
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
  if (err != 0) ::unlinkat(toDir.Fd(), to.c_str(), 0);
  return err;
}

}  // namespace

int MoveFileNoReplace(const std::string& from, const std::string& to) {
  if (from == to) return FileExists(from) ? 0 : ENOENT;
  const ParentDir fromDir(from);
  if (fromDir.Error() != 0) return fromDir.Error();
  const ParentDir toDir(to);
  if (toDir.Error() != 0) return toDir.Error();
  const std::string fromName = NamePart(from);
  const std::string toName = NamePart(to);
  EntryChangeScope change;
  // The kernel refuses to replace an existing target here, so there is no
  // window between a test and the rename.
  if (::renameat2(fromDir.Fd(), fromName.c_str(), toDir.Fd(), toName.c_str(), RENAME_NOREPLACE) ==
      0)
    return 0;
  const int err = errno;
  if (err == EXDEV) {
    // Another file system: copy (which never overwrites), then remove the original.
    if (const int copyErr = CopyToNewFile(fromDir, fromName, toDir, toName)) return copyErr;
    if (::unlinkat(fromDir.Fd(), fromName.c_str(), 0) != 0) {
      const int unlinkErr = errno;
      ::unlinkat(toDir.Fd(), toName.c_str(), 0);
      return unlinkErr;
    }
    return 0;
  }
  if (err == EINVAL || err == ENOSYS) {
    // No RENAME_NOREPLACE on this file system: a hard link fails on an existing target.
    if (::linkat(fromDir.Fd(), fromName.c_str(), toDir.Fd(), toName.c_str(), 0) != 0) return errno;
    if (::unlinkat(fromDir.Fd(), fromName.c_str(), 0) != 0) {
      const int unlinkErr = errno;
      ::unlinkat(toDir.Fd(), toName.c_str(), 0);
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
